#pragma once

// Sizes and colours that the stored form can carry, and how engine values
// map onto them. Internal to core/markup.

#include <cstdint>
#include <string_view>

namespace fieldleaf::balisage::detail {

enum class Taille : std::uint8_t { Aucune, Petit, Grand, Titre };

// In palette order r, o, v, b, m.
enum class Couleur : std::uint8_t { Aucune, Rouge, Orange, Vert, Bleu, Violet };

// Class written on the size or colour span ("ts-g", "tc-b"...); empty for none.
std::string_view classeTaille(Taille taille);
std::string_view classeCouleur(Couleur couleur);

// Size of a FONT element's `size` attribute: "1"/"2" small, "4"/"5" large,
// "6"/"7" title, anything else none.
Taille tailleFont(std::string_view valeur);

// Size and colour named by a SPAN's class list (first match in table order).
Taille tailleDeClasses(std::string_view classes);
Couleur couleurDeClasses(std::string_view classes);

// A colour value ("#1565c0", "rgb(21, 101, 192)") matched against the
// palette's reference values; any other value, "#010203" (the engine's
// "normal colour") and three-digit forms included, gives none.
Couleur couleurPalette(std::string_view valeur);

}  // namespace fieldleaf::balisage::detail
