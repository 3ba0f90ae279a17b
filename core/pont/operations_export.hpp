#pragma once

// The bridge's entries for the Word export and the print layout. Records are
// read on the engine; the Word document (pictures read, decoded for their
// size, zipped) is built on the worker lane and written atomically.

#include "core/pont/operations.hpp"

namespace fieldleaf::pont_export {

Json nomFichierWord(Session&, Appel&);
Json miseEnPageImpression(Session&, Appel&);

// The arguments checked, the written `chemin` among the call's grants.
void exporterWordVerifier(Appel&);
Json exporterWord(Session&, Appel&);
Json exporterWordFinir(Appel&, Json, const SurMoteur&);

}  // namespace fieldleaf::pont_export
