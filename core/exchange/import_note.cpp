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
    std::vector<Depot::FichierRecu> fichiers;
    fichiers.reserve(lue.fichiers.size());
    for (FichierLu& f : lue.fichiers)
        fichiers.push_back({std::move(f.descripteur), std::move(f.contenu)});
    depot.ajouterNote(note, fichiers);
    return note;
}

}  // namespace fieldleaf::echange
