#pragma once

// Storing a note file that was read and accepted whole: its files first, then
// the new note, stamped by this repository's clock. Engine thread.

#include "core/exchange/fichier_note.hpp"

namespace fieldleaf {
class Depot;
}

namespace fieldleaf::echange {

// The stored note. A read that failed never reaches here, so a refused file
// leaves the store unchanged.
Json importerNote(Depot& depot, NoteLue lue);

}  // namespace fieldleaf::echange
