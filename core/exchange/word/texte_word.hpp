#pragma once

// Text as WordprocessingML carries it.

#include <string>
#include <string_view>

namespace fieldleaf::echange::word {

// Removes the characters XML 1.0 cannot hold (U+0000-U+0008, U+000B, U+000C,
// U+000E-U+001F, U+FFFE, U+FFFF) and writes & < > " as entities.
std::string echapperXml(std::string_view texte);

// The text of a `w:t`: the checklist marks in their text forms (⬜ → ☐,
// ✅ → ☑ with the text presentation selector), then escaped. Word's fonts
// have no emoji for ⬜ and would draw a blank.
std::string texteRun(std::string_view texte);

// The document language for an interface language: fr-FR, en-GB, es-ES,
// de-DE by its first two letters, fr-FR otherwise.
std::string langueDocument(std::string_view langue);

}  // namespace fieldleaf::echange::word
