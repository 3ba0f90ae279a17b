#include "core/sync/gestionnaire_synchro.hpp"

#include <algorithm>
#include <mutex>
#include <set>
#include <stdexcept>

#include <simdjson.h>

#include "core/base/json_externe.hpp"
#include "core/base/octets.hpp"
#include "core/base/texte_json.hpp"
#include "core/model/identifiants.hpp"
#include "core/repository/depot.hpp"
#include "core/store/erreur_stockage.hpp"
#include "core/sync/code_synchro.hpp"
#include "core/sync/lots_envoyes.hpp"
#include "core/sync/survol_code.hpp"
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

const Json& liste(const Json& requete, std::string_view cle) {
    const Json* valeur = champ(requete, cle);
    if (!valeur || !valeur->is_array()) {
        throw RequeteInvalide("liste manquante : " + std::string(cle));
    }
    return *valeur;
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
    ajouterTexteJson(r, code);
    r += '}';
    return r;
}

GestionnaireSynchro::GestionnaireSynchro(Depot& depot, Veille& veille, std::string code,
                                         std::chrono::milliseconds attenteMax)
    : depot_(depot), veille_(veille), code_(std::move(code)), attenteMax_(attenteMax) {}

namespace {

bool codeAccepte(const std::optional<std::string>& donne, std::string_view code) {
    return !code.empty() && donne && codeEgal(*donne, code);
}

// A short top-level value read on its own; anything longer cannot be a
// pairing code, a version or a request type.
std::optional<Json> valeurCourte(std::optional<std::string_view> brut) {
    if (!brut || brut->size() > 256) return std::nullopt;
    return lireJsonExterne(std::string(*brut));
}

// The top level of a body, read in place without building it: the raw text of
// the last occurrence of each key that matters (the phone writes `code` and
// `version` last, so that theirs win), nested values only skipped.
struct Enveloppe {
    std::optional<std::string_view> code, version, type, fichier, donnees;
    std::optional<std::string_view> notes, dossiers, nomsGroupes;
    std::vector<std::string_view> autres;
};

// The raw text of a value, which is skipped (its nesting only counted).
std::string_view texteBrut(simdjson::ondemand::value& valeur) {
    using simdjson::ondemand::json_type;
    json_type sorte;
    std::string_view brut;
    auto erreur = valeur.type().get(sorte);
    if (!erreur && sorte == json_type::object) {
        simdjson::ondemand::object objet;
        erreur = valeur.get_object().get(objet);
        if (!erreur) erreur = objet.raw_json().get(brut);
    } else if (!erreur && sorte == json_type::array) {
        simdjson::ondemand::array tableau;
        erreur = valeur.get_array().get(tableau);
        if (!erreur) erreur = tableau.raw_json().get(brut);
    } else if (!erreur) {
        brut = valeur.raw_json_token();
    }
    if (erreur) throw RequeteInvalide("JSON illisible");
    // Up to the next token: the white space before it is not the value's.
    while (!brut.empty() && (brut.back() == ' ' || brut.back() == '\n' || brut.back() == '\r' ||
                             brut.back() == '\t'))
        brut.remove_suffix(1);
    return brut;
}

void noterMembre(Enveloppe& e, std::string_view cle, std::string_view brut) {
    if (cle == "code")
        e.code = brut;
    else if (cle == "version")
        e.version = brut;
    else if (cle == "type")
        e.type = brut;
    else if (cle == "fichier")
        e.fichier = brut;
    else if (cle == "donnees")
        e.donnees = brut;
    else if (cle == "notes")
        e.notes = brut;
    else if (cle == "dossiers")
        e.dossiers = brut;
    else if (cle == "nomsGroupes")
        e.nomsGroupes = brut;
    else
        e.autres.push_back(brut);
}

// nullopt when the body is not an object; throws on a top level that does not
// read. `corps` must have SIMDJSON_PADDING bytes of capacity beyond its size.
std::optional<Enveloppe> lireEnveloppe(const std::string& corps) {
    simdjson::ondemand::parser lecteur;
    simdjson::ondemand::document document;
    if (lecteur.iterate(corps.data(), corps.size(), corps.capacity()).get(document))
        throw RequeteInvalide("JSON illisible");
    simdjson::ondemand::json_type sorte;
    if (document.type().get(sorte)) throw RequeteInvalide("JSON illisible");
    if (sorte != simdjson::ondemand::json_type::object) return std::nullopt;
    simdjson::ondemand::object objet;
    if (document.get_object().get(objet)) throw RequeteInvalide("JSON illisible");
    Enveloppe e;
    for (auto resultat : objet) {
        simdjson::ondemand::field champ;
        std::string_view cle;
        if (std::move(resultat).get(champ) || champ.unescaped_key().get(cle))
            throw RequeteInvalide("JSON illisible");
        noterMembre(e, cle, texteBrut(champ.value()));
    }
    // Nothing may follow the object.
    if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
        throw RequeteInvalide("JSON illisible");
    return e;
}

// Reading a body's envelope with the reader costs its structural index, up to
// 4 bytes per byte of text (a list of empty lists). A large body's members are
// found by the survey instead, which builds nothing, so that its peak stays
// near its text; the values it finds are read or checked by whoever uses
// them, as the reader's skipped ones are. The text's UTF-8 is checked first,
// as the reader does before anything else. Only a large body the survey
// cannot follow (a key with escapes, a top level that is no object) goes to
// the reader, one at a time, so that the hub holds the budget's bodies plus
// one index however many workers the PC has.
constexpr std::size_t kCorpsLuSeul = 4 * 1024 * 1024;
std::mutex lectureLarge;

std::optional<Enveloppe> lireEnveloppeBornee(const std::string& corps) {
    if (corps.size() < kCorpsLuSeul) return lireEnveloppe(corps);
    if (!simdjson::validate_utf8(corps.data(), corps.size()))
        throw RequeteInvalide("JSON illisible");
    Enveloppe e;
    if (survolerMembres(corps, [&e](std::string_view cle, std::string_view brut) {
            noterMembre(e, cle, brut);
        }))
        return e;
    std::lock_guard garde(lectureLarge);
    return lireEnveloppe(corps);
}

// Whether a large body is refused for its code by a survey alone, before any
// index: a stranger's bodies then cost nothing beyond their text. A text
// broken only inside a nested value is then answered "code", not "inconnu";
// anything else the survey cannot read goes to the envelope reader.
bool codeRefuseAuSurvol(const std::string& corps, std::string_view code) {
    if (corps.size() < kCorpsLuSeul) return false;
    const CodeSurvole survol = survolerCode(corps);
    if (!survol.lu) return false;
    try {
        std::optional<std::string> donne;
        if (auto v = valeurCourte(survol.brut); v && v->is_string()) donne = v->get<std::string>();
        return !codeAccepte(donne, code);
    } catch (const std::exception&) {
        return false;  // a code that is not JSON: the reader says so
    }
}

// The envelope's answer when it refuses the request, "" when it admits it.
std::string refusEnveloppe(const Enveloppe& e, std::string_view code) {
    std::optional<std::string> donne;
    if (auto v = valeurCourte(e.code); v && v->is_string()) donne = v->get<std::string>();
    if (!codeAccepte(donne, code)) return reponseErreur("code");
    const auto version = valeurCourte(e.version);
    if (!version || !version->is_number() ||
        version->get<double>() != static_cast<double>(kVersionProtocole))
        return reponseErreur("version");
    return {};
}

// A deposit read from the envelope: the descriptor is built, the Base64 text
// decoded where it lies in the body (no copy of up to 100 MB).
void preparerDepot(const Enveloppe& e, RequeteSynchro& r) {
    // Fields nothing reads must still be JSON, as in any other request.
    for (std::string_view brut : e.autres) {
        if (!estJsonExterneLisible(brut)) throw RequeteInvalide("JSON illisible");
    }
    if (!e.fichier || !e.donnees) throw RequeteInvalide("fichier ou donnees manquant");
    Json descripteur = lireJsonExterne(std::string(*e.fichier));
    if (!descripteur.is_object()) throw RequeteInvalide("fichier illisible");
    std::string_view donnees = *e.donnees;
    if (donnees.size() < 2 || donnees.front() != '"') throw RequeteInvalide("donnees illisibles");
    donnees = donnees.substr(1, donnees.size() - 2);
    std::optional<Octets> octets;
    if (donnees.find('\\') == std::string_view::npos) {
        octets = depuisBase64(donnees);
    } else {
        // Escapes ("\/" for "/") are undone first.
        const Json texte = lireJsonExterne(std::string(*e.donnees));
        octets = depuisBase64(texte.get_ref<const std::string&>());
    }
    if (!octets) throw RequeteInvalide("donnees illisibles");
    r.depot = hacher(std::move(*octets));
    // Files are addressed by the hash of their bytes on every device: a
    // descriptor that does not match its bytes would spread wrong content.
    if (texteDe(descripteur, "hash") != r.depot->hash())
        throw RequeteInvalide("le contenu ne correspond pas au hash");
    r.type = "deposer";
    r.requete = Json{{"type", "deposer"}, {"fichier", std::move(descripteur)}};
}

// An "envoyer" body: checked whole as any other request (syntax, nesting),
// without building it; its lists kept as slices of the text, which moves into
// the request. A list missing or not a list refuses the body, before anything
// is written.
void preparerEnvoi(std::string& corps, const Enveloppe& e, RequeteSynchro& r) {
    // Same length: the envelope's slices stay where they were.
    remplacerSurrogatsIsoles(corps);
    if (!estJsonExterneLisible(corps)) throw RequeteInvalide("JSON illisible");
    const auto tranche = [&corps](std::optional<std::string_view> brut, std::string_view nom) {
        if (!brut || brut->empty() || brut->front() != '[')
            throw RequeteInvalide("liste manquante : " + std::string(nom));
        return Tranche{static_cast<std::uint32_t>(brut->data() - corps.data()),
                       static_cast<std::uint32_t>(brut->size())};
    };
    r.notes = tranche(e.notes, "notes");
    r.dossiers = tranche(e.dossiers, "dossiers");
    r.type = "envoyer";
    r.requete = Json{{"type", "envoyer"}};
    if (e.nomsGroupes) r.requete["nomsGroupes"] = lireJsonExterne(std::string(*e.nomsGroupes));
    r.corps = std::move(corps);
}

}  // namespace

