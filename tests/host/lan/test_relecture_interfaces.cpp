// The hub reads the interfaces again and tells the announcer when the set it
// announces on changes: a network joined after start, a new DHCP address.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include <net/if.h>

#include "client_http.hpp"
#include "hub_fixture.hpp"
#include "telephone.hpp"

namespace fieldleaf::test {
namespace {

// Checks that a hub which reads the interfaces again passes a changed announced set to its
// announcer, and stays quiet when a change leaves that set alone. The hub gets two hooks: a reader
// that returns the list held in a shared Reseau, and a factory for a fake announcer that records
// its calls in the same Reseau. A test changes the list, waits for further reads, then inspects
// the recorded announcements and updates. The hub may still be reading at that point, so both
// sides take the one mutex.
constexpr auto kAttente = 20s;  // a bound for a broken hub, never a measure

// What the hub reads and what it told the announcer, seen from the test.
struct Reseau {
    std::mutex m;
    std::condition_variable cv;
    std::vector<InterfaceReseau> interfaces;
    int lectures = 0;
    std::vector<ServiceAnnonce> annonces, misesAJour;
    bool refuserMiseAJour = false;

    std::vector<InterfaceReseau> lire() {
        std::lock_guard l(m);
        ++lectures;
        cv.notify_all();
        return interfaces;
    }
    void changer(std::vector<InterfaceReseau> nouvelles) {
        std::lock_guard l(m);
        interfaces = std::move(nouvelles);
    }
    // Returns once two more reads happened: the first of them saw the last
    // change and the hub has finished handling it before reading again.
    bool attendreDeuxLectures() {
        std::unique_lock l(m);
        // The target counts from now, under the lock. With 7 reads done it waits for 9, so a read
        // that slipped in since the last change cannot shorten the wait.
        const int cible = lectures + 2;
        return cv.wait_for(l, kAttente, [&] { return lectures >= cible; });
    }
};

class AnnonceurFaux : public Annonceur {
  public:
    explicit AnnonceurFaux(std::shared_ptr<Reseau> r) : reseau_(std::move(r)) {}
    void annoncer(const ServiceAnnonce& s) override {
        std::lock_guard l(reseau_->m);
        reseau_->annonces.push_back(s);
    }
    void mettreAJour(const ServiceAnnonce& s) override {
        std::lock_guard l(reseau_->m);
        // Recorded before the throw below, so a refused update still counts in misesAJour.
        reseau_->misesAJour.push_back(s);
        if (reseau_->refuserMiseAJour) throw std::runtime_error("Bad state");
    }

  private:
    // Shared because the hub owns the announcer while the test reads the record, even after the
    // hub has stopped.
    std::shared_ptr<Reseau> reseau_;
};

constexpr unsigned kActive = IFF_UP | IFF_MULTICAST;
// Addresses keep the first octet in the top byte: 0x7F000001 is 127.0.0.1.
const InterfaceReseau kLo{"lo", 0x7F000001, IFF_UP | IFF_LOOPBACK, 1};
const InterfaceReseau kEth{"eth0", 0xC0A80114, kActive, 2};      // 192.168.1.20
// Same name and last field as kEth, so the address is the one difference the hub can see.
const InterfaceReseau kEthDhcp{"eth0", 0xC0A80121, kActive, 2};  // 192.168.1.33
const InterfaceReseau kWifi{"wlp3s0", 0x0A000005, kActive, 3};   // 10.0.0.5
// Up and multicast like the real networks, so its flags cannot be what keeps it out of the
// announced set.
const InterfaceReseau kDocker{"docker0", 0xAC110001, kActive, 4};

struct Cas {
    const char* nom;
    std::vector<InterfaceReseau> avant, apres;
    bool miseAJour;
    // Compared only when miseAJour is true; the cases that expect no update leave it empty.
    std::vector<std::string> annoncees;  // names after the update
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const Cas& c, std::ostream* os) {
    *os << c.nom;
}

std::vector<std::string> noms(const std::vector<InterfaceReseau>& liste) {
    std::vector<std::string> n;
    // Keeps the order of the list, so comparing the result also checks the order in which
    // interfaces are announced.
    for (const auto& i : liste) n.push_back(i.nom + "/" + texteIpv4(i.ipv4));
    return n;
}

class ReseauTest : public HubTest {
  protected:
    // The hub's callbacks hold copies of this pointer. This member is destroyed before the HubTest
    // part of the fixture, and the copies keep the record alive until then.
    std::shared_ptr<Reseau> reseau = std::make_shared<Reseau>();

