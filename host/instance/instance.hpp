#pragma once

// The one running instance of the program on a data folder, whatever the
// start-up (window, --headless, a command run with no instance to hand it
// to): it holds the folder's lock, opens the store, adds the tutorial to a
// new one, and owns the engine, the dispatcher's lanes (the worker pool,
// cores − 1, at least one), the LAN hub and the command socket. No Qt.
//
// Made and destroyed on one thread, never the engine's; its members may be
// called from any thread but the engine's. Callbacks come from the engine or
// the worker lane.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/octets.hpp"
#include "core/pont/ligne_commande.hpp"
#include "host/instance/contenu_servi.hpp"
#include "host/instance/execution_commande.hpp"
#include "host/instance/verrou_donnees.hpp"

namespace fieldleaf {

class Moteur;
class Aiguilleur;
class HubLan;

struct OptionsInstance {
    std::filesystem::path donnees;  // as preparerDossierDonnees gives it
    Proprietaire proprietaire = Proprietaire::commande;
    // The tutorial's languages on a brand-new store, most wanted first (the
    // `langue` setting wins when there is one).
    std::vector<std::string> langues;
    std::optional<std::uint16_t> port;  // the LAN port (0: any free one)
    // While the store opens, called on the constructing thread every 50 ms
    // with the share done of a rebuild (0 when there is none).
    std::function<void(double)> pendantOuverture;
    std::size_t filsTravail = 0;  // 0: cores − 1, at least one
};

class Instance {
  public:
    // Throws ErreurDemarrage when another process holds the folder, and what
    // the store's opening throws. A tutorial that cannot be added is
    // written to stderr and the start goes on.
    explicit Instance(OptionsInstance options);
    // The command socket, the LAN hub and the lanes stop (preparations under
    // way finish), then the engine; the lock goes last.
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    const std::filesystem::path& donnees() const;
    Moteur& moteur();
    Aiguilleur& aiguilleur();
    HubLan& hub();

    // Answers later command-line launches on cheminSocketCommandes(); with
    // `imprimer`, export-pdf is printed through it. Throws with the system's
    // text when the socket cannot be made.
    void ecouterCommandes(ImprimerPdf imprimer = nullptr);
    // One command-line request, through the lanes (execution_commande.hpp).
    void executerCommande(const RequeteLigne& requete, const ImprimerPdf& imprimer,
                          RepondreLigne repondre);

    // Stored content by hash; none when nothing is stored there or the store
    // fails (the page shows its placeholder). Called back on the engine.
    void lireContenu(std::string hash, std::function<void(std::optional<ContenuServi>)> rappel);
    void lireOctets(std::string hash, std::function<void(std::optional<Octets>)> rappel);
    // Called on the engine thread after each stored change, until the
    // instance goes.
    void surChangement(std::function<void()> rappel);

  private:
    struct Etat;
    std::unique_ptr<Etat> etat_;
};

}  // namespace fieldleaf
