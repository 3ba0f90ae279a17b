#pragma once

// Values derived from a note record. A note with missing or wrongly typed
// fields gives the value a well-formed note with those fields empty would give.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/record.hpp"

namespace fieldleaf {

// The search text kept in `contenu`: title, then per card the text of each
// part (PDF/model name, photo OCR) and the card's text; blanks left out,
// joined with "\n".
std::string texteRecherche(const Json& note);

// The note's name in the list: trimmed title, else the first line of the first
// non-blank card text (group headers aside), else `textePhotos` when there is
// any card, else `texteSansTitre`.
std::string titreAffiche(const Json& note, std::string_view textePhotos,
                         std::string_view texteSansTitre);
// The first two steps of that rule: nullopt when neither gives a name.
// `aDesCartes` tells which of the two texts stands in then.
std::optional<std::string> titrePropre(const Json& note, bool& aDesCartes);

// No card and a blank search text. Any entry of `blocs`, even a malformed one,
// counts as a card, so that such a note is never taken for empty and discarded.
bool estVide(const Json& note);

// Hashes of the files a note refers to: every part's `cle`, and the `origine`
// of photo parts.
std::set<std::string> fichiersReferences(const Json& note);

// The union over the notes; deleted notes count only when asked.
std::set<std::string> fichiersReferences(const std::vector<Json>& notes, bool compterSupprimees);

// The `cle` of the first photo part in card order (the list thumbnail).
std::optional<std::string> premierePhoto(const Json& note);

// The tutorial note as created, never edited and not deleted.
bool tutorielIntact(const Json& note);

}  // namespace fieldleaf
