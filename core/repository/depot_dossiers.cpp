// Folders, group-name suggestions and the owner id.

#include <set>

#include <unicode/unistr.h>

#include "core/model/identifiants.hpp"
#include "core/repository/depot.hpp"
#include "core/repository/garde_tampons.hpp"

namespace fieldleaf {
namespace {

// Case-insensitive key of a name, for every script the user may type in.
std::string sansCasse(std::string_view nom) {
    std::string cle;
    // Case folding, unlike lowercasing, also matches spellings of different length: "Straße" and
    // "STRASSE" both give "strasse". Accents are kept, so "Été" and "Ete" stay two names.
    icu::UnicodeString::fromUTF8(icu::StringPiece(nom.data(), static_cast<int32_t>(nom.size())))
        .foldCase()
        .toUTF8String(cle);
    return cle;
}

}  // namespace

std::string Depot::creerDossier(std::string_view nom) {
    std::string id = nouvelId();
    {
        Transaction transaction(stockage_);
        Json dossier = {{"id", id},
                        {"nom", std::string(rogner(nom))},
                        {"ordre", 0},
                        {"supprime", false},
                        {"hlc", tic()}};
        stockage_.enregistrerDossier(dossier);
        transaction.valider();
    }
    // Called once the transaction's block is closed, so that subscribers who read the store find
    // the folder already committed.
    prevenir();
    return id;
}

// True only when a new name was stored. An unknown id or an unchanged name returns false before
// anything is stamped, so no device sees a change that did not happen.
bool Depot::renommerDossier(std::string_view id, std::string_view nom) {
    const std::string_view nouveau = rogner(nom);
    for (Json& dossier : stockage_.listerDossiers()) {
        if (!texteEgal(dossier, "id", id)) continue;
        if (texteEgal(dossier, "nom", nouveau)) return false;
        {
            Transaction transaction(stockage_);
            dossier["nom"] = std::string(nouveau);
            dossier["hlc"] = tic();
            stockage_.enregistrerDossier(dossier);
            transaction.valider();
        }
        prevenir();
        return true;
    }
    return false;
}

// The folder's record stays in the store, marked and stamped, so that the deletion can be compared
// with another device's copy. Its notes are kept and end up in no folder.
bool Depot::supprimerDossier(std::string_view id) {
    for (Json& dossier : stockage_.listerDossiers()) {
        if (!texteEgal(dossier, "id", id)) continue;
        {
            // The folder and its notes move together or not at all.
            Transaction transaction(stockage_);
            dossier["supprime"] = true;
            dossier["hlc"] = tic();
            stockage_.enregistrerDossier(dossier);
            for (Json& note : stockage_.listerNotes()) {
                if (!texteEgal(note, "dossier_id", id)) continue;
                note["dossier_id"] = nullptr;
                // Each note moved out takes its own stamp: the folder's stamp says nothing about
                // its notes.
                enregistrerStampee(note);
            }
            transaction.valider();
        }
        prevenir();
        return true;
    }
    return false;
}

Json Depot::nomsGroupes() {
    return stockage_.lireMeta("nomsGroupes", nullptr);
}

// Anything but an array stores null, which stays distinct from an empty list. Both are stamped
// like any other change.
void Depot::retenirNomsGroupes(const Json& liste) {
    Json valeur = nullptr;
    if (liste.is_array()) {
        valeur = Json::array();
        std::set<std::string> vus;
        for (const Json& entree : liste) {
            if (!entree.is_string()) continue;
            const std::string_view nom = rogner(entree.get_ref<const std::string&>());
            // The first spelling wins and the order is kept: ["Toit", 3, "TOIT", "", "Mur"]
            // becomes ["Toit", "Mur"].
            if (nom.empty() || !vus.insert(sansCasse(nom)).second) continue;
            valeur.push_back(std::string(nom));
        }
    }
    // Value and stamp go together: a new list under the old stamp could lose to an older one.
    Transaction transaction(stockage_);
    stockage_.ecrireMeta("nomsGroupes", valeur);
    stockage_.ecrireMeta("nomsGroupes_hlc", tic());
    transaction.valider();
}

// Null until a stamp exists, even if a list is stored.
Json Depot::reglageNomsGroupes() {
    Json hlc = stockage_.lireMeta("nomsGroupes_hlc", nullptr);
    if (hlc.is_null()) return nullptr;
    return Json{{"valeur", stockage_.lireMeta("nomsGroupes", nullptr)}, {"hlc", hlc}};
}

bool Depot::recevoirNomsGroupes(const Json& reglage) {
    // A pair without a text stamp cannot be ordered against ours, and one out
    // of shape or far ahead would win over every later change: ignored.
    const Json* hlc = champ(reglage, "hlc");
    if (!hlc || !hlc->is_string()) return false;
    const std::string& recu = hlc->get_ref<const std::string&>();
    if (!GardeTampons(mur_.maintenantMs()).admettreTampon(recu)) return false;

    Transaction transaction(stockage_);
    // The clock takes in the received stamp even when our list is then kept.
    avancerHorloge(recu);
    sauverHorloge();
    Json local = reglageNomsGroupes();
    // Stamps are compared as text, and a tie keeps ours: the same pair received twice returns
    // true, then false.
    const bool garder = !local.is_null() && local["hlc"].is_string() &&
                        local["hlc"].get_ref<const std::string&>() >= recu;
    if (!garder) {
        const Json* valeur = champ(reglage, "valeur");
        stockage_.ecrireMeta("nomsGroupes", valeur ? *valeur : Json(nullptr));
        // The received stamp is stored, not a new one, which would make this copy look like a
        // later change.
        stockage_.ecrireMeta("nomsGroupes_hlc", recu);
    }
    transaction.valider();
    return !garder;
}

// The id is made at the first call and returned unchanged by later ones; an empty or non-text
// value is replaced.
std::string Depot::proprietaire() {
    Json actuel = stockage_.lireMeta("proprietaire", "");
    if (actuel.is_string() && !actuel.get_ref<const std::string&>().empty()) {
        return actuel.get<std::string>();
    }
    std::string id = nouvelId();
    stockage_.ecrireMeta("proprietaire", id);
    return id;
}

}  // namespace fieldleaf
