#pragma once

// Reading of a SPAN's `style` attribute: only what the stored form can
// carry. Internal to core/markup.

#include <string_view>

#include "core/markup/palette.hpp"

namespace fieldleaf::balisage::detail {

struct StyleEnLigne {
    bool gras = false;      // font-weight "bold" or 600 to 900
    bool italique = false;  // font-style "italic"
    bool souligne = false;  // decoration line mentions underline
    bool barre = false;     // decoration line mentions line-through
    Couleur couleur = Couleur::Aucune;
};

// Declarations are read in order, a later one overriding an earlier one as
// in CSS; the `font` and `text-decoration` shorthands are understood.
// Malformed declarations are skipped.
StyleEnLigne lireStyle(std::string_view style);

}  // namespace fieldleaf::balisage::detail
