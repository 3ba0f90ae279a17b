// The hub against strangers and broken peers: bodies the handler refuses
// without harm, and the bound on bodies held at once.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "client_http.hpp"
#include "hub_fixture.hpp"

namespace fieldleaf::test {
namespace {

const std::string kInconnu = R"({"erreur":"inconnu"})";

// A request of exactly `taille` bytes with the given code, padded by a field
// nobody reads.
std::string corpsDe(std::size_t taille, const std::string& code) {
    const std::string debut = R"({"type":"resume","bourrage":")";
    const std::string fin = R"(","code":")" + code + R"(","version":2})";
    return debut + std::string(taille - debut.size() - fin.size(), 'x') + fin;
}

std::string entetes(std::size_t longueur) {
    return "POST /synchro HTTP/1.1\r\nHost: pc\r\nContent-Type: application/json\r\n"
           "Content-Length: " +
           std::to_string(longueur) + "\r\n\r\n";
}

TEST_F(HubTest, AMillionDeepRecordIsRefusedAndTheHubServesOn) {
    lancer();
    std::string profond(1'000'000, '[');
    profond.append(1'000'000, ']');
    const std::string corps = R"({"type":"envoyer","notes":[{"id":"n","hlc":"1:0:t","x":)" +
                              profond + R"(}],"dossiers":[],"code":")" + code + R"(","version":2})";
    const auto r = posterSynchro(port(), corps);
    EXPECT_EQ(r.statut, 200u);
    EXPECT_EQ(r.corps, kInconnu);
    // The same connection and a new one are served.
    ConnexionHttp connexion(port());
    const std::string resume = R"({"type":"resume","code":")" + code + R"(","version":2})";
    for (int i = 0; i < 2; ++i) {
        const auto suivante = connexion.envoyer("POST", "/synchro", resume);
        EXPECT_EQ(suivante.statut, 200u);
        EXPECT_EQ(Json::parse(suivante.corps)["version"], 2);
    }
    EXPECT_TRUE(surPc([](Depot& d) { return d.toutesNotes().empty(); }));
}

// A paired phone's body of several batches, each its own engine task through
// the hub: answered once, after the last, with every record stored.
TEST_F(HubTest, ALargeEnvoyerIsMergedBatchByBatchAndAnsweredOnce) {
    // Two batches (10,000 records each at most); the answer may take long
    // under the sanitizers, which is not what this test is about.
    OptionsHub o = optionsRapides();
    o.attenteReponse = 120s;
    lancer(o);
    constexpr int kNotes = 12'000;
    std::string corps = R"({"type":"envoyer","notes":[)";
    for (int i = 0; i < kNotes; ++i) {
        if (i) corps += ',';
        corps += R"({"id":"n)" + std::to_string(i) +
                 R"(","hlc":"001740816930123:00000:tel","titre":"t"})";
    }
    corps += R"(],"dossiers":[],"code":")" + code + R"(","version":2})";
    const auto r = posterSynchro(port(), corps);
    EXPECT_EQ(r.statut, 200u);
    EXPECT_EQ(r.corps, R"({"ok":true})");
    EXPECT_EQ(surPc([](Depot& d) { return d.toutesNotes().size(); }),
              static_cast<std::size_t>(kNotes));
}

// With room for one large body: a second waits unread until the first is
// answered, small requests pass meanwhile, and one that waits too long is
// refused with the listener's error.
TEST_F(HubTest, BodiesBeyondTheBudgetWaitForRoom) {
    constexpr std::size_t kGrand = 3 * 1024 * 1024;
    OptionsHub o = optionsRapides();
    o.budgetCorps = 4 * 1024 * 1024;
    o.attenteBudget = 1500ms;
    lancer(o);
    const std::string premier = corpsDe(kGrand, "AAAAAAAA");
    const std::string second = corpsDe(kGrand, "BBBBBBBB");

    // The first holds its share, its body only begun.
    ConnexionHttp lent(port());
    lent.ecrireBrut(entetes(premier.size()) + premier.substr(0, 1000));
    std::this_thread::sleep_for(100ms);
    auto attente = std::async(std::launch::async, [&] { return posterSynchro(port(), second); });
    EXPECT_EQ(attente.wait_for(500ms), std::future_status::timeout) << "waits for room";
    const auto petit =
        posterSynchro(port(), R"({"type":"resume","code":")" + code + R"(","version":2})");
    EXPECT_EQ(Json::parse(petit.corps)["version"], 2) << "a small body passes";

    lent.ecrireBrut(premier.substr(1000));
    EXPECT_EQ(lent.lireReponse().corps, R"({"erreur":"code"})");
    ASSERT_EQ(attente.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(attente.get().corps, R"({"erreur":"code"})");

    // Held too long: refused unread.
    ConnexionHttp bloque(port());
    bloque.ecrireBrut(entetes(premier.size()) + premier.substr(0, 1000));
    std::this_thread::sleep_for(100ms);
    const auto debut = std::chrono::steady_clock::now();
    const auto refuse = posterSynchro(port(), second);
    EXPECT_EQ(refuse.statut, 413u);
    EXPECT_EQ(refuse.corps, kInconnu);
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 1s);
    // The share comes back once the holder goes away.
    bloque.socket().close();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(posterSynchro(port(), second).corps, R"({"erreur":"code"})");
}

}  // namespace
}  // namespace fieldleaf::test
