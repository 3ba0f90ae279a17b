#pragma once

// The PC side of the phones' sync protocol: one JSON request in, one compact
// JSON answer out. Every failure becomes {"erreur":"inconnu"}; a request that
// does not hold together is refused before anything is written. Records
// without a text id or stamp in "envoyer" are skipped, the others stored.
//
// A request goes in two steps: preparerRequete() on the worker lane reads the
// body's top level in place and checks the pairing code and the version
// before the body becomes a document (lireJsonExterne: nesting bounded, lone
// surrogates replaced), and decodes and hashes a deposited file; traiter() on
// the engine thread does what needs the store. An "envoyer" body is checked
// whole on the worker lane but never built whole: the engine reads and
// merges its records by batches (lots_envoyes.hpp), one engine task each, and
// answers after the last.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <optional>

#include "core/base/decoupage_json.hpp"
#include "core/base/octets.hpp"
#include "core/model/record.hpp"

namespace fieldleaf {

class Depot;
class Veille;

inline constexpr int kVersionProtocole = 2;

// What the pairing code of a request turned out to be; the listener slows
// down an address that sends wrong ones.
enum class ControleCode { NonLu, Faux, Juste };

// A request read and checked off the engine.
struct RequeteSynchro {
    std::string reponse;  // set when the request is answered already (refused)
    ControleCode controleCode = ControleCode::NonLu;
    std::string type;
    Json requete;                       // without `donnees` for a deposit
    std::optional<ContenuHache> depot;  // a deposit's bytes, hash checked
    // "envoyer": the body's text, checked whole, and its two lists, whose
    // records the engine builds and merges by batches (`requete` holds the
    // type and the group names only).
    std::string corps;
    Tranche notes, dossiers;
};

// Any thread: checks the code (`code`, empty = refuse all) and the version,
// then reads the body; for "deposer", decodes the bytes and checks that the
// descriptor's hash is theirs.
// `corps` is taken whole, so that a large body is read in place; give it
// simdjson::SIMDJSON_PADDING bytes of capacity beyond its size to spare a copy.
RequeteSynchro preparerRequete(std::string corps, std::string_view code);

class GestionnaireSynchro {
  public:
    using Repondre = std::function<void(std::string reponse)>;

    // `code` is the pairing code; empty means none, and every request is refused.
    // `attenteMax` bounds a long-poll (25 s; shorter in tests).
    GestionnaireSynchro(Depot& depot, Veille& veille, std::string code,
                        std::chrono::milliseconds attenteMax = std::chrono::milliseconds(25000));

    // Answers through `repondre`, exactly once: at once, or later for a
    // long-poll ("attendre"). Both steps in one.
    void traiter(std::string_view corps, Repondre repondre);
    // The engine's step of a prepared request.
    void traiter(RequeteSynchro requete, Repondre repondre);

    const std::string& code() const { return code_; }

    // Where large answers (a stored file as Base64) are made; on the engine
    // thread itself when none is given.
    void surLaVoieDeTravail(std::function<void(std::function<void()>)> travailler) {
        travailler_ = std::move(travailler);
    }

    // Where the next batch of an "envoyer" body is merged: a later engine
    // task, so that the window and the other phones are served between the
    // batches of a large body. In the same task when none is given.
    void entreLesLots(std::function<void(std::function<void()>)> reprendre) {
        reprendre_ = std::move(reprendre);
    }

  private:
    std::string resume();
    struct EnvoiEnCours;
    void envoyer(RequeteSynchro& requete, Repondre& repondre);
    void poursuivreEnvoi(std::shared_ptr<EnvoiEnCours> envoi);
    bool lotSuivant(EnvoiEnCours& envoi);
    std::string demander(const Json& requete);
    std::string deposer(const Json& requete, const ContenuHache& contenu);
    void fichier(const Json& requete, Repondre repondre);

    Depot& depot_;
    Veille& veille_;
    std::string code_;
    std::chrono::milliseconds attenteMax_;
    std::function<void(std::function<void()>)> travailler_;
    std::function<void(std::function<void()>)> reprendre_;
    std::size_t tailleResume_ = 0;  // the last summary's, to reserve the next one at once
};

// {"erreur":code}
std::string reponseErreur(std::string_view code);

}  // namespace fieldleaf
