#pragma once

// The group view of a note's cards, computed on demand and never stored:
// each group header with its members, and the top-level sequence of groups
// and free cards. Entries of `blocs` that are not objects are free cards.

#include <cstddef>
#include <vector>

#include "core/model/record.hpp"

namespace fieldleaf::cartes {

struct VueGroupes {
    struct Groupe {
        std::size_t entete = 0;            // index of the header in `blocs`
        std::vector<std::size_t> membres;  // indexes in `blocs`, in their order
    };
    struct Element {
        bool estGroupe = false;
        std::size_t index = 0;  // into `groupes` for a group, into `blocs` for a free card
    };
    std::vector<Groupe> groupes;
    std::vector<Element> elements;
};

bool estEntete(const Json& carte);

// One pass over `blocs`; a list that is not a list gives an empty view.
VueGroupes vueGroupes(const Json& blocs);

// Headers followed by their members, free cards in place: a new card list.
Json aplatir(const Json& blocs, const VueGroupes& vue);

// Puts every header directly before its members and frees the cards that
// name a missing header. Leaves a note with no group at all untouched.
void normaliserDisposition(Json& note);

}  // namespace fieldleaf::cartes