RequeteSynchro preparerRequete(std::string corps, std::string_view code) {
    RequeteSynchro r;
    try {
        // The reader reads a little past the end; the listener leaves room.
        if (corps.capacity() < corps.size() + simdjson::SIMDJSON_PADDING)
            corps.reserve(corps.size() + simdjson::SIMDJSON_PADDING);
        // The code and the version are checked before the body becomes a
        // document: a stranger's 100 MB costs one quick read, not a tree.
        if (codeRefuseAuSurvol(corps, code)) {
            r.reponse = reponseErreur("code");
            return r;
        }
        const auto enveloppe = lireEnveloppeBornee(corps);
        if (!enveloppe) {
            // Not an object: no code to admit it.
            const bool lisible = estJsonExterneLisible(corps);
            if (lisible) r.controleCode = ControleCode::Faux;
            r.reponse = reponseErreur(lisible ? "code" : "inconnu");
            return r;
        }
        r.reponse = refusEnveloppe(*enveloppe, code);
        r.controleCode =
            r.reponse == reponseErreur("code") ? ControleCode::Faux : ControleCode::Juste;
        if (!r.reponse.empty()) return r;
        if (const auto type = valeurCourte(enveloppe->type);
            type && type->is_string() && *type == "deposer") {
            preparerDepot(*enveloppe, r);
            return r;
        } else if (type && type->is_string() && *type == "envoyer") {
            if (corps.size() > UINT32_MAX) throw RequeteInvalide("corps trop long");
            preparerEnvoi(corps, *enveloppe, r);
            return r;
        }
        r.requete = lireJsonExterne(std::move(corps));
        r.type = texteDe(r.requete, "type");
    } catch (...) {
        // Unreadable JSON, nesting too deep, a request that does not hold together.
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
            envoyer(preparee, repondre);
            return;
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
    // Written as the stamps are read, with no tree and no list of them in
    // between: at 100,000 notes the copies and the JSON library's set-up for
    // each text cost more than reading the index.
    std::string r;
    r.reserve(tailleResume_ + tailleResume_ / 8);
    r += R"({"version":)" + std::to_string(kVersionProtocole) + R"(,"appareil":)";
    ajouterTexteJson(r, depot_.appareil());
    bool premier = true;
    const auto paire = [&r, &premier](std::string_view id, std::string_view hlc) {
        if (!premier) r += ',';
        premier = false;
        ajouterTexteJson(r, id);
        r += ':';
        ajouterTexteJson(r, hlc);
    };
    r += R"(,"notes":{)";
    depot_.parcourirTamponsNotes(paire);
    r += R"(},"dossiers":{)";
    premier = true;
    depot_.parcourirTamponsDossiers(paire);
    r += R"(},"fichiers":[)";
    premier = true;
    depot_.parcourirHashesFichiers([&r, &premier](std::string_view hash) {
        if (!premier) r += ',';
        premier = false;
        ajouterTexteJson(r, hash);
    });
    r += R"(],"nomsGroupes":)";
    r += enTexte(depot_.reglageNomsGroupes());
    r += '}';
    tailleResume_ = r.size();
    return r;
}

// A body being merged: its text, where each list's walk stands, and who
// waits for the answer.
struct GestionnaireSynchro::EnvoiEnCours {
    EnvoiEnCours(RequeteSynchro r, Repondre rep)
        : requete(std::move(r)),
          repondre(std::move(rep)),
          notes(requete.corps, requete.notes),
          dossiers(requete.corps, requete.dossiers) {}
    RequeteSynchro requete;  // owns the text the walks read
    Repondre repondre;
    LotsEnvoyes notes, dossiers;
    bool notesFinies = false;
};

// Both are taken only once the request holds together: a refusal is still
// answered by traiter().
void GestionnaireSynchro::envoyer(RequeteSynchro& envoi, Repondre& repondre) {
    const Json* noms = champ(envoi.requete, "nomsGroupes");
    if (noms && !noms->is_null()) {
        const Json* hlc = champ(*noms, "hlc");
        if (!noms->is_object() || !hlc || !hlc->is_string()) {
            throw RequeteInvalide("nomsGroupes illisible");
        }
    }
    poursuivreEnvoi(std::make_shared<EnvoiEnCours>(std::move(envoi), std::move(repondre)));
}

void GestionnaireSynchro::poursuivreEnvoi(std::shared_ptr<EnvoiEnCours> envoi) {
    for (;;) {
        bool reste = false;
        try {
            reste = lotSuivant(*envoi);
        } catch (...) {
            // A store error part way: the batches merged so far stay, and the
            // phone sends them all again at its next pass.
            envoi->repondre(reponseErreur("inconnu"));
            return;
        }
        if (!reste) {
            envoi->repondre(kOk);
            return;
        }
        if (reprendre_) {
            reprendre_(
                [this, envoi = std::move(envoi)]() mutable { poursuivreEnvoi(std::move(envoi)); });
            return;
        }
    }
}

// One transaction per batch, as a restore does. False once the last batch
// and the group names are merged.
bool GestionnaireSynchro::lotSuivant(EnvoiEnCours& envoi) {
    if (!envoi.notesFinies) {
        if (auto lot = envoi.notes.suivant()) {
            if (!lot->empty()) depot_.recevoir(*lot, Json());
            return true;
        }
        envoi.notesFinies = true;
    }
    if (auto lot = envoi.dossiers.suivant()) {
        if (!lot->empty()) depot_.recevoir(Json(), *lot);
        return true;
    }
    const Json* noms = champ(envoi.requete.requete, "nomsGroupes");
    if (noms && !noms->is_null()) depot_.recevoirNomsGroupes(*noms);
    return false;
}

std::string GestionnaireSynchro::demander(const Json& requete) {
    const auto notes = ensembleIds(liste(requete, "notes"));
    const auto dossiers = ensembleIds(liste(requete, "dossiers"));
    // The store lists by ascending id, and the sets are in the same byte
    // order, so reading the ids asked for one by one keeps store order. A
    // stored record that cannot be read is left out: the rest still reach the
    // phone, which asks again at its next pass.
    const auto lire = [](const auto& ids, auto&& lecture) {
        std::vector<Json> trouves;
        for (const auto& id : ids) {
            try {
                if (auto record = lecture(id)) trouves.push_back(std::move(*record));
            } catch (const ErreurStockage& e) {
                if (e.codeSqlite() != 0) throw;  // the database failed, not the record
            }
        }
        return trouves;
    };
    const auto notesTrouvees = lire(notes, [&](const std::string& id) { return depot_.lire(id); });
    const auto dossiersTrouves =
        lire(dossiers, [&](const std::string& id) { return depot_.lireDossier(id); });
    std::string r = R"({"notes":)";
    ajouterListe(r, notesTrouvees);
    r += R"(,"dossiers":)";
    ajouterListe(r, dossiersTrouves);
    r += '}';
    return r;
}

std::string GestionnaireSynchro::deposer(const Json& requete, const ContenuHache& contenu) {
    depot_.deposerFichier(*champ(requete, "fichier"), contenu);
    return kOk;
}

void GestionnaireSynchro::fichier(const Json& requete, Repondre repondre) {
    const Json* hash = champ(requete, "hash");
    if (!hash || !hash->is_string()) return repondre(reponseErreur("introuvable"));
    const auto& cle = hash->get_ref<const std::string&>();
    auto descripteur = depot_.lireDescripteur(cle);
    if (!descripteur) return repondre(reponseErreur("introuvable"));
    auto octets = depot_.lireFichier(cle);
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
