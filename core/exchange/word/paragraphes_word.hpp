#pragma once

// Paragraphs and runs of WordprocessingML, and a card's text as paragraphs.

#include <string>
#include <string_view>

#include "core/model/record.hpp"

namespace fieldleaf::echange::word {

struct MiseEnForme {
    bool gras = false;
    bool italique = false;
    bool souligne = false;
    bool barre = false;
    int taille = 0;       // half-points; 0 for the default size
    std::string couleur;  // six hex digits without "#"; empty for the default
};

// The `w:r`s holding `texte` (escaped): one for the text between checklist
// marks, one for each mark, in its text form and with the marks' font.
std::string run(std::string_view texte, const MiseEnForme& forme = {});
// A `w:p` with an optional style holding already written runs.
std::string paragraphe(std::string_view runs, std::string_view style = "");

// The card's text or comment in its display form, one `w:p` per line; one
// empty paragraph when the text is blank or there is no card.
std::string paragraphesCarte(const Json* carte);

}  // namespace fieldleaf::echange::word
