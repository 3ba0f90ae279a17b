// The hub as the desktop program and the headless mode use it.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "client_http.hpp"
#include "hub_fixture.hpp"
#include "telephone.hpp"

namespace fieldleaf::test {
namespace {

// Shared between the test and the spy: the announcer itself is handed over as a unique_ptr, so the
// test needs its own hold on what was recorded.
struct AnnoncesVues {
    std::mutex m;
    std::vector<ServiceAnnonce> services;
};

// Stands in for the mDNS announcer: it either records the service or, with echouer, throws as if
// no daemon were running.
class AnnonceurEspion : public Annonceur {
  public:
    AnnonceurEspion(std::shared_ptr<AnnoncesVues> vues, bool echouer)
        : vues_(std::move(vues)), echouer_(echouer) {}
    void annoncer(const ServiceAnnonce& s) override {
        if (echouer_) throw std::runtime_error("Daemon not running");
        std::lock_guard l(vues_->m);
        vues_->services.push_back(s);
    }

  private:
    std::shared_ptr<AnnoncesVues> vues_;
    bool echouer_;
};

TEST_F(HubTest, ListensOnceAndAnnouncesTheFirstId) {
    auto vues = std::make_shared<AnnoncesVues>();
    auto o = optionsRapides();
    o.fabriqueAnnonceur = [vues] { return std::make_unique<AnnonceurEspion>(vues, false); };
    lancer(o);
    const auto premier = port();
    // A second call with another id must change nothing: the port stays, and the single
    // announcement still carries appareil, the id of the first call.
    hub->ecouter("un-autre-id");
    EXPECT_EQ(port(), premier);
    ASSERT_EQ(vues->services.size(), 1u);
    EXPECT_EQ(vues->services[0].id, appareil);
    EXPECT_EQ(vues->services[0].port, premier);
    EXPECT_EQ(vues->services[0].nom, nomPropriete(lireNomHote()));
    EXPECT_EQ(requete(port(), "OPTIONS", "/synchro").statut, 200u);
}

TEST_F(HubTest, AFailedAnnouncementIsReportedAndTheHubGoesOn) {
    auto o = optionsRapides();
    // The exception thrown by annoncer must end as one line on stderr, a fixed prefix followed by
    // its text, and must not escape from lancer. The request further down shows that the listener
    // works without an announcement.
    o.fabriqueAnnonceur = [] {
        return std::make_unique<AnnonceurEspion>(std::make_shared<AnnoncesVues>(), true);
    };
    ::testing::internal::CaptureStderr();
    lancer(o);
    const std::string erreurs = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(erreurs.find("annonce mDNS impossible : Daemon not running\n"), std::string::npos)
        << erreurs;
    Telephone tel(port(), code);
    EXPECT_EQ(tel.poster({{"type", "resume"}})["appareil"], appareil);
}

TEST_F(HubTest, APortInUseFailsWithTheSystemTextAndIsNotRetried) {
    lancer();
    // The options are built by a lambda called in place, since they must be complete when the hub
    // is constructed. port() is the first hub's port, already bound, so the second hub's bind has
    // to fail.
    HubLan second(*moteur, travail, [&] {
        auto o = optionsRapides();
        o.adresse = "127.0.0.1";
        o.port = port();
        o.fabriqueAnnonceur = [] { return nullptr; };
        return o;
    }());
    try {
        second.ecouter(appareil);
        FAIL() << "opened a port in use";
    } catch (const std::system_error& e) {
        EXPECT_STREQ(e.what(), "Address already in use");
    }
    EXPECT_NO_THROW(second.ecouter(appareil));  // started once, even if it failed
    // Port 0 shows that the silent second call did not open a listener either.
    EXPECT_EQ(second.port(), 0u);
}

TEST_F(HubTest, StopsCleanlyWithLongPollsHeld) {
    auto o = optionsRapides();
    // Far longer than the 5 s allowed for stopping, so the test passes only if arreter ends the
    // held polls instead of waiting for them to run out.
    o.attenteMax = 20s;
    lancer(o);
    Telephone tel(port(), code);
    // A poll with depuis null returns the current generation at once; the polls below must name
    // that value to be held.
    const auto g = tel.poster({{"type", "attendre"}, {"depuis", nullptr}})["generation"];
    std::vector<std::unique_ptr<ConnexionHttp>> tenues;
    const std::string corps =
        Json({{"type", "attendre"}, {"depuis", g}, {"code", code}, {"version", 2}}).dump();
    for (int i = 0; i < 20; ++i) {
        tenues.push_back(std::make_unique<ConnexionHttp>(port()));
        tenues.back()->ecrireBrut("POST /synchro HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                  std::to_string(corps.size()) + "\r\n\r\n" + corps);
    }
    // Gives the hub time to read all 20 requests, so that they are held when it stops.
    std::this_thread::sleep_for(200ms);
    const auto debut = std::chrono::steady_clock::now();
    hub->arreter();
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 5s);
    for (auto& c : tenues) EXPECT_TRUE(c->fermeeParServeur());
}

// The headless program: prints port and code, serves, stops on SIGTERM.
TEST(SansFenetre, ServesUntilSigterm) {
    DossierTemp dossier;
    const auto sortie = dossier.chemin() / "sortie.txt";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child redirects stdout before execl because the new program inherits the open
        // descriptor. If execl fails, _exit leaves without running the exit handlers or flushing
        // the buffers copied from the test process.
        std::freopen(sortie.c_str(), "w", stdout);
        execl(FIELDLEAF_HUB_EXE, FIELDLEAF_HUB_EXE, "--data", dossier.chemin().c_str(), "--port",
              "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string port, code;
    const auto limite = std::chrono::steady_clock::now() + 20s;
    while ((port.empty() || code.empty()) && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(50ms);
        // The file is reopened and read from its start on each round, because the program may have
        // written only part of its output so far. Words are taken in pairs, so \"port 47150\" sets
        // port to 47150.
        std::ifstream f(sortie);
        std::string mot, valeur;
        while (f >> mot >> valeur) {
            if (mot == "port") port = valeur;
            if (mot == "code") code = valeur;
        }
    }
    ASSERT_FALSE(port.empty());
    EXPECT_EQ(code.size(), 8u);
    Telephone tel(static_cast<std::uint16_t>(std::stoi(port)), code);
    EXPECT_EQ(tel.poster({{"type", "resume"}})["version"], 2);
    kill(pid, SIGTERM);
    int etat = 0;
    ASSERT_EQ(waitpid(pid, &etat, 0), pid);
    // A process killed by the default action of SIGTERM would not count as exited, so this proves
    // that the program handles the signal and returns 0 by itself.
    EXPECT_TRUE(WIFEXITED(etat));
    EXPECT_EQ(WEXITSTATUS(etat), 0);
}

// A brand-new folder served headless starts with the untouched tutorial, in
// the environment's language, and a phone sees it with its files.
TEST(SansFenetre, ANewFolderStartsWithTheTutorialInTheEnvironmentsLanguage) {
    DossierTemp dossier;
    const auto sortie = dossier.chemin() / "sortie.txt";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Changed after fork, so the test process keeps its own environment. LC_ALL and
        // LC_MESSAGES take precedence over LANG and would otherwise let the caller's locale
        // decide.
        unsetenv("FIELDLEAF_SANS_EXEMPLE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANGUAGE", "de_DE:en", 1);
        setenv("LANG", "de_DE.UTF-8", 1);
        std::freopen(sortie.c_str(), "w", stdout);
        execl(FIELDLEAF_HUB_EXE, FIELDLEAF_HUB_EXE, "--data", dossier.chemin().c_str(), "--port",
              "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    // A failed check must not leave the hub running.
    struct Arret {
        // A failing ASSERT returns from the test body, and this destructor then stops and reaps
        // the child. A pid of 0 disarms it.
        pid_t pid;
        ~Arret() {
            if (pid > 0 && kill(pid, SIGTERM) == 0) waitpid(pid, nullptr, 0);
        }
    } arret{pid};
    std::string port, code;
    const auto limite = std::chrono::steady_clock::now() + 20s;
    while ((port.empty() || code.empty()) && std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(50ms);
        std::ifstream f(sortie);
        std::string mot, valeur;
        while (f >> mot >> valeur) {
            if (mot == "port") port = valeur;
            if (mot == "code") code = valeur;
        }
    }
    ASSERT_FALSE(port.empty());
    Telephone tel(static_cast<std::uint16_t>(std::stoi(port)), code);
    const Json resume = tel.poster({{"type", "resume"}});
    // The summary maps each note id to its stamp. Time and counter are zero here, so a later edit
    // with a real time carries a greater stamp and wins.
    EXPECT_EQ(resume["notes"],
              (Json{{"e9e7e000-0000-4000-8000-000000000001", "000000000000000:00000:exemple"}}));
    EXPECT_EQ(resume["fichiers"].size(), 9u);
    const Json demande =
        tel.poster({{"type", "demander"},
                    {"notes", Json::array({"e9e7e000-0000-4000-8000-000000000001"})},
                    {"dossiers", Json::array()}});
    ASSERT_EQ(demande["notes"].size(), 1u);
    EXPECT_EQ(demande["notes"][0]["titre"], "👋 Willkommen");
    EXPECT_EQ(demande["notes"][0]["statut"], "a_traiter");
    // Disarmed before the normal stop: once waitpid has reaped the child, the system may give its
    // pid to another process, which the destructor must not signal.
    arret.pid = 0;
    kill(pid, SIGTERM);
    int etat = 0;
    ASSERT_EQ(waitpid(pid, &etat, 0), pid);
    EXPECT_EQ(WEXITSTATUS(etat), 0);
}

}  // namespace
}  // namespace fieldleaf::test
