/*
 * Runs closures against a note repository through an engine that has its own thread, and checks
 * three promises: tasks run one after another in the order they were handed over, an exception
 * comes back through the future of the call that raised it, and destroying the engine waits for
 * work already queued. Each test makes its own engine on a temporary directory and reaches the
 * Depot from inside tasks, not directly.
 */
#include "core/repository/moteur.hpp"

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/dossier_temporaire.hpp"

namespace fieldleaf::test {
namespace {

constexpr std::int64_t kDebut = 1'740'816'930'123;

class MoteurTest : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    HorlogeReglable horloge{kDebut};
};

TEST_F(MoteurTest, OperationsRunInOrderOnOneOtherThread) {
    Moteur moteur(dossier.chemin(), horloge);
    moteur.executer([](Depot& d) { d.ouvrir(); }).get();

    std::vector<int> ordre;  // touched only on the engine thread
    std::vector<std::thread::id> fils;
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 0) {
            moteur.poster([&, i](Depot& d) {
                d.creer();
                ordre.push_back(i);
                fils.push_back(std::this_thread::get_id());
            });
        } else {
            moteur.executer([&, i](Depot&) {
                ordre.push_back(i);
                fils.push_back(std::this_thread::get_id());
            });
        }
    }
    // Waiting on this future also means the 100 earlier tasks are done, so the test thread can
    // read both vectors without a lock. The 50 notes come from the even values of i.
    auto nombre = moteur.executer([](Depot& d) { return d.notes().size(); }).get();
    EXPECT_EQ(nombre, 50u);
    ASSERT_EQ(ordre.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ordre[i], i);
    for (const auto& f : fils) EXPECT_EQ(f, fils.front());
    EXPECT_NE(fils.front(), std::this_thread::get_id());
    EXPECT_FALSE(moteur.surLeMoteur());
    EXPECT_TRUE(moteur.executer([&](Depot&) { return moteur.surLeMoteur(); }).get());
}

TEST_F(MoteurTest, FailuresReachTheCallerAndTheEngineGoesOn) {
    { std::ofstream(dossier.chemin() / std::string(kFichierBase)) << std::string(4096, 'x'); }
    Moteur moteur(dossier.chemin(), horloge);
    auto ouverture = moteur.executer([](Depot& d) { d.ouvrir(); });
    EXPECT_THROW(ouverture.get(), ErreurStockage);

    // A posted task gives the test no future to collect its exception from; the 7 returned next
    // shows that the thread outlived it.
    moteur.poster([](Depot&) { throw std::runtime_error("tâche en panne"); });
    EXPECT_EQ(moteur.executer([](Depot&) { return 7; }).get(), 7);
}

TEST_F(MoteurTest, StoppingFinishesTheWorkAlreadyHandedOver) {
    std::atomic<int> faits{0};
    {
        Moteur moteur(dossier.chemin(), horloge);
        moteur.poster([](Depot& d) { d.ouvrir(); });
        for (int i = 0; i < 20; ++i) {
            moteur.poster([&](Depot& d) {
                d.creer();
                ++faits;
            });
        }
    }
    EXPECT_EQ(faits.load(), 20);
    Stockage stockage(dossier.chemin());
    stockage.ouvrir();
    EXPECT_EQ(stockage.listerNotes().size(), 20u);
}

}  // namespace
}  // namespace fieldleaf::test
