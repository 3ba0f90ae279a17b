#pragma once

// The LAN sync hub: the listener on its own LAN thread, the announcement, and
// the sync handler. Phones' bodies are read, checked, decoded and hashed on
// the worker lane; only what needs the store runs on the engine thread; the
// answers come back to the LAN thread to be written.
//
// Call ecouter() and arreter() from any thread except the engine's (they wait
// for the engine).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "host/lan/annonceur.hpp"
#include "host/lan/interfaces.hpp"
#include "host/lan/serveur_http.hpp"

namespace fieldleaf {

class Moteur;
class Veille;
class GestionnaireSynchro;

struct OptionsHub {
    std::string adresse = "0.0.0.0";
    std::uint16_t port = kPortSynchro;  // 0: any free port (tests)
    std::chrono::milliseconds attenteReponse{120'000};
    std::chrono::milliseconds calme{2000};
    std::chrono::milliseconds attenteMax{25'000};
    // Bodies held at once, and how long one waits for room (serveur_http.hpp).
    std::size_t budgetCorps = kBudgetCorps;
    std::chrono::milliseconds attenteBudget{60'000};
    // A complete header within; the bytes a body must bring in every window;
    // what one address may do (serveur_http.hpp, registre_adresses.hpp).
    std::chrono::milliseconds delaiEnTete{5000};
    std::chrono::milliseconds fenetreCorps{5000};
    std::size_t octetsParFenetre = 64 * 1024;
    OptionsAdmission admission{};
    // The announcer; the system's responder when empty. Tests give their own
    // or one that does nothing.
    std::function<std::unique_ptr<Annonceur>()> fabriqueAnnonceur;
    // Where the interfaces are read; the system's list when empty. Tests give
    // their own.
    std::function<std::vector<InterfaceReseau>()> lecteurInterfaces;
    // The interfaces are read again this often, on the LAN thread, so that a
    // network joined after start is announced on too (0: never).
    std::chrono::milliseconds relectureInterfaces{10'000};
};

class HubLan {
  public:
    // `travail` is the worker lane; it must outlive the hub.
    HubLan(Moteur& moteur, boost::asio::thread_pool& travail, OptionsHub options = {});
    ~HubLan();
    HubLan(const HubLan&) = delete;
    HubLan& operator=(const HubLan&) = delete;

    // The `synchro_ecouter` command: the first call opens the listener and
    // announces `id`; later calls do nothing, even after a failure. Throws
    // std::system_error with the system's text when the port cannot be
    // opened. A failed announcement is written to stderr and the hub goes on.
    void ecouter(const std::string& id);

    // The port listened on (0 before a successful ecouter).
    std::uint16_t port() const;

    // Closes every connection and stops the LAN thread; pending long-polls
    // are dropped. Also done by the destructor.
    void arreter();

  private:
    struct Retour;

    std::vector<InterfaceReseau> lireInterfacesHub() const;
    void programmerRelecture();  // LAN thread, or before it starts
    void relire();               // LAN thread

    Moteur& moteur_;
    boost::asio::thread_pool& travail_;
    OptionsHub options_;
    std::atomic<bool> demarre_{false};
    std::mutex arret_;
    boost::asio::io_context ioc_;
    boost::asio::steady_timer relecture_{ioc_};
    std::unique_ptr<ServeurHttp> serveur_;
    std::shared_ptr<Retour> retour_;
    std::unique_ptr<Annonceur> annonceur_;
    std::string nomHote_, id_;                // as announced at start
    std::vector<InterfaceReseau> annoncees_;  // LAN thread once it runs
    std::unique_ptr<Veille> veille_;          // engine thread
    // Made and released on the engine thread; bodies prepared on the worker
    // lane reach it through a weak pointer, so none outlives the hub.
    std::shared_ptr<GestionnaireSynchro> gestionnaire_;
    std::thread fil_;
};

}  // namespace fieldleaf
