#include "host/lan/budget_corps.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/write.hpp>

#include "client_http.hpp"
#include "serveur_lance.hpp"

namespace fieldleaf::test {
namespace {

constexpr std::size_t kMo = 1024 * 1024;

// Each request from an address of its own, proven: the order rules alone.
TEST(BudgetCorps, LargeBodiesKeepTheirTurnSmallOnesPass) {
    BudgetCorps budget(100 * kMo);
    std::string servis;
    std::uint32_t adresse = 0;
    const auto demander = [&](std::size_t octets, char nom) {
        return budget.demander(octets, {.adresse = ++adresse, .prouve = true},
                               [&servis, nom] { servis += nom; });
    };
    EXPECT_EQ(demander(50 * kMo, 'a'), 0u);
    EXPECT_EQ(demander(10 * kMo, 'z'), 0u);
    const auto b = demander(45 * kMo, 'b');
    EXPECT_NE(b, 0u);
    // Would fit, but must not pass b.
    EXPECT_NE(demander(30 * kMo, 'c'), 0u);
    // Small: passes.
    EXPECT_EQ(demander(kMo / 2, 's'), 0u);
    EXPECT_EQ(budget.pris(), 60 * kMo + kMo / 2);

    budget.rendre(50 * kMo, 1);
    EXPECT_EQ(servis, "bc");
    EXPECT_EQ(budget.pris(), 85 * kMo + kMo / 2);
    EXPECT_EQ(budget.enAttente(), 0u);

    // A waiter that leaves lets the next one in.
    const auto d = demander(45 * kMo, 'd');
    const auto e = demander(10 * kMo, 'e');
    EXPECT_NE(d, 0u);
    EXPECT_NE(e, 0u);
    budget.abandonner(d);
    EXPECT_EQ(servis, "bce");
    budget.abandonner(d);  // already gone: nothing
    EXPECT_EQ(budget.pris(), 95 * kMo + kMo / 2);

    // Never more than the whole, nor one address more than half of it.
    budget.rendre(1000 * kMo, 0);
    EXPECT_EQ(budget.pris(), 0u);
    EXPECT_EQ(demander(1000 * kMo, 'f'), 0u);
    EXPECT_EQ(budget.pris(), 50 * kMo);
    EXPECT_EQ(budget.prisPar(adresse), 50 * kMo);
}

// What strangers may hold: each case fills the budget with `avant`, then asks
// for `demande` and says whether it waits; then gives back the first holder
// and says which waiters were served, in order.
TEST(BudgetCorps, StrangersHoldAtMostTheirShare) {
    struct Demande {
        std::uint32_t adresse;
        std::size_t mo;
        bool prouve;
        char nom;
    };
    struct Cas {
        const char* quoi;
        std::vector<Demande> demandes;
        std::string enAttente;      // who waits after all asked
        std::string servisEnsuite;  // who is served once the first gives back
    };
    const std::vector<Cas> cas = {
        {"one address, half the whole",
         {{1, 40, false, 'a'}, {1, 40, false, 'b'}, {2, 40, false, 'c'}},
         "b",
         "b"},
        {"strangers leave the last eighth to proven addresses",
         {{1, 40, false, 'a'}, {2, 40, false, 'b'}, {3, 10, false, 'c'}, {4, 10, true, 'p'}},
         "c",
         "c"},
        {"small bodies use the last eighth too",
         {{1, 45, false, 'a'}, {2, 42, false, 'b'}, {3, 1, false, 's'}},
         "",
         ""},
        {"proven waiters go first",
         {{1, 50, false, 'a'}, {2, 35, false, 'b'}, {3, 40, false, 'c'}, {4, 40, true, 'p'}},
         "cp",
         "p"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        BudgetCorps budget(100 * kMo);
        std::string attend, servis;
        for (const auto& d : c.demandes) {
            const auto ticket =
                budget.demander(d.mo * kMo, {.adresse = d.adresse, .prouve = d.prouve},
                                [&servis, nom = d.nom] { servis += nom; });
            if (ticket != 0) attend += d.nom;
        }
        EXPECT_EQ(attend, c.enAttente);
        budget.rendre(c.demandes.front().mo * kMo, c.demandes.front().adresse);
        EXPECT_EQ(servis, c.servisEnsuite);
        EXPECT_LE(budget.pris(), budget.total());
    }
}

// A peer that sends a byte now and then keeps the connection alive, but not
// its share: the body must come at the minimal rate.
TEST(BudgetCorps, ATricklingBodyGivesItsShareBack) {
    using namespace std::chrono_literals;
    OptionsServeur o;
    o.port = 0;
    o.budgetCorps = kMo + kMo / 2;
    o.fenetreCorps = 500ms;  // 64 KiB in every half second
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
    // It waited for the trickle, which lost its share at its first window's end.
    EXPECT_GE(attente, 300ms);
    EXPECT_LT(attente, 3s);
    coupe = true;
    goutte.join();
}

}  // namespace
}  // namespace fieldleaf::test
