#pragma once

// The core as the window sees it: the engine thread with the store and the
// repository, and the LAN hub fed by it. Every call returns at once; answers
// come back through callbacks on the engine thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/model/record.hpp"
#include "host/app/fichiers_hote.hpp"
#include "host/app/hote.hpp"
#include "host/app/schema_app.hpp"

namespace fieldleaf {

class MoteurHote {
  public:
    // Opens the store in `donnees` on a new engine thread; throws what the
    // opening throws. `port` replaces the LAN port (tests). While the store
    // opens, `pendantOuverture` is called on this thread every 50 ms with the
    // share done of a rebuild (0 when there is none).
    MoteurHote(const std::filesystem::path& donnees, std::optional<std::uint16_t> port,
               std::function<void(double)> pendantOuverture = {});
    // Stops the LAN hub and the engine thread; no callback runs afterwards.
    ~MoteurHote();
    MoteurHote(const MoteurHote&) = delete;
    MoteurHote& operator=(const MoteurHote&) = delete;

    // A core operation by name, prepared on the worker lane when its entry
    // says so, then executed on the engine; {code, message} on failure.
    void appeler(const std::string& operation, Json arguments, Hote::Fin fin);
    // Runs a task on the worker lane.
    void travailler(std::function<void()> tache);
    // Stored content by hash, for the page's fieldleaf://app/f/<hash>.
    void lireContenu(std::string hash, std::function<void(std::optional<ContenuServi>)> rappel);
    void lireOctets(std::string hash, std::function<void(std::optional<Octets>)> rappel);
    // Called on the engine thread after each stored change.
    void surChangement(std::function<void()> rappel);

    std::vector<std::string> adressesLocales();
    // Starts the LAN listener once; throws with the system's text.
    void synchroEcouter(const std::string& id);

  private:
    struct Etat;
    std::unique_ptr<Etat> etat_;
};

}  // namespace fieldleaf
