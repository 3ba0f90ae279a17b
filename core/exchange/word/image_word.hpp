#pragma once

// The frame a picture gets in the document: 3100 twips wide, its height from
// the picture's pixel size, at most 4340 twips high.

#include <cstdint>
#include <string_view>

namespace fieldleaf::echange::word {

inline constexpr int kLargeurImage = 3100;
inline constexpr int kHauteurImageMax = 4340;
inline constexpr std::int64_t kEmuParTwip = 635;

struct Cadre {
    int largeur = 0;  // twips
    int hauteur = 0;
};

// The frame for a picture of w × h pixels.
Cadre cadreImage(int largeurPx, int hauteurPx);

// The frame for encoded picture bytes; a 4:3 frame when they do not decode.
Cadre cadreImage(std::string_view octets);

// "png" for PNG bytes (137, 80 first), "jpeg" for anything else.
std::string_view extensionImage(std::string_view octets);

}  // namespace fieldleaf::echange::word
