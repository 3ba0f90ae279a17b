#pragma once

// The PC side of the phones' sync protocol: one JSON request in, one compact
// JSON answer out. Every failure becomes {"erreur":"inconnu"}; a request is
// checked whole before anything is written, so bad input changes nothing.
//
// Engine thread only.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "core/model/record.hpp"

namespace fieldleaf {

class Depot;
class Veille;

inline constexpr int kVersionProtocole = 2;

class GestionnaireSynchro {
  public:
    using Repondre = std::function<void(std::string reponse)>;

    // `code` is the pairing code; empty means none, and every request is refused.
    // `attenteMax` bounds a long-poll (25 s; shorter in tests).
    GestionnaireSynchro(Depot& depot, Veille& veille, std::string code,
                        std::chrono::milliseconds attenteMax = std::chrono::milliseconds(25000));

    // Answers through `repondre`, exactly once: at once, or later for a
    // long-poll ("attendre").
    void traiter(std::string_view corps, Repondre repondre);

  private:
    std::string resume();
    std::string envoyer(const Json& requete);
    std::string demander(const Json& requete);
    std::string deposer(const Json& requete);
    std::string fichier(const Json& requete);

    Depot& depot_;
    Veille& veille_;
    std::string code_;
    std::chrono::milliseconds attenteMax_;
};

// {"erreur":code}
std::string reponseErreur(std::string_view code);

}  // namespace fieldleaf
