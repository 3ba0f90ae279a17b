// Photo intake: any picture the user adds becomes an upright JPEG whose
// longest side is at most 1600 px. The repository hashes and stores the
// bytes (Fichier of type "jpeg", nom null).
#pragma once

#include <string>
#include <string_view>

#include "core/media/erreur.hpp"

namespace fieldleaf::media {

struct PhotoPrise {
    std::string jpeg;
    int largeur = 0;
    int hauteur = 0;
};

inline constexpr int kCotePhotoMax = 1600;
inline constexpr int kQualiteJpeg = 82;

// Decodes JPEG, PNG, WebP, HEIC/AVIF, TIFF (first page) or GIF (first frame), applies the
// orientation tag, scales down so that the longest side is at most
// kCotePhotoMax (never up), flattens transparency on white and encodes a
// JPEG of quality kQualiteJpeg without metadata. The same bytes always give
// the same JPEG. Throws ErreurMedia "image" when the picture cannot be read
// and "jpeg" when encoding fails. Safe to call from any thread.
PhotoPrise prendrePhoto(std::string_view octets);

}  // namespace fieldleaf::media
