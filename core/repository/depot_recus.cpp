// Notes made elsewhere: a note file imported, the tutorial note and a
// backup's records. Each is stored in one transaction with what comes with it,
// and the subscribers hear of it once.

#include <set>
#include <unordered_set>

#include "core/repository/depot.hpp"
#include "core/repository/garde_tampons.hpp"

namespace fieldleaf {

void Depot::ecrireNoteEtFichiers(const Json& note, const std::vector<FichierRecu>& fichiers) {
    Transaction transaction(stockage_);
    for (const FichierRecu& f : fichiers) stockage_.ecrireFichier(f.descripteur, f.contenu);
    // A note stored over another of its id (the tutorial made again) keeps
    // what it replaces; its files are written above, before the cleaning.
    if (const std::string id = texteDe(note, "id"); !id.empty() && stockage_.tamponNote(id))
        garderVersionStockee(id, note, "import");
    stockage_.enregistrerNote(note);
    transaction.valider();
}

void Depot::ajouterNote(const Json& note, const std::vector<FichierRecu>& fichiers) {
    ecrireNoteEtFichiers(note, fichiers);
    prevenir();
}

void Depot::remplacerNote(const Json& note, const std::vector<FichierRecu>& fichiers) {
    ecrireNoteEtFichiers(note, fichiers);
    nettoyer();
    prevenir();
}

int Depot::restaurer(const Json& notes, const Json& dossiers) {
    std::unordered_set<std::string> notesSupprimees;
    for (const auto& [id, hlc] : stockage_.listerTamponsSupprimees()) notesSupprimees.insert(id);
    std::set<std::string> dossiersSupprimes;
    for (const Json& d : tousDossiers())
        if (boolDe(d, "supprime")) dossiersSupprimes.insert(texteDe(d, "id"));

    int nombre = 0;
    Json autresNotes = Json::array();
    Json autresDossiers = Json::array();
    {
        // The archive's stamps are judged as a phone's are, revived records
        // included: a backup is records from outside too. Those that pass go
        // on to recevoir, which finds nothing more to refuse or tell.
        GardeTampons garde(mur_.maintenantMs());
        Transaction transaction(stockage_);
        if (notes.is_array()) {
            for (const Json& note : notes) {
                const std::string id = texteDe(note, "id");
                if (!garde.admettre(note)) continue;
                if (!note.is_object() || id.empty() || !notesSupprimees.contains(id)) {
                    autresNotes.push_back(note);
                    continue;
                }
                Json revenue = note;
                revenue["supprime"] = false;
                revenue["hlc"] = tic();
                revenue["appareil"] = appareil_;
                garderVersionStockee(id, revenue, "restauration");
                stockage_.enregistrerNote(revenue);
                ++nombre;
            }
        }
        if (dossiers.is_array()) {
            for (const Json& dossier : dossiers) {
                const std::string id = texteDe(dossier, "id");
                if (!garde.admettre(dossier)) continue;
                if (!dossier.is_object() || id.empty() || !dossiersSupprimes.contains(id)) {
                    autresDossiers.push_back(dossier);
                    continue;
                }
                Json revenu = dossier;
                revenu["supprime"] = false;
                revenu["hlc"] = tic();
                stockage_.enregistrerDossier(revenu);
                ++nombre;
            }
        }
        transaction.valider();
    }
    return nombre + recevoirDe(autresNotes, autresDossiers, "restauration");
}

}  // namespace fieldleaf
