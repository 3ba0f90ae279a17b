#pragma once

// The bridge's entries for note files, backup archives and the automatic
// backup. Files cross as paths: archives are read and written on the worker
// lane, one member at a time; the engine only reads and stores records.

#include "core/pont/operations.hpp"

namespace fieldleaf::pont_echange {

// Worker-lane checks of the arguments before the engine is asked anything;
// the written `chemin` must be one the call's grants allow (Appel::accords).
void verifierChemin(Appel&);
void verifierEssai(Appel&);
// The archive opened and its description checked ("illisible", "version")
// before the store is touched.
void restaurerPreparer(Appel&);

Json nomFichierNote(Session&, Appel&);
Json nomSauvegarde(Session&, Appel&);
Json rappelSauvegarde(Session&, Appel&);

Json exporterNote(Session&, Appel&);
Json exporterNoteFinir(Appel&, Json, const SurMoteur&);

void examinerFichierPreparer(Appel&);
void importerFichierNotePreparer(Appel&);
Json importerFichierNote(Session&, Appel&);
void lireSauvegardePreparer(Appel&);
// The answer the preparation made.
Json resultatPrepare(Session&, Appel&);

Json sauvegarder(Session&, Appel&);
Json sauvegarderFinir(Appel&, Json, const SurMoteur&);

Json restaurer(Session&, Appel&);
Json restaurerFinir(Appel&, Json, const SurMoteur&);

Json tenterSauvegardeAuto(Session&, Appel&);
Json tenterSauvegardeAutoFinir(Appel&, Json, const SurMoteur&);

}  // namespace fieldleaf::pont_echange
