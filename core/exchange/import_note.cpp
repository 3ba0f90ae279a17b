/*
 * Stores a note that was already read, with its files, after giving it this repository's dates,
 * stamp and device. The stored note is returned.
 */
#include "core/exchange/import_note.hpp"

#include "core/model/horloge.hpp"
#include "core/repository/depot.hpp"

namespace fieldleaf::echange {

Json importerNote(Depot& depot, NoteLue lue) {
    Json& note = lue.note;
    // Read off the engine, the note takes its stamp and dates here.
    const std::string instant = instantIso(depot.maintenantMs());
    note["cree_le"] = instant;
    note["modifie_le"] = instant;
    note["hlc"] = depot.tic();
    note["appareil"] = depot.appareil();
    {
        // Files and note share one transaction: a failure on any of them keeps none. The block
        // closes it before prevenir() is called.
        Transaction transaction(depot.stockage());
        for (const FichierLu& f : lue.fichiers)
            depot.stockage().ecrireFichier(f.descripteur, f.contenu);
        depot.stockage().enregistrerNote(note);
        transaction.valider();
    }
    depot.prevenir();
    return note;
}

}  // namespace fieldleaf::echange
