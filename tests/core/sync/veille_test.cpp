/*
 * Tests the watcher on its own, without requests: changes are announced through the repository,
 * and the io_context is run for set times to see when waiting callbacks fire. Calm delays and
 * longest waits are measured in real time.
 */
#include <gtest/gtest.h>

#include "synchro_fixture.hpp"

namespace fieldleaf::test {
namespace {

class VeilleTest : public SynchroTest {
  protected:
    void tourner(std::chrono::milliseconds duree) {
        // Needed before each run, because the context may have stopped for lack of work.
        contexte.restart();
        contexte.run_for(duree);
    }
};

TEST_F(VeilleTest, ABurstOfChangesMakesOneGenerationAfterTheCalmDelay) {
    const auto g = veille->generation();
    std::vector<std::int64_t> recus;
    veille->attendre(
        g, [&](std::int64_t n) { recus.push_back(n); }, 10s);
    veille->attendre(
        g, [&](std::int64_t n) { recus.push_back(n); }, 10s);
    // The five rounds last about 150 ms, longer than the calm delay, so the silence checked below
    // proves that each change starts the delay again.
    for (int i = 0; i < 5; ++i) {
        depot.prevenir();
        tourner(30ms);  // shorter than the 100 ms calm delay
    }
    EXPECT_TRUE(recus.empty());
    EXPECT_EQ(veille->generation(), g);
    tourner(300ms);
    EXPECT_EQ(veille->generation(), g + 1);
    EXPECT_EQ(recus, (std::vector<std::int64_t>{g + 1, g + 1}));
}

TEST_F(VeilleTest, TheLongestWaitAnswersTheUnchangedGeneration) {
    const auto g = veille->generation();
    std::optional<std::int64_t> recu;
    veille->attendre(
        g, [&](std::int64_t n) { recu = n; }, 50ms);
    tourner(20ms);
    EXPECT_FALSE(recu);
    tourner(200ms);
    EXPECT_EQ(recu, g);
    EXPECT_EQ(veille->nombreAttentes(), 0u);
}

TEST_F(VeilleTest, DestroyedWithWaitsPendingCallsNobody) {
    bool appele = false;
    veille->attendre(
        veille->generation(), [&](std::int64_t) { appele = true; }, 50ms);
    depot.prevenir();
    // The handler was built on the watcher, so it goes first.
    gestionnaire.reset();
    veille.reset();
    tourner(300ms);
    EXPECT_FALSE(appele);
    depot.prevenir();  // unsubscribed: nothing left to call
    tourner(200ms);
    EXPECT_FALSE(appele);
}

}  // namespace
}  // namespace fieldleaf::test
