/*
 * Checks how request bodies share a fixed number of bytes, first on the budget object alone, then
 * through a running server. The first test drives demander, rendre and abandonner by hand and
 * reads the order of service from the letters the callbacks append. The second lets a slow sender
 * occupy most of a small budget and measures how long a normal request waits behind it.
 */
#include "host/lan/budget_corps.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <boost/asio/write.hpp>

#include "client_http.hpp"
#include "serveur_lance.hpp"

namespace fieldleaf::test {
namespace {

constexpr std::size_t kMo = 1024 * 1024;

TEST(BudgetCorps, LargeBodiesKeepTheirTurnSmallOnesPass) {
    BudgetCorps budget(100 * kMo);
    std::string servis;
    const auto demander = [&](std::size_t octets, char nom) {
        return budget.demander(octets, [&servis, nom] { servis += nom; });
    };
    // 0 means granted on the spot, without running the callback, so 'a' and 's' never show up in
    // servis; another value is the ticket of a waiter.
    EXPECT_EQ(demander(60 * kMo, 'a'), 0u);
    const auto b = demander(50 * kMo, 'b');
    EXPECT_NE(b, 0u);
    // Would fit, but must not pass b.
    EXPECT_NE(demander(30 * kMo, 'c'), 0u);
    // Small: passes.
    EXPECT_EQ(demander(kMo / 2, 's'), 0u);
    EXPECT_EQ(budget.pris(), 60 * kMo + kMo / 2);

    budget.rendre(60 * kMo);
    // Only the 0.5 MiB of 's' is left, so b and c both fit: 0.5 + 50 + 30 = 80.5 MiB.
    EXPECT_EQ(servis, "bc");
    EXPECT_EQ(budget.pris(), 80 * kMo + kMo / 2);
    EXPECT_EQ(budget.enAttente(), 0u);

    // A waiter that leaves lets the next one in.
    const auto d = demander(90 * kMo, 'd');
    const auto e = demander(10 * kMo, 'e');
    EXPECT_NE(d, 0u);
    EXPECT_NE(e, 0u);
    budget.abandonner(d);
    EXPECT_EQ(servis, "bce");
    budget.abandonner(d);  // already gone: nothing
    EXPECT_EQ(budget.pris(), 90 * kMo + kMo / 2);

    // Never more than the whole.
    budget.rendre(1000 * kMo);
    EXPECT_EQ(budget.pris(), 0u);
    // A demand above the total is counted as the total, otherwise it could never be served.
    EXPECT_EQ(demander(1000 * kMo, 'f'), 0u);
    EXPECT_EQ(budget.pris(), 100 * kMo);
}

// A peer that sends a byte now and then keeps the connection alive, but not
// its share: the body must come at the minimal rate.
TEST(BudgetCorps, ATricklingBodyGivesItsShareBack) {
    using namespace std::chrono_literals;
    OptionsServeur o;
    o.port = 0;
    o.budgetCorps = kMo + kMo / 2;
    o.delaiInactivite = 400ms;
    o.debitMinimalCorps = kMo;  // 1 MiB within 0.4 + 1 s
    ServeurLance* lance = nullptr;
    ServeurLance serveur(o,
                         [&](std::uint64_t n, std::string) { lance->serveur().repondre(n, "{}"); });
    lance = &serveur;
    const std::string entetes =
        "POST /synchro HTTP/1.1\r\nHost: pc\r\nContent-Length: " + std::to_string(kMo) + "\r\n\r\n";

    ConnexionHttp lent(serveur.port());
    lent.ecrireBrut(entetes);
    std::atomic<bool> coupe{false};
    std::thread goutte([&] {
        // One byte every 100 ms stays under the 400 ms inactivity limit, so only the minimal rate
        // can end this connection.
        for (int i = 0; i < 50 && !coupe; ++i) {
            std::this_thread::sleep_for(100ms);
            boost::system::error_code ec;
            boost::asio::write(lent.socket(), boost::asio::buffer(" ", 1), ec);
            if (ec) coupe = true;
        }
    });
    std::this_thread::sleep_for(100ms);
    const auto debut = std::chrono::steady_clock::now();
    auto suivant = std::async(std::launch::async,
                              [&] { return posterSynchro(serveur.port(), std::string(kMo, ' ')); });
    ASSERT_EQ(suivant.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(suivant.get().corps, "{}");
    const auto attente = std::chrono::steady_clock::now() - debut;
    EXPECT_GE(attente, 1s);
    EXPECT_LT(attente, 3s);
    coupe = true;
    goutte.join();
}

}  // namespace
}  // namespace fieldleaf::test
