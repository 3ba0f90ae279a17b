#pragma once

// The bridge's entries for IFC models: a picked file checked and compressed
// on the worker lane, then stored on the engine; a stored model written back
// out, decompressed, to a path the user chose.

#include "core/pont/operations.hpp"

namespace fieldleaf::pont_maquette {

// Whether a picked file starts as an IFC file: the page asks before it says
// it prepares the file; the intake checks again.
void enTeteMaquettePreparer(Appel&);
Json resultatPrepare(Session&, Appel&);

void ajouterMaquetteFichierPreparer(Appel&);
Json ajouterMaquetteFichier(Session&, Appel&);

// The arguments checked, the written `chemin` among the call's grants.
void ecrireMaquetteVerifier(Appel&);
Json ecrireMaquette(Session&, Appel&);
Json ecrireMaquetteFinir(Appel&, Json, const SurMoteur&);

}  // namespace fieldleaf::pont_maquette
