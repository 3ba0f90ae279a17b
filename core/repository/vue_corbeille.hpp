#pragma once

// The `corbeille` view of the bridge: the trash as the page shows it, rows
// built like the list's, so that the page holds no rule of its own.

#include "core/model/record.hpp"

namespace fieldleaf {

class Depot;

// Arguments {recherche, langue}, each text or absent (defaults "", "fr").
// Returns {notes: [{id, titre, supprimee_le, vignette, photo}], nombre}: the
// trash newest deletion first (Depot::corbeille), `titre` the display title in
// `langue`, `supprimee_le` the deletion stamp's instant (ISO-8601 UTC),
// `vignette` and `photo` as the list's rows have them, `nombre` the notes in
// the trash whatever the search. Throws std::invalid_argument on arguments of
// the wrong kind or an unknown language. Engine thread only.
Json vueCorbeille(Depot& depot, const Json& arguments);

}  // namespace fieldleaf
