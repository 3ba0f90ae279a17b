#include "core/sync/gestionnaire_synchro.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

#include <simdjson.h>

#include "core/base/octets.hpp"
#include "core/model/identifiants.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"
#include "core/sync/code_synchro.hpp"
#include "core/sync/veille.hpp"

namespace fieldleaf {

namespace {

const std::string kOk = R"({"ok":true})";

// Bad input is refused before anything is written.
struct RequeteInvalide : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Records from a stored row are valid UTF-8 already; replacing rather than
// throwing keeps an odd stored byte from failing a whole pass.
std::string enTexte(const Json& valeur) {
    return valeur.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void ajouterTexte(std::string& sortie, std::string_view texte) {
    sortie += enTexte(Json(texte));
}

const Json& liste(const Json& requete, std::string_view cle) {
    const Json* valeur = champ(requete, cle);
    if (!valeur || !valeur->is_array()) {
        throw RequeteInvalide("liste manquante : " + std::string(cle));
    }
    return *valeur;
}

// A note or folder as records carry them: an object with a text id and stamp.
void verifierRecords(const Json& records) {
    for (const Json& r : records) {
        const Json* id = champ(r, "id");
        const Json* hlc = champ(r, "hlc");
        if (!id || !id->is_string() || id->get_ref<const std::string&>().empty() || !hlc ||
            !hlc->is_string()) {
            throw RequeteInvalide("enregistrement illisible");
        }
    }
}

std::set<std::string, std::less<>> ensembleIds(const Json& ids) {
    std::set<std::string, std::less<>> ensemble;
    for (const Json& id : ids) {
        if (!id.is_string()) throw RequeteInvalide("id illisible");
        ensemble.insert(id.get<std::string>());
    }
    return ensemble;
}

void ajouterListe(std::string& sortie, const std::vector<Json>& records) {
    sortie += '[';
    bool premier = true;
    for (const Json& r : records) {
        if (!premier) sortie += ',';
        premier = false;
        sortie += enTexte(r);
    }
    sortie += ']';
}

}  // namespace

std::string reponseErreur(std::string_view code) {
    std::string r = R"({"erreur":)";
    ajouterTexte(r, code);
    r += '}';
    return r;
}

GestionnaireSynchro::GestionnaireSynchro(Depot& depot, Veille& veille, std::string code,
                                         std::chrono::milliseconds attenteMax)
    : depot_(depot), veille_(veille), code_(std::move(code)), attenteMax_(attenteMax) {}

namespace {

// Bodies from this size on are read by simdjson first: a deposit is one
// Base64 text of up to 100 MB, which nlohmann's parser takes seconds to copy
// character by character into a tree. simdjson (its SIMD kernels chosen at run
// time) validates the whole body in a fraction of that, reading it in place.
constexpr std::size_t kCorpsVolumineux = 1 << 20;

bool codeAccepte(const std::optional<std::string_view>& donne, std::string_view code) {
    return !code.empty() && donne && codeEgal(*donne, code);
}

// A large deposit. Returns false when the body is not a deposit (it is then
// read the ordinary way); throws on a body that is not valid JSON or a
// deposit that does not hold together. `corps` must have SIMDJSON_PADDING
// bytes of capacity beyond its size.
bool preparerGrandDepot(const std::string& corps, std::string_view code, RequeteSynchro& r) {
    simdjson::dom::parser lecteur;
    simdjson::dom::element document;
    if (lecteur.parse(corps.data(), corps.size(), false).get(document))
        throw RequeteInvalide("JSON illisible");
    simdjson::dom::object requete;
    if (document.get_object().get(requete)) return false;
    std::string_view texte;
    if (requete["type"].get_string().get(texte) || texte != "deposer") return false;
    std::optional<std::string_view> donne;
    if (!requete["code"].get_string().get(texte)) donne = texte;
    if (!codeAccepte(donne, code)) {
        r.reponse = reponseErreur("code");
        return true;
    }
    simdjson::dom::element version;
    double valeurVersion = 0;
    if (requete["version"].get(version) || !version.is_number() ||
        version.get_double().get(valeurVersion) ||
        valeurVersion != static_cast<double>(kVersionProtocole)) {
        r.reponse = reponseErreur("version");
        return true;
    }
    simdjson::dom::object descripteur;
    std::string_view donnees;
    if (requete["fichier"].get_object().get(descripteur) ||
        requete["donnees"].get_string().get(donnees))
        throw RequeteInvalide("fichier ou donnees manquant");
    r.type = "deposer";
    r.requete = Json{{"type", "deposer"}, {"fichier", Json::parse(simdjson::minify(descripteur))}};
    auto octets = depuisBase64(donnees);
    if (!octets) throw RequeteInvalide("donnees illisibles");
    r.depot = hacher(std::move(*octets));
    return true;
}

}  // namespace

RequeteSynchro preparerRequete(std::string corps, std::string_view code) {
    RequeteSynchro r;
    try {
        // Only a body that may be a deposit goes to simdjson first: a large
        // "envoyer" would otherwise be read twice.
        const bool grandDepot =
            corps.size() >= kCorpsVolumineux && corps.find("\"deposer\"") != std::string::npos;
        if (grandDepot && corps.capacity() < corps.size() + simdjson::SIMDJSON_PADDING) {
            // The reader reads a little past the end; the listener leaves room.
            corps.reserve(corps.size() + simdjson::SIMDJSON_PADDING);
        }
        if (grandDepot && preparerGrandDepot(corps, code, r)) {
            if (r.reponse.empty() &&
                texteDe(*champ(r.requete, "fichier"), "hash") != r.depot->hash())
                throw RequeteInvalide("le contenu ne correspond pas au hash");
            return r;
        }
        r.requete = Json::parse(corps);
        const Json* donne = champ(r.requete, "code");
        if (code.empty() || !donne || !donne->is_string() ||
            !codeEgal(donne->get_ref<const std::string&>(), code)) {
            r.reponse = reponseErreur("code");
            return r;
        }
        const Json* version = champ(r.requete, "version");
        if (!version || !version->is_number() ||
            version->get<double>() != static_cast<double>(kVersionProtocole)) {
            r.reponse = reponseErreur("version");
            return r;
        }
        r.type = texteDe(r.requete, "type");
        if (r.type == "deposer") {
            const Json* descripteur = champ(r.requete, "fichier");
            Json* donnees = r.requete.is_object() && r.requete.contains("donnees")
                                ? &r.requete["donnees"]
                                : nullptr;
            if (!descripteur || !descripteur->is_object() || !donnees || !donnees->is_string()) {
                throw RequeteInvalide("fichier ou donnees manquant");
            }
            auto octets = depuisBase64(donnees->get_ref<const std::string&>());
            if (!octets) throw RequeteInvalide("donnees illisibles");
            *donnees = nullptr;  // the text is not needed any more
            r.depot = hacher(std::move(*octets));
            // Files are addressed by the hash of their bytes on every device: a
            // descriptor that does not match its bytes would spread wrong content.
            if (texteDe(*descripteur, "hash") != r.depot->hash()) {
                throw RequeteInvalide("le contenu ne correspond pas au hash");
            }
        }
    } catch (...) {
        // Unreadable JSON, a request that does not hold together.
        r.reponse = reponseErreur("inconnu");
    }
    return r;
}

void GestionnaireSynchro::traiter(std::string_view corps, Repondre repondre) {
    traiter(preparerRequete(std::string(corps), code_), std::move(repondre));
}

void GestionnaireSynchro::traiter(RequeteSynchro preparee, Repondre repondre) {
    if (!preparee.reponse.empty()) {
        repondre(std::move(preparee.reponse));
        return;
    }
    std::string reponse;
    try {
        const Json& requete = preparee.requete;
        const std::string& type = preparee.type;
        if (type == "resume") {
            reponse = resume();
        } else if (type == "envoyer") {
            reponse = envoyer(requete);
        } else if (type == "demander") {
            reponse = demander(requete);
        } else if (type == "deposer") {
            reponse = deposer(requete, *preparee.depot);
        } else if (type == "fichier") {
            fichier(requete, repondre);
            return;
        } else if (type == "attendre") {
            const Json* depuis = champ(requete, "depuis");
            veille_.attendre(
                depuis ? *depuis : Json(nullptr),
                [repondre](std::int64_t g) {
                    repondre(R"({"generation":)" + std::to_string(g) + "}");
                },
                attenteMax_);
            return;
        } else {
            reponse = reponseErreur("inconnu");
        }
    } catch (...) {
        // A request that does not hold together, a store error.
        reponse = reponseErreur("inconnu");
    }
    repondre(std::move(reponse));
}

std::string GestionnaireSynchro::resume() {
    // Written directly: an ordered JSON object looks keys up linearly, which
    // for ten thousand notes costs more than the whole read.
    std::string r = R"({"version":)" + std::to_string(kVersionProtocole) + R"(,"appareil":)";
    ajouterTexte(r, depot_.appareil());
    const auto paires = [&r](const Stockage::Tampons& tampons) {
        r += '{';
        bool premier = true;
        for (const auto& [id, hlc] : tampons) {
            if (!premier) r += ',';
            premier = false;
            ajouterTexte(r, id);
            r += ':';
            ajouterTexte(r, hlc);
        }
        r += '}';
    };
    // Stamps are read straight from the store: parsing ten thousand whole
    // notes only to take two fields each would be most of the answer's cost.
    Stockage& stockage = depot_.stockage();
    r += R"(,"notes":)";
    paires(stockage.listerTamponsNotes());
    r += R"(,"dossiers":)";
    paires(stockage.listerTamponsDossiers());
    r += R"(,"fichiers":[)";
    bool premier = true;
    for (const std::string& hash : stockage.listerHashes()) {
        if (!premier) r += ',';
        premier = false;
        ajouterTexte(r, hash);
    }
    r += R"(],"nomsGroupes":)";
    r += enTexte(depot_.reglageNomsGroupes());
    r += '}';
    return r;
}

std::string GestionnaireSynchro::envoyer(const Json& requete) {
    const Json& notes = liste(requete, "notes");
    const Json& dossiers = liste(requete, "dossiers");
    verifierRecords(notes);
    verifierRecords(dossiers);
    const Json* noms = champ(requete, "nomsGroupes");
    const bool avecNoms = noms && !noms->is_null();
    if (avecNoms) {
        const Json* hlc = champ(*noms, "hlc");
        if (!noms->is_object() || !hlc || !hlc->is_string()) {
            throw RequeteInvalide("nomsGroupes illisible");
        }
    }
    depot_.recevoir(notes, dossiers);
    if (avecNoms) depot_.recevoirNomsGroupes(*noms);
    return kOk;
}

std::string GestionnaireSynchro::demander(const Json& requete) {
    const auto notes = ensembleIds(liste(requete, "notes"));
    const auto dossiers = ensembleIds(liste(requete, "dossiers"));
    // The store lists by ascending id, and the set is in the same byte order,
    // so reading the few asked for one by one keeps store order.
    std::vector<Json> notesTrouvees;
    if (notes.size() <= 64) {
        for (const auto& id : notes) {
            if (auto note = depot_.stockage().lireNote(id))
                notesTrouvees.push_back(std::move(*note));
        }
    } else {
        for (auto& note : depot_.toutesNotes()) {
            if (notes.count(texteDe(note, "id"))) notesTrouvees.push_back(std::move(note));
        }
    }
    std::vector<Json> dossiersTrouves;
    if (!dossiers.empty()) {
        for (auto& d : depot_.tousDossiers()) {
            if (dossiers.count(texteDe(d, "id"))) dossiersTrouves.push_back(std::move(d));
        }
    }
    std::string r = R"({"notes":)";
    ajouterListe(r, notesTrouvees);
    r += R"(,"dossiers":)";
    ajouterListe(r, dossiersTrouves);
    r += '}';
    return r;
}

std::string GestionnaireSynchro::deposer(const Json& requete, const ContenuHache& contenu) {
    depot_.stockage().ecrireFichier(*champ(requete, "fichier"), contenu);
    depot_.prevenir();
    return kOk;
}

void GestionnaireSynchro::fichier(const Json& requete, Repondre repondre) {
    const Json* hash = champ(requete, "hash");
    if (!hash || !hash->is_string()) return repondre(reponseErreur("introuvable"));
    const auto& cle = hash->get_ref<const std::string&>();
    auto descripteur = depot_.stockage().lireDescripteur(cle);
    if (!descripteur) return repondre(reponseErreur("introuvable"));
    auto octets = depot_.stockage().lireFichier(cle);
    if (!octets) return repondre(reponseErreur("introuvable"));
    // Only the read needs the engine; the Base64 text of a large model is
    // made on the worker lane when there is one.
    auto encoder = [descripteur = enTexte(*descripteur), octets = std::move(*octets),
                    repondre = std::move(repondre)]() {
        // Base64 needs no escaping: build the answer without another copy of it.
        std::string codes = versBase64(octets);
        std::string r;
        r.reserve(codes.size() + descripteur.size() + 32);
        r += R"({"fichier":)";
        r += descripteur;
        r += R"(,"donnees":")";
        r += codes;
        r += "\"}";
        repondre(std::move(r));
    };
    if (travailler_)
        travailler_(std::move(encoder));
    else
        encoder();
}

}  // namespace fieldleaf
