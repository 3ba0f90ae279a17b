#include "core/repository/depot.hpp"

#include <algorithm>
#include <exception>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "core/model/identifiants.hpp"
#include "core/model/note.hpp"
#include "core/model/vue_groupes.hpp"
#include "core/repository/garde_tampons.hpp"

namespace fieldleaf {

struct Depot::Abonnes {
    std::uint64_t suivant = 0;
    std::vector<std::pair<std::uint64_t, Abonne>> liste;
};

Depot::Depot(Stockage& stockage, const HorlogeMurale& horloge)
    : stockage_(stockage), mur_(horloge), abonnes_(std::make_shared<Abonnes>()) {}

void Depot::ouvrir(const Stockage::Progres& progres) {
    stockage_.ouvrir(progres);
    Json appareil = stockage_.lireMeta("appareil", "");
    if (appareil.is_string() && !appareil.get_ref<const std::string&>().empty()) {
        appareil_ = appareil.get<std::string>();
        neuf_ = false;
    } else {
        neuf_ = stockage_.listerTamponsNotes().empty();
        appareil_ = nouvelId();
        stockage_.ecrireMeta("appareil", appareil_);
    }
    Json horloge = stockage_.lireMeta("horloge", nullptr);
    horloge_ = horloge.is_string() ? std::optional(horloge.get<std::string>()) : std::nullopt;
    reparerTampons();
    purger();
    expirerVersions();
    nettoyer();
}

std::function<void()> Depot::surChangement(Abonne abonne) {
    const std::uint64_t id = abonnes_->suivant++;
    abonnes_->liste.emplace_back(id, std::move(abonne));
    return [faible = std::weak_ptr<Abonnes>(abonnes_), id] {
        if (auto abonnes = faible.lock()) {
            std::erase_if(abonnes->liste, [id](const auto& a) { return a.first == id; });
        }
    };
}

void Depot::prevenir() {
    // A copy, so that subscribers may subscribe or unsubscribe while being called.
    const auto copie = abonnes_->liste;
    for (const auto& [id, abonne] : copie) {
        const auto& actuels = abonnes_->liste;
        // An init-capture: clang before 16 cannot capture a structured binding.
        bool present = std::any_of(actuels.begin(), actuels.end(),
                                   [cle = id](const auto& a) { return a.first == cle; });
        if (!present) continue;
        try {
            abonne();
        } catch (const std::exception& e) {
            // The change is already stored: a failing listener must neither turn
            // it into a reported failure nor keep the others from hearing of it.
            std::cerr << "fieldleaf: abonné en échec : " << e.what() << '\n';
        }
    }
}

std::string Depot::tic() {
    if (appareil_.empty()) throw std::logic_error("le dépôt n'est pas ouvert");
    std::string tampon = fieldleaf::tic(horloge_, appareil_, mur_.maintenantMs());
    stockage_.ecrireMeta("horloge", tampon);
    horloge_ = tampon;
    return tampon;
}

void Depot::avancerHorloge(std::string_view recu) {
    if (appareil_.empty()) throw std::logic_error("le dépôt n'est pas ouvert");
    horloge_ = avancer(horloge_, recu, appareil_, mur_.maintenantMs());
}

void Depot::sauverHorloge() {
    if (horloge_) stockage_.ecrireMeta("horloge", *horloge_);
}

// Reading ---------------------------------------------------------------------

std::vector<Json> Depot::notes() {
    auto toutes = stockage_.listerNotes();
    std::erase_if(toutes, [](const Json& n) { return boolDe(n, "supprime"); });
    return toutes;
}

std::vector<Json> Depot::toutesNotes() {
    return stockage_.listerNotes();
}

std::optional<Json> Depot::lire(std::string_view id) {
    return stockage_.lireNote(id);
}

std::vector<Json> Depot::dossiers() {
    auto tous = stockage_.listerDossiers();
    std::erase_if(tous, [](const Json& d) { return boolDe(d, "supprime"); });
    return tous;
}

std::vector<Json> Depot::tousDossiers() {
    return stockage_.listerDossiers();
}

Json Depot::plis(std::string_view noteId) {
    return stockage_.lireMeta("plis:" + std::string(noteId), Json::array());
}

void Depot::retenirPlis(std::string_view noteId, const Json& ids) {
    stockage_.ecrireMeta("plis:" + std::string(noteId), ids);
}

std::optional<std::string> Depot::textePhoto(std::string_view noteId, std::string_view partId) {
    auto note = lire(noteId);
    if (!note) return std::nullopt;
    auto trouvee = trouverPartie(*note, partId);
    if (!trouvee || genrePartie(*trouvee.partie) != GenrePartie::Photo) return std::nullopt;
    return texteOpt(*trouvee.partie, "ocr");
}

// Notes -------------------------------------------------------------------------

void Depot::enregistrerStampee(Json& note) {
    note["hlc"] = tic();
    note["appareil"] = appareil_;
    stockage_.enregistrerNote(note);
}

Json Depot::creer(const Json& dossierId) {
    Transaction transaction(stockage_);
    std::string hlc = tic();
    Json note = nouvelleNote(nouvelId(), appareil_, hlc, instantIso(mur_.maintenantMs()),
                             dossierId.is_string() ? dossierId : Json(nullptr));
    stockage_.enregistrerNote(note);
    transaction.valider();
    return note;
}

std::optional<Json> Depot::modifier(std::string_view id, const Changement& changement) {
    return modifierEtGarder(id, changement, false);
}

std::optional<Json> Depot::modifierEtGarder(std::string_view id, const Changement& changement,
                                            bool toujoursGarder) {
    auto note = lire(id);
    if (!note) return std::nullopt;
    const Json avant = *note;
    if (!changement(*note)) return note;
    {
        // The stamp and the note land together: one commit, one flush.
        Transaction transaction(stockage_);
        // After a pause, the state the user left is kept before this edit
        // starts a new one.
        if (toujoursGarder || apresUnePause(avant)) garderVersion(avant, &*note, "edition");
        std::string hlc = tic();
        cartes::normaliserDisposition(*note);
        (*note)["contenu"] = texteRecherche(*note);
        (*note)["modifie_le"] = instantIso(mur_.maintenantMs());
        (*note)["hlc"] = hlc;
        (*note)["appareil"] = appareil_;
        stockage_.enregistrerNote(*note);
        transaction.valider();
    }
    prevenir();
    return note;
}

bool Depot::statut(std::string_view id, std::string_view valeur) {
    auto note = lire(id);
    if (!note || texteEgal(*note, "statut", valeur)) return false;
    {
        Transaction transaction(stockage_);
        (*note)["statut"] = valeur;
        enregistrerStampee(*note);
        transaction.valider();
    }
    prevenir();
    return true;
}

bool Depot::ranger(std::string_view noteId, const Json& dossierId) {
    auto note = lire(noteId);
    if (!note) return false;
    const Json* actuel = champ(*note, "dossier_id");
    if ((actuel ? *actuel : Json(nullptr)) == dossierId) return false;
    {
        Transaction transaction(stockage_);
        (*note)["dossier_id"] = dossierId;
        enregistrerStampee(*note);
        transaction.valider();
    }
    prevenir();
    return true;
}

bool Depot::supprimer(std::string_view id) {
    auto note = lire(id);
    if (!note) return false;
    {
        Transaction transaction(stockage_);
        (*note)["supprime"] = true;
        enregistrerStampee(*note);
        nettoyer();
        transaction.valider();
    }
    prevenir();
    return true;
}

bool Depot::jeterSiVide(std::string_view id) {
    auto note = lire(id);
    if (!note || boolDe(*note, "supprime") || !estVide(*note)) return false;
    // A stamped deletion, not an erasure: a phone may have pulled the note
    // since it was created, and a record the PC no longer holds would come
    // back with its next pass. The tombstone is purged like any other.
    {
        Transaction transaction(stockage_);
        (*note)["supprime"] = true;
        enregistrerStampee(*note);
        transaction.valider();
    }
    prevenir();
    return true;
}

int Depot::recevoir(const Json& notes, const Json& dossiers) {
    return recevoirDe(notes, dossiers, "fusion");
}

int Depot::recevoirDe(const Json& notes, const Json& dossiers, std::string_view raison) {
    int stockes = 0;
    {
        // One transaction for the whole batch; the clock is saved once at the
        // end of it, which commits together with the records.
        Transaction transaction(stockage_);
        // A stamp out of shape or far ahead would win over every later edit.
        GardeTampons garde(mur_.maintenantMs());
        bool horlogeAvancee = false;
        if (notes.is_array()) {
            for (const Json& note : notes) {
                const Json* id = champ(note, "id");
                if (!id || !id->is_string() || !garde.admettre(note)) continue;
                const std::string hlc = texteDe(note, "hlc");
                avancerHorloge(hlc);
                horlogeAvancee = true;
                auto stockee = stockage_.tamponNote(id->get_ref<const std::string&>());
                if (!stockee || hlc > *stockee) {
                    if (stockee) garderVersionStockee(id->get<std::string>(), note, raison);
                    stockage_.enregistrerNote(note);
                    ++stockes;
                }
            }
        }
        if (dossiers.is_array()) {
            std::map<std::string, std::string, std::less<>> lus;
            for (const Json& d : stockage_.listerDossiers()) {
                lus[texteDe(d, "id")] = texteDe(d, "hlc");
            }
            for (const Json& dossier : dossiers) {
                const Json* id = champ(dossier, "id");
                if (!id || !id->is_string() || !garde.admettre(dossier)) continue;
                const std::string hlc = texteDe(dossier, "hlc");
                avancerHorloge(hlc);
                horlogeAvancee = true;
                auto lu = lus.find(id->get_ref<const std::string&>());
                if (lu == lus.end() || hlc > lu->second) {
                    stockage_.enregistrerDossier(dossier);
                    // The same folder twice in one batch must not let the older
                    // copy overwrite the newer one.
                    lus[id->get<std::string>()] = hlc;
                    ++stockes;
                }
            }
        }
        if (horlogeAvancee) sauverHorloge();
        transaction.valider();
    }
    if (stockes > 0) prevenir();
    return stockes;
}

// Maintenance ---------------------------------------------------------------------

void Depot::purger() {
    const std::int64_t maintenant = mur_.maintenantMs();
    Transaction transaction(stockage_);
    // Summaries carry the deletion mark and the stamp: no record is parsed.
    for (const auto& [id, hlc] : stockage_.listerTamponsSupprimees()) {
        // A stamp that cannot be read gives no age: such a tombstone is kept.
        auto tampon = lireTampon(hlc);
        if (tampon && maintenant - tampon->ms > kDelaiPurgeMs) stockage_.effacerNote(id);
    }
    transaction.valider();
}

void Depot::expirerVersions() {
    stockage_.effacerVersionsAvant(mur_.maintenantMs() - kDureeVersionsMs);
}

void Depot::nettoyer() {
    // Versions first, so the files only they needed are orphans below.
    stockage_.effacerVersionsOrphelines();
    // The summaries decide; a record that mentions the hash anyway (one that
    // cannot be read, say) keeps the file. Orphans are rare (a picture or a
    // note just removed), so the records are read only when there are some.
    const std::vector<std::string> orphelins = stockage_.fichiersOrphelins();
    if (orphelins.empty()) return;
    const std::set<std::string> mentionnes = stockage_.textesMentionnes(orphelins);
    Transaction transaction(stockage_);
    for (const std::string& hash : orphelins) {
        if (!mentionnes.contains(hash)) stockage_.effacerFichier(hash);
    }
    transaction.valider();
}

}  // namespace fieldleaf
