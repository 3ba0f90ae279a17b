#include "core/markup/balisage.hpp"

namespace fieldleaf::balisage {

int longueurMarque(std::string_view texte) {
    // UTF-8 of U+2B1C (open box), U+2705 (ticked box) and U+FE0F; each is one
    // UTF-16 unit, as is the space.
    constexpr std::string_view kOuverte = "\xE2\xAC\x9C";
    constexpr std::string_view kCochee = "\xE2\x9C\x85";
    constexpr std::string_view kSelecteur = "\xEF\xB8\x8F";
    if (!texte.starts_with(kOuverte) && !texte.starts_with(kCochee)) return 0;
    texte.remove_prefix(3);
    int longueur = 1;
    if (texte.starts_with(kSelecteur)) {
        texte.remove_prefix(kSelecteur.size());
        ++longueur;
    }
    if (texte.starts_with(' ')) ++longueur;
    return longueur;
}

}  // namespace fieldleaf::balisage