    void lancerSur(std::vector<InterfaceReseau> interfaces) {
        // Must come before lancer, or the read made at start would see an empty list.
        reseau->changer(std::move(interfaces));
        auto o = optionsRapides();
        o.relectureInterfaces = 1ms;
        o.lecteurInterfaces = [r = reseau] { return r->lire(); };
        o.fabriqueAnnonceur = [r = reseau] { return std::make_unique<AnnonceurFaux>(r); };
        lancer(o);
    }
};

class RelectureTest : public ReseauTest, public ::testing::WithParamInterface<Cas> {};

TEST_P(RelectureTest, UpdatesOnlyWhenTheAnnouncedSetChanges) {
    const Cas& c = GetParam();
    lancerSur(c.avant);
    // Lets the hub read and announce the starting set first; changing the list earlier could make
    // the new set the first one announced.
    ASSERT_TRUE(reseau->attendreDeuxLectures());
    reseau->changer(c.apres);
    ASSERT_TRUE(reseau->attendreDeuxLectures());
    // By now the change has been handled, so these extra reads give a hub that repeats its update
    // the time to do so and fail the count below.
    ASSERT_TRUE(reseau->attendreDeuxLectures());  // and once only

    std::lock_guard l(reseau->m);
    // Still one after the change: a new set has to go through mettreAJour, not through a second
    // announcement.
    ASSERT_EQ(reseau->annonces.size(), 1u);
    if (!c.miseAJour) {
        EXPECT_EQ(reseau->misesAJour.size(), 0u);
        return;
    }
    ASSERT_EQ(reseau->misesAJour.size(), 1u);
    const auto& s = reseau->misesAJour[0];
    EXPECT_EQ(noms(s.interfaces), c.annoncees);
    // Only the interfaces move: names, id and port stay those announced.
    const auto& premiere = reseau->annonces[0];
    EXPECT_EQ(s.id, appareil);
    EXPECT_EQ(s.port, port());
    EXPECT_EQ(s.instance, premiere.instance);
    EXPECT_EQ(s.hote, premiere.hote);
    EXPECT_EQ(s.nom, premiere.nom);
}

// The silent cases pin down what does not count as a change. In SameSetOtherOrderAndFlags the list
// is reordered and eth0 loses IFF_MULTICAST, yet no update is expected. The case name becomes part
// of the test name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Interfaces, RelectureTest,
    ::testing::Values(
        Cas{"WifiJoined",
            {kLo, kEth},
            {kLo, kEth, kWifi},
            true,
            {"eth0/192.168.1.20", "wlp3s0/10.0.0.5"}},
        Cas{"FirstNetworkAfterStart", {kLo}, {kLo, kWifi}, true, {"wlp3s0/10.0.0.5"}},
        Cas{"NewDhcpAddress", {kLo, kEth}, {kLo, kEthDhcp}, true, {"eth0/192.168.1.33"}},
        Cas{"WifiLeft", {kLo, kEth, kWifi}, {kLo, kEth}, true, {"eth0/192.168.1.20"}},
        Cas{"EveryNetworkLeft", {kLo, kWifi}, {kLo}, true, {}},
        Cas{"Unchanged", {kLo, kEth, kWifi}, {kLo, kEth, kWifi}, false, {}},
        Cas{"SameSetOtherOrderAndFlags",
            {kLo, kEth, kWifi},
            {kWifi, InterfaceReseau{"eth0", 0xC0A80114, IFF_UP, 2}, kLo},
            false,
            {}},
        Cas{"VirtualAdapterAppears", {kLo, kEth}, {kLo, kEth, kDocker}, false, {}},
        Cas{"LoopbackAddressAdded",
            {kLo, kEth},
            {kLo, InterfaceReseau{"lo", 0x7F000002, IFF_UP | IFF_LOOPBACK, 1}, kEth},
            false,
            {}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(ReseauTest, AFailedUpdateIsReportedAndTheNextChangeIsStillFollowed) {
    ::testing::internal::CaptureStderr();
    lancerSur({kLo, kEth});
    {
        // The block ends before changer is called, because changer locks the same mutex and
        // std::mutex cannot be locked twice by one thread.
        std::lock_guard l(reseau->m);
        reseau->refuserMiseAJour = true;
    }
    reseau->changer({kLo, kEth, kWifi});
    ASSERT_TRUE(reseau->attendreDeuxLectures());
    // Updates are still refused here, so this second one throws too; what counts is that the hub
    // tried it.
    reseau->changer({kLo, kWifi});
    ASSERT_TRUE(reseau->attendreDeuxLectures());
    Telephone tel(port(), code);
    // A phone still gets its answer after the failures, so the exception did not take the hub
    // down.
    EXPECT_EQ(tel.poster({{"type", "resume"}})["appareil"], appareil);
    // Stopped before the capture is read, so that nothing more is written to stderr afterwards.
    hub->arreter();
    const std::string erreurs = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(erreurs.find("annonce mDNS impossible : Bad state\n"), std::string::npos) << erreurs;
    std::lock_guard l(reseau->m);
    ASSERT_EQ(reseau->misesAJour.size(), 2u);
    EXPECT_EQ(noms(reseau->misesAJour[1].interfaces), std::vector<std::string>{"wlp3s0/10.0.0.5"});
}

TEST_F(ReseauTest, NoPeriodNoRereading) {
    reseau->changer({kLo, kEth});
    // Sets the options by hand because lancerSur would put the period at 1ms.
    auto o = optionsRapides();
    o.relectureInterfaces = 0ms;
    o.lecteurInterfaces = [r = reseau] { return r->lire(); };
    o.fabriqueAnnonceur = [r = reseau] { return std::make_unique<AnnonceurFaux>(r); };
    lancer(o);
    // An answered request shows that the hub is up and serving before it is stopped and the reads
    // are counted.
    EXPECT_EQ(requete(port(), "OPTIONS", "/synchro").statut, 200u);
    hub->arreter();
    std::lock_guard l(reseau->m);
    // The single read is the one made at start; a period of zero turns the later ones off.
    EXPECT_EQ(reseau->lectures, 1);
}

// Responders that cannot edit their records announce again.
TEST(Annonceur, UpdatingAnnouncesAgainByDefault) {
    // Overrides annoncer alone, so the mettreAJour called below is the one inherited from
    // Annonceur.
    struct Simple : Annonceur {
        std::vector<ServiceAnnonce> vus;
        void annoncer(const ServiceAnnonce& s) override { vus.push_back(s); }
    } a;
    ServiceAnnonce s;
    s.interfaces = {kWifi};
    a.mettreAJour(s);
    ASSERT_EQ(a.vus.size(), 1u);
    EXPECT_EQ(noms(a.vus[0].interfaces), std::vector<std::string>{"wlp3s0/10.0.0.5"});
}

}  // namespace
}  // namespace fieldleaf::test
