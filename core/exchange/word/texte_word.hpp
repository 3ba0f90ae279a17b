#pragma once

// Text as WordprocessingML carries it.

#include <string>
#include <string_view>
#include <vector>

namespace fieldleaf::echange::word {

// Removes the characters XML 1.0 cannot hold (U+0000-U+0008, U+000B, U+000C,
// U+000E-U+001F, U+FFFE, U+FFFF) and writes & < > " as entities.
std::string echapperXml(std::string_view texte);

// The font a checklist mark's run names: Word draws ☐ and ☑ from it on every
// Windows; where it is missing (LibreOffice on Linux) the word processor takes
// its usual replacement, whose sans-serif (DejaVu Sans) has both marks.
inline constexpr std::string_view kPoliceMarques = "Segoe UI Symbol";

// A piece of a run's text, already escaped; `marque` for a checklist mark.
struct MorceauRun {
    std::string texte;
    bool marque = false;
};

// The text of a run cut at the checklist marks, each mark in its text form
// (⬜ → ☐, ✅ → ☑ with the text presentation selector) as a piece of its own,
// the text around it escaped. Word's fonts have no emoji for ⬜ and would draw
// a blank. No piece is empty; empty text gives none.
std::vector<MorceauRun> morceauxRun(std::string_view texte);

// The pieces joined: the text of one `w:t`.
std::string texteRun(std::string_view texte);

// The document language for an interface language: fr-FR, en-GB, es-ES,
// de-DE by its first two letters, fr-FR otherwise.
std::string langueDocument(std::string_view langue);

}  // namespace fieldleaf::echange::word
