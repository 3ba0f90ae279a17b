// The trash: the deleted notes still stored (until the 30-day purge), brought
// back or removed for good. Removing for good leaves a stamped tombstone with
// no content, never an erasure: a phone holding an older copy of the note
// would otherwise bring it back at its next pass. The tombstone is purged like
// any other deletion. Engine thread only, like every Depot operation.

#include <algorithm>

#include "core/model/derives.hpp"
#include "core/model/horloge.hpp"
#include "core/model/note.hpp"
#include "core/repository/depot.hpp"
#include "core/repository/liste.hpp"

namespace fieldleaf {
namespace {

// The instant of a stamp; a stamp that cannot be read sorts last.
std::int64_t instantTampon(std::string_view hlc) {
    auto tampon = lireTampon(hlc);
    return tampon ? tampon->ms : 0;
}

// What the trash lists: deleted, with a title or a card left.
bool dansCorbeille(const Json& note) {
    return boolDe(note, "supprime") && !estVide(note);
}

}  // namespace

std::vector<Depot::NoteCorbeille> Depot::corbeille(std::string_view recherche) {
    const std::vector<std::string> mots = liste::motsRecherche(recherche);
    std::vector<NoteCorbeille> notes;
    for (ResumeNote& resume : stockage_.listerResumesCorbeille()) {
        if (!mots.empty()) {
            // Summaries keep no search text: the trash is small, its records are read.
            auto note = stockage_.lireNote(resume.id);
            if (!note || !liste::trouveMots(liste::cleRecherche(texteDe(*note, "contenu")), mots))
                continue;
        }
        const std::int64_t ms = instantTampon(resume.hlc);
        notes.push_back({std::move(resume), ms});
    }
    std::sort(notes.begin(), notes.end(), [](const NoteCorbeille& a, const NoteCorbeille& b) {
        if (a.supprimeeMs != b.supprimeeMs) return a.supprimeeMs > b.supprimeeMs;
        if (a.resume.hlc != b.resume.hlc) return a.resume.hlc > b.resume.hlc;
        return a.resume.id < b.resume.id;
    });
    return notes;
}

int Depot::nombreCorbeille() {
    return stockage_.compterCorbeille();
}

bool Depot::restaurerNote(std::string_view id) {
    auto note = lire(id);
    if (!note || !dansCorbeille(*note)) return false;
    {
        Transaction transaction(stockage_);
        (*note)["supprime"] = false;
        // A folder deleted meanwhile (here or on a phone) is not brought back.
        const std::string dossier = texteDe(*note, "dossier_id");
        if (!dossier.empty()) {
            auto d = stockage_.lireDossier(dossier);
            if (!d || boolDe(*d, "supprime")) (*note)["dossier_id"] = nullptr;
        }
        enregistrerStampee(*note);
        transaction.valider();
    }
    prevenir();
    return true;
}

void Depot::viderSansPrevenir(const Json& note) {
    // Only what a tombstone needs to be merged and purged: its id, a stamp and
    // the deletion mark. Every other field, a phone's own included, goes.
    Json tombe =
        nouvelleNote(texteDe(note, "id"), appareil_, "", texteDe(note, "cree_le"), nullptr);
    tombe["modifie_le"] = instantIso(mur_.maintenantMs());
    tombe["supprime"] = true;
    enregistrerStampee(tombe);
}

bool Depot::supprimerDefinitivement(std::string_view id) {
    auto note = lire(id);
    if (!note || !dansCorbeille(*note)) return false;
    {
        Transaction transaction(stockage_);
        viderSansPrevenir(*note);
        nettoyer();
        transaction.valider();
    }
    prevenir();
    return true;
}

int Depot::viderCorbeille() {
    int videes = 0;
    {
        Transaction transaction(stockage_);
        for (const ResumeNote& resume : stockage_.listerResumesCorbeille()) {
            auto note = stockage_.lireNote(resume.id);
            if (!note || !dansCorbeille(*note)) continue;
            viderSansPrevenir(*note);
            ++videes;
        }
        if (videes > 0) nettoyer();
        transaction.valider();
    }
    if (videes > 0) prevenir();
    return videes;
}

}  // namespace fieldleaf
