#include <csignal>
#include <iostream>

#include <pthread.h>

#include <boost/asio/thread_pool.hpp>

#include "core/repository/moteur.hpp"
#include "core/sync/code_synchro.hpp"
#include "core/tutorial/tutoriel.hpp"
#include "host/lan/commandes_locales.hpp"
#include "host/lan/hub_lan.hpp"

namespace fieldleaf {

int executerSansFenetre(const std::filesystem::path& dossierDonnees, std::uint16_t port,
                        const std::filesystem::path& socketCommandes) {
    // Blocked before any thread starts, so that every thread inherits the
    // mask and the signals wait for sigwait below.
    sigset_t signaux;
    sigemptyset(&signaux);
    sigaddset(&signaux, SIGINT);
    sigaddset(&signaux, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signaux, nullptr);

    try {
        HorlogeSysteme horloge;
        Moteur moteur(dossierDonnees, horloge);
        const auto [appareil, code] =
            moteur
                .executer([](Depot& depot) {
                    // A store of an older version is rebuilt once: say how far.
                    int dizaine = 0;
                    depot.ouvrir([&dizaine](double part) {
                        if (int(part * 10) <= dizaine) return;
                        dizaine = int(part * 10);
                        std::cerr << "mise à jour des notes : " << dizaine * 10 << " %"
                                  << std::endl;
                    });
                    // A brand-new store starts with the tutorial, in the
                    // language of the setting or of the environment.
                    try {
                        tutoriel::exempleAuDemarrage(depot, tutoriel::languesEnvironnement());
                    } catch (const std::exception& e) {
                        std::cerr << "note d'exemple : " << e.what() << std::endl;
                    }
                    return std::make_pair(depot.appareil(), codeSynchro(depot));
                })
                .get();
        OptionsHub options;
        options.port = port;
        // The phones' bodies are parsed and decoded here, off the engine.
        boost::asio::thread_pool travail(2);
        HubLan hub(moteur, travail, options);
        hub.ecouter(appareil);
        std::unique_ptr<CommandesLocales> commandes;
        if (!socketCommandes.empty())
            commandes = std::make_unique<CommandesLocales>(moteur, socketCommandes);
        std::cout << "port " << hub.port() << "\ncode " << code << std::endl;

        int recu = 0;
        sigwait(&signaux, &recu);
        commandes.reset();
        hub.arreter();
        travail.join();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}

}  // namespace fieldleaf
