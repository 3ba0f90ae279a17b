// The HTTP contract phones rely on, over real loopback sockets.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "client_http.hpp"
#include "serveur_lance.hpp"

namespace fieldleaf::test {
namespace {

using namespace std::chrono_literals;

// Exactly 20 bytes long, which the 413 test checks. The same body goes with 404, 413 and the 200
// sent when the wait runs out.
const std::string kInconnu = R"({"erreur":"inconnu"})";

// Records what the relay receives; answers at once unless told to hold.
struct Relais {
    // Guards recus, which the relay callback fills while a test waits on it or reads it. It is not
    // recursive, so nombre() and attendreNombre() must not be called with it held.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<std::uint64_t, std::string>> recus;
    bool retenir = false;
    // Not owned. lancer() fills it in after construction because the server takes the relay as a
    // constructor argument, so neither can be complete first.
    ServeurHttp* serveur = nullptr;

    // The returned callback keeps a pointer to this object, so the Relais must stay alive and in
    // place as long as the server may call it.
    ServeurHttp::Relais fonction() {
        return [this](std::uint64_t n, std::string corps) {
            std::unique_lock l(m);
            // Read before the move on the next line, which leaves corps with no dependable size
            // for the answer.
            const auto taille = corps.size();
            recus.emplace_back(n, std::move(corps));
            cv.notify_all();
            if (!retenir) {
                serveur->repondre(n, R"({"numero":)" + std::to_string(n) + R"(,"taille":)" +
                                         std::to_string(taille) + "}");
            }
        };
    }
    void attendreNombre(std::size_t n) {
        std::unique_lock l(m);
        // The predicate is tested before sleeping, so a request that came before the call is not
        // missed. The 10 s bound turns a lost request into a failure instead of a hang.
        ASSERT_TRUE(cv.wait_for(l, 10s, [&] { return recus.size() >= n; }));
    }
    std::size_t nombre() {
        std::lock_guard l(m);
        return recus.size();
    }
};

class ServeurHttpTest : public ::testing::Test {
  protected:
    void lancer(OptionsServeur options = {}) {
        // Port 0 lets the system pick a free port, so test programs can run side by side; any port
        // set by the caller is overwritten. port() gives the one to connect to.
        options.port = 0;
        lance_ = std::make_unique<ServeurLance>(options, relais_.fonction());
        relais_.serveur = &lance_->serveur();
    }
    // Ends the server before the fixture's members go, since its callback points into relais_.
    void TearDown() override { lance_.reset(); }
    std::uint16_t port() const { return lance_->port(); }

