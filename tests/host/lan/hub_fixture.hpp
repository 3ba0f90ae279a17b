/*
 * Gives each test a hub that it starts itself with lancer, after adjusting the options if needed.
 * lancer fills in the device name and sync code that requests must carry, and port and surPc work
 * only after it. Tests reach the hub over HTTP and check the store through surPc, which runs on
 * the engine.
 */
#pragma once

// The real hub over a real engine and SQLite store in a temporary folder,
// listening on 127.0.0.1 with short waits unless a test asks otherwise.

#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>

#include <filesystem>
#include <memory>

#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/repository/moteur.hpp"
#include "core/sync/code_synchro.hpp"
#include "host/lan/hub_lan.hpp"
#include "tests/support/dossier_temporaire.hpp"

namespace fieldleaf::test {

using namespace std::chrono_literals;

using DossierTemp = DossierTemporaire;

inline OptionsHub optionsRapides() {
    OptionsHub o;
    o.calme = 200ms;
    o.attenteMax = 600ms;
    o.attenteReponse = 10s;
    return o;
}

class HubTest : public ::testing::Test {
  protected:
    DossierTemp dossier;
    HorlogeSysteme horloge;
    std::unique_ptr<Moteur> moteur;
    boost::asio::thread_pool travail{2};
    std::unique_ptr<HubLan> hub;
    std::string code, appareil;

    void lancer(OptionsHub o = optionsRapides()) {
        moteur = std::make_unique<Moteur>(dossier.chemin(), horloge);
        // One engine task opens the store and then reads both values; get waits for it, so they
        // are set before the hub listens.
        std::tie(appareil, code) = moteur
                                       ->executer([](Depot& d) {
                                           d.ouvrir();
                                           return std::make_pair(d.appareil(), codeSynchro(d));
                                       })
                                       .get();
        o.adresse = "127.0.0.1";
        // The kernel picks a free port, which port() reports.
        o.port = 0;
        // No announcer unless the test supplies its own factory.
        if (!o.fabriqueAnnonceur) o.fabriqueAnnonceur = [] { return nullptr; };
        hub = std::make_unique<HubLan>(*moteur, travail, o);
        hub->ecouter(appareil);
    }
    void TearDown() override {
        // The hub goes first because it uses the pool and the engine; join then lets remaining
        // pool tasks finish while the engine still exists.
        hub.reset();
        travail.join();
        moteur.reset();
    }
    std::uint16_t port() const { return hub->port(); }

    template <class F>
    auto surPc(F&& f) {
        return moteur->executer(std::forward<F>(f)).get();
    }
};

}  // namespace fieldleaf::test
