#pragma once

// What a printed or Word copy of a note holds: its grouped view walked with a
// card filter. Free cards that pass are gathered; a group with at least one
// passing member first closes the gathered cards into a section without
// heading, then makes a section of its own; a group with no passing member is
// left out, heading included. The cards left over close the walk.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/model/record.hpp"

namespace fieldleaf::echange {

// The ids of the cards to keep; nullopt keeps every card.
using FiltreCartes = std::optional<std::unordered_set<std::string>>;

// The photo parts (by id) whose undrawn picture (`origine`) is shown; every
// other photo part shows its `cle`.
using ChoixPhotos = std::unordered_set<std::string>;

struct SectionExport {
    const Json* entete = nullptr;     // the group header; null for free cards
    std::vector<const Json*> cartes;  // in note order, never empty
};

// Pointers into `note`, which must outlive the result.
std::vector<SectionExport> sectionsExport(const Json& note, const FiltreCartes& filtre);

// The group header's `texte` trimmed, or `repli` when blank.
std::string titreGroupe(const Json& entete, std::string_view repli);

// The hash of the picture a photo part shows under the choice: its `origine`
// when chosen and set, else its `cle` ("" when neither is text).
std::string clePhoto(const Json& partie, const ChoixPhotos& choix);

}  // namespace fieldleaf::echange