    Relais relais_;
    std::unique_ptr<ServeurLance> lance_;
};

void verifierEntetes(const ReponseHttp& r) {
    EXPECT_EQ(r.entete("Content-Type"), "application/json");
    EXPECT_EQ(r.entete("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(r.entete("Access-Control-Allow-Headers"), "Content-Type");
    EXPECT_EQ(r.entete("Access-Control-Allow-Methods"), "POST, OPTIONS");
    // Nothing else besides framing.
    const std::set<std::string> permis = {"content-length",
                                          "connection",
                                          "content-type",
                                          "access-control-allow-origin",
                                          "access-control-allow-headers",
                                          "access-control-allow-methods"};
    // An allow-list, so a header added by the server or its HTTP library, such as Server or Date,
    // fails every test that calls this. Names are lowered first because HTTP header names ignore
    // case.
    for (const auto& [nom, valeur] : r.entetes) {
        std::string bas = nom;
        // tolower is undefined for negative values, hence the cast through unsigned char.
        for (auto& c : bas) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(permis.count(bas)) << "unexpected header " << nom << ": " << valeur;
    }
}

TEST_F(ServeurHttpTest, PreflightOnAnyPathIsEmpty200WithTheFourHeaders) {
    lancer();
    for (const char* cible : {"/synchro", "/", "/autre?x=1", "/synchro/"}) {
        SCOPED_TRACE(cible);
        const auto r = requete(port(), "OPTIONS", cible);
        EXPECT_EQ(r.statut, 200u);
        EXPECT_EQ(r.corps, "");
        EXPECT_EQ(r.entete("Content-Length"), "0");
        verifierEntetes(r);
    }
    // Preflights are answered by the server itself and never reach the relay.
    EXPECT_EQ(relais_.nombre(), 0u);
}

TEST_F(ServeurHttpTest, OtherMethodsAndPathsAre404) {
    lancer();
    // Near misses of the one accepted pair, POST with exactly /synchro: a query string, a trailing
    // slash, a capital letter and an absolute URL as target each make it a 404.
    const std::pair<const char*, const char*> cas[] = {
        {"GET", "/synchro"},    {"POST", "/synchro?x=1"},
        {"POST", "/synchro/"},  {"POST", "/"},
        {"POST", "/Synchro"},   {"PUT", "/synchro"},
        {"DELETE", "/synchro"}, {"HEAD", "/synchro"},
        {"GET", "/"},           {"POST", "http://h/synchro"},
    };
    for (const auto& [methode, cible] : cas) {
        SCOPED_TRACE(std::string(methode) + " " + cible);
        const std::string corps = std::string(methode) == "GET" ? "" : "{}";
        if (std::string(methode) == "HEAD") {
            // A HEAD answer has no body on the wire; only the status is read.
            ConnexionHttp c(port());
            c.ecrireBrut("HEAD /synchro HTTP/1.1\r\nHost: x\r\n\r\n");
            std::string brut(256, '\0');
            const auto n = c.socket().read_some(boost::asio::buffer(brut));
            // The first 12 characters hold the version, a space and the status: 8 + 1 + 3.
            EXPECT_EQ(brut.substr(0, 12), "HTTP/1.1 404") << brut.substr(0, n);
            continue;
        }
        const auto r = requete(port(), methode, cible, corps);
        EXPECT_EQ(r.statut, 404u);
        EXPECT_EQ(r.corps, kInconnu);
        verifierEntetes(r);
    }
    EXPECT_EQ(relais_.nombre(), 0u);
}

TEST_F(ServeurHttpTest, PostIsRelayedWithItsBodyAndTheAnswerComesBackAsIs) {
    lancer();
    // Characters of two, three and four bytes, so a size counted in characters or a re-encoded
    // body would show up in the comparisons below.
    const std::string corps = R"({"type":"resume","code":"ABCDEFGH","version":2,"é":"→😀"})";
    const auto r = posterSynchro(port(), corps);
    EXPECT_EQ(r.statut, 200u);
    EXPECT_EQ(r.corps, R"({"numero":0,"taille":)" + std::to_string(corps.size()) + "}");
    verifierEntetes(r);
    // ASSERT rather than EXPECT, because the next line indexes recus[0].
    ASSERT_EQ(relais_.nombre(), 1u);
    EXPECT_EQ(relais_.recus[0].second, corps);
}

TEST_F(ServeurHttpTest, EmptyBodyIsRelayed) {
    lancer();
    // An empty body counts as valid text and takes the normal path instead of being refused.
    const auto r = posterSynchro(port(), "");
    EXPECT_EQ(r.statut, 200u);
    EXPECT_EQ(relais_.nombre(), 1u);
}

TEST_F(ServeurHttpTest, BodyAtTheLimitIsRelayedAndOneByteMoreIs413) {
    lancer();
    std::string corps(kCorpsMax, 'a');
    auto r = posterSynchro(port(), corps);
    EXPECT_EQ(r.statut, 200u);
    // Written out as a number, 100 * 1024 * 1024, so that changing kCorpsMax fails here instead of
    // moving the limit unnoticed.
    EXPECT_EQ(r.corps, R"({"numero":0,"taille":104857600})");
    {
        // This scope must end before the next request, since the relay callback takes the same
        // mutex.
        std::lock_guard l(relais_.m);
        ASSERT_EQ(relais_.recus.size(), 1u);
        EXPECT_EQ(relais_.recus[0].second.size(), kCorpsMax);
        relais_.recus.clear();  // give the memory back
    }
    corps.push_back('a');
    r = posterSynchro(port(), std::move(corps));
    EXPECT_EQ(r.statut, 413u);
    EXPECT_EQ(r.corps, kInconnu);
    EXPECT_EQ(r.corps.size(), 20u);
    verifierEntetes(r);
    // Zero rather than one because recus was cleared above: the oversized body was not relayed.
    EXPECT_EQ(relais_.nombre(), 0u);
}

TEST_F(ServeurHttpTest, ChunkedBodiesCountTowardsTheLimitToo) {
    OptionsServeur o;
    o.corpsMax = 1000;
    lancer(o);
    // Sends chunks of 100 bytes (64 in hexadecimal), so taille should be a multiple of 100: 1000
    // gives 10 chunks, 1100 gives 11. No Content-Length announces the total, so the server has to
    // count as the body arrives.
    const auto envoyerEnMorceaux = [&](std::size_t taille) {
        ConnexionHttp c(port());
        std::string brut =
            "POST /synchro HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
        for (std::size_t fait = 0; fait < taille; fait += 100) {
            brut += "64\r\n" + std::string(100, 'b') + "\r\n";
        }
        brut += "0\r\n\r\n";
        c.ecrireBrut(brut);
        return c.lireReponse();
    };
    // Framing adds 6 bytes per chunk, so this request sends over 1000 bytes after its headers and
    // still passes: the limit applies to the decoded body.
    EXPECT_EQ(envoyerEnMorceaux(1000).statut, 200u);
    const auto r = envoyerEnMorceaux(1100);
    EXPECT_EQ(r.statut, 413u);
    EXPECT_EQ(r.corps, kInconnu);
}

TEST_F(ServeurHttpTest, BodiesThatAreNotUtf8Are413) {
    lancer();
    // In order: a byte UTF-8 never uses, an overlong slash inside JSON, a surrogate, a sequence
    // cut at the end, a code point above U+10FFFF and a lone continuation byte.
    for (const char* corps : {"\xff", "{\"a\":\"\xc0\xaf\"}", "\xed\xa0\x80", "abc\xe2\x82",
                              "\xf4\x90\x80\x80", "\x80"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(corps)));
        const auto r = posterSynchro(port(), corps);
        EXPECT_EQ(r.statut, 413u);
        EXPECT_EQ(r.corps, kInconnu);
        verifierEntetes(r);
    }
    EXPECT_EQ(relais_.nombre(), 0u);
}

TEST_F(ServeurHttpTest, BodyCutShortIs413) {
    lancer();
    ConnexionHttp c(port());
    c.ecrireBrut("POST /synchro HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"a\":");
    // Closes the sending half alone: the server sees the end after 5 of the 100 promised bytes,
    // while the answer can still be read.
    c.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send);
    const auto r = c.lireReponse();
    EXPECT_EQ(r.statut, 413u);
    EXPECT_EQ(r.corps, kInconnu);
    EXPECT_EQ(relais_.nombre(), 0u);
}

TEST_F(ServeurHttpTest, RequestsAreNumberedFromZeroAndAnswersMatchedInAnyOrder) {
    relais_.retenir = true;
    lancer();
    // posterSynchro blocks until its answer comes, so each held request needs its own thread.
    auto premier = std::async(std::launch::async, [&] { return posterSynchro(port(), "\"un\""); });
    // Waiting here before sending the second request is what fixes the numbers: "un" gets 0 and
    // "deux" gets 1.
    relais_.attendreNombre(1);
    auto second = std::async(std::launch::async, [&] { return posterSynchro(port(), "\"deux\""); });
    relais_.attendreNombre(2);
    {
        std::lock_guard l(relais_.m);
        EXPECT_EQ(relais_.recus[0], std::make_pair(std::uint64_t{0}, std::string("\"un\"")));
        EXPECT_EQ(relais_.recus[1], std::make_pair(std::uint64_t{1}, std::string("\"deux\"")));
    }
    // Answered in reverse order, so matching by arrival instead of by number would hand the wrong
    // text to both clients.
    lance_->serveur().repondre(1, "\"reponse deux\"");
    EXPECT_EQ(second.get().corps, "\"reponse deux\"");
    lance_->serveur().repondre(0, "\"reponse un\"");
    EXPECT_EQ(premier.get().corps, "\"reponse un\"");
    // A second answer, or one for a number never issued, is dropped.
    lance_->serveur().repondre(0, "\"encore\"");
    lance_->serveur().repondre(99, "\"jamais\"");
    relais_.retenir = false;
    // Number 2 follows directly: the two dropped answers used up no number and did not disturb the
    // next request.
    EXPECT_EQ(posterSynchro(port(), "{}").corps, R"({"numero":2,"taille":2})");
}

TEST_F(ServeurHttpTest, UnansweredRequestGetsInconnuAfterTheWaitAndALateAnswerIsDropped) {
    relais_.retenir = true;
    OptionsServeur o;
    o.attenteReponse = 300ms;
    lancer(o);
    ConnexionHttp c(port());
    const auto debut = std::chrono::steady_clock::now();
    const auto r = c.envoyer("POST", "/synchro", "{}");
    // 10 ms under the configured 300 ms, as slack for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 290ms);
    EXPECT_EQ(r.statut, 200u);
    EXPECT_EQ(r.corps, kInconnu);
    verifierEntetes(r);
    lance_->serveur().repondre(0, "\"trop tard\"");
    // The same connection keeps working and the late answer went nowhere.
    relais_.retenir = false;
    // A late answer kept by mistake would come out here as "trop tard" in place of the answer to
    // request 1.
    EXPECT_EQ(c.envoyer("POST", "/synchro", "[]").corps, R"({"numero":1,"taille":2})");
}

TEST_F(ServeurHttpTest, KeepAliveCarriesSeveralRequests) {
    lancer();
    ConnexionHttp c(port());
    EXPECT_EQ(c.envoyer("OPTIONS", "/synchro").statut, 200u);
    EXPECT_EQ(c.envoyer("GET", "/").statut, 404u);
    // Still number 0 after two requests on this connection: the OPTIONS and the GET were not
    // relayed, so they took no number.
    EXPECT_EQ(c.envoyer("POST", "/synchro", "1").corps, R"({"numero":0,"taille":1})");
    EXPECT_EQ(c.envoyer("POST", "/synchro", "22").corps, R"({"numero":1,"taille":2})");
}

TEST_F(ServeurHttpTest, AClientThatLeavesDuringTheWaitEndsItsRequestQuietly) {
    relais_.retenir = true;
    lancer();
    {
        ConnexionHttp c(port());
        c.ecrireBrut("POST /synchro HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}");
        // The relay must hold the request before the block ends and the client goes; otherwise the
        // departure could fall before the wait instead of during it.
        relais_.attendreNombre(1);
    }
    lance_->serveur().repondre(0, "\"personne\"");
    relais_.retenir = false;
    // A fresh client is still served after an answer was given to one that had left.
    EXPECT_EQ(posterSynchro(port(), "{}").statut, 200u);
}

TEST_F(ServeurHttpTest, GarbageIsAnswered404AndClosed) {
    lancer();
    ConnexionHttp c(port());
    c.ecrireBrut("\x16\x03\x01 not http at all\r\n\r\n");
    const auto r = c.lireReponse();
    EXPECT_EQ(r.statut, 404u);
    EXPECT_TRUE(r.fermee);
    EXPECT_TRUE(c.fermeeParServeur());
}

TEST_F(ServeurHttpTest, StalledClientsAreDroppedButTheAnswerWaitIsNot) {
    OptionsServeur o;
    // The read deadlines are far shorter than the 5 s answer wait, so the cases below can tell
    // which limit applied.
    o.delaiEnTete = 200ms;
    o.delaiInactivite = 200ms;
    o.fenetreCorps = 200ms;
    o.attenteReponse = 5s;
    relais_.retenir = true;
    lancer(o);
    {
        SCOPED_TRACE("silent connection");
        ConnexionHttp c(port());
        EXPECT_TRUE(c.fermeeParServeur());
    }
    {
        SCOPED_TRACE("body that stops coming");
        ConnexionHttp c(port());
        // Two of ten bytes: the request stays incomplete and is not relayed, so the next case
        // still waits for request 1 in recus and answers number 0.
        c.ecrireBrut("POST /synchro HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n{}");
        EXPECT_TRUE(c.fermeeParServeur());
    }
    {
        SCOPED_TRACE("an answer that takes longer than the read deadlines");
        auto r = std::async(std::launch::async, [&] { return posterSynchro(port(), "{}"); });
        relais_.attendreNombre(1);
        // Three times the read deadlines yet well below attenteReponse: a read timer left running
        // during the wait would cut the connection here.
        std::this_thread::sleep_for(600ms);
        lance_->serveur().repondre(0, "\"patient\"");
        EXPECT_EQ(r.get().corps, "\"patient\"");
    }
}

TEST_F(ServeurHttpTest, ConnectionsBeyondTheCapAreClosedAtOnce) {
    OptionsServeur o;
    o.maxConnexions = 2;
    lancer(o);
    // On the heap so that it can be closed halfway through the test, while b stays open.
    auto a = std::make_unique<ConnexionHttp>(port());
    ConnexionHttp b(port());
    // A full exchange on both proves that the server has counted them before the third connects.
    EXPECT_EQ(a->envoyer("OPTIONS", "/").statut, 200u);
    EXPECT_EQ(b.envoyer("OPTIONS", "/").statut, 200u);
    {
        ConnexionHttp refusee(port());
        EXPECT_TRUE(refusee.fermeeParServeur());
    }
    a.reset();
    // Once one goes, a new one is served; the server notices the close on its
    // next read, so allow it a moment.
    const auto limite = std::chrono::steady_clock::now() + 5s;
    bool servie = false;
    while (!servie && std::chrono::steady_clock::now() < limite) {
        // While the slot is still taken, the refused connection may surface as an exception, which
        // means try again, not fail.
        try {
            ConnexionHttp c(port());
            servie = c.envoyer("OPTIONS", "/").statut == 200u;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_TRUE(servie);
}

TEST(ServeurHttpOuverture, APortInUseFailsWithTheSystemText) {
    ServeurLance premier({.adresse = "127.0.0.1", .port = 0}, [](std::uint64_t, std::string) {});
    boost::asio::io_context ioc;
    ServeurHttp second(ioc, {.adresse = "127.0.0.1", .port = premier.port()},
                       [](std::uint64_t, std::string) {});
    try {
        // The port is taken when ouvrir() runs, not when the object is built, so the error is
        // expected from this call.
        second.ouvrir();
        FAIL() << "the second listener opened";
    } catch (const std::system_error& e) {
        // Compared whole, so a prefix added in front of the system's message would fail.
        EXPECT_EQ(std::string(e.what()), "Address already in use");
        EXPECT_EQ(e.code().value(), EADDRINUSE);
    }
}

}  // namespace
}  // namespace fieldleaf::test
