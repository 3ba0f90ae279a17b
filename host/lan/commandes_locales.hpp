#pragma once

// The headless hub's answer to later command-line launches on the same data
// folder: a Unix socket reachable by this user only, one JSON line in, one
// out. The window has its own (Qt) listener on the same path.

#include <filesystem>
#include <memory>

namespace fieldleaf {

class Moteur;

class CommandesLocales {
  public:
    // Listens on `chemin` (a leftover socket file is replaced: the data
    // folder's lock says no other instance runs). Throws with the system's
    // text when the socket cannot be made.
    CommandesLocales(Moteur& moteur, std::filesystem::path chemin);
    // Stops listening, waits for the command being run, removes the socket.
    ~CommandesLocales();
    CommandesLocales(const CommandesLocales&) = delete;
    CommandesLocales& operator=(const CommandesLocales&) = delete;

  private:
    struct Etat;
    std::unique_ptr<Etat> etat_;
};

}  // namespace fieldleaf
