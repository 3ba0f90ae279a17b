// The hub as the instance of every start-up uses it (the headless program
// itself: test_sans_fenetre.cpp).

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "client_http.hpp"
#include "hub_fixture.hpp"
#include "telephone.hpp"

namespace fieldleaf::test {
namespace {

// Follows one hub from start to stop: what it announces when it begins to listen, how it bears a
// failed announcement or a port already taken, and how it ends with requests still open. The
// announcer goes in through a factory in the options, so it has to be set before lancer. Each spy
// writes to a record shared with the test, which can still read it once the spy belongs to the
// hub.
struct AnnoncesVues {
    std::mutex m;
    std::vector<ServiceAnnonce> services;
};

// Either throws or records, as fixed at construction. The throw comes before the list is touched.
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
    // The second call must change nothing: same port, and still a single announcement carrying the
    // first id.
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
    o.fabriqueAnnonceur = [] {
        return std::make_unique<AnnonceurEspion>(std::make_shared<AnnoncesVues>(), true);
    };
    ::testing::internal::CaptureStderr();
    // Starting happens inside the capture because the failed announcement is reported on stderr
    // during it.
    lancer(o);
    const std::string erreurs = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(erreurs.find("annonce mDNS impossible : Daemon not running\n"), std::string::npos)
        << erreurs;
    Telephone tel(port(), code);
    EXPECT_EQ(tel.poster({{"type", "resume"}})["appareil"], appareil);
}

TEST_F(HubTest, APortInUseFailsWithTheSystemTextAndIsNotRetried) {
    lancer();
    // The lambda runs at once to build the options. The first hub still listens on the port it
    // copies, so the second cannot bind it.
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
        // The text is compared whole, so a prefix naming the failed call would break this.
        EXPECT_STREQ(e.what(), "Address already in use");
    }
    EXPECT_NO_THROW(second.ecouter(appareil));  // started once, even if it failed
    EXPECT_EQ(second.port(), 0u);
}

TEST_F(HubTest, StopsCleanlyWithLongPollsHeld) {
    auto o = optionsRapides();
    // Far above the 5 s allowed for the stop below, so a stop that waited for the polls to expire
    // would fail.
    o.attenteMax = 20s;
    lancer(o);
    Telephone tel(port(), code);
    const auto g = tel.poster({{"type", "attendre"}, {"depuis", nullptr}})["generation"];
    std::vector<std::unique_ptr<ConnexionHttp>> tenues;
    const std::string corps =
        Json({{"type", "attendre"}, {"depuis", g}, {"code", code}, {"version", 2}}).dump();
    for (int i = 0; i < 20; ++i) {
        tenues.push_back(std::make_unique<ConnexionHttp>(port()));
        // Written without reading a reply, since a held poll would block this loop.
        tenues.back()->ecrireBrut("POST /synchro HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                  std::to_string(corps.size()) + "\r\n\r\n" + corps);
    }
    std::this_thread::sleep_for(200ms);
    const auto debut = std::chrono::steady_clock::now();
    hub->arreter();
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 5s);
    for (auto& c : tenues) EXPECT_TRUE(c->fermeeParServeur());
}

}  // namespace
}  // namespace fieldleaf::test
