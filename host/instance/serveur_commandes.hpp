#pragma once

// The running instance's answer to later command-line launches on its data
// folder, with or without a window: a Unix socket (0600, and a peer of
// another user is turned away by its credentials), one JSON line in, one out
// (core/pont/ligne_commande.hpp). One thread accepts and reads the request;
// the command runs on the dispatcher's lanes and its answer is written from
// whichever thread finishes it, so a backup never holds the accepting thread.

#include <filesystem>
#include <functional>
#include <memory>

#include "core/pont/ligne_commande.hpp"

namespace fieldleaf {

class ServeurCommandes {
  public:
    // Carries out one request and calls `repondre` once, from any thread.
    using Executant = std::function<void(const RequeteLigne& requete,
                                         std::function<void(const ReponseLigne&)> repondre)>;

    // Listens on `chemin` (a leftover socket file is replaced: the data
    // folder's lock says no other instance runs). Throws with the system's
    // text when the socket cannot be made.
    ServeurCommandes(std::filesystem::path chemin, Executant executant);
    // Stops listening and removes the socket; a command under way still
    // writes its answer.
    ~ServeurCommandes();
    ServeurCommandes(const ServeurCommandes&) = delete;
    ServeurCommandes& operator=(const ServeurCommandes&) = delete;

  private:
    struct Etat;
    std::unique_ptr<Etat> etat_;
};

}  // namespace fieldleaf
