// Strangers on the LAN against the hub, over real sockets from other loopback
// addresses (127.0.0.2…), while a paired phone on 127.0.0.1 keeps being
// answered: trickled bodies, one address's share of the body budget, its
// connections, slow headers, wrong codes, and proven addresses going first.
// Windows and delays are short here; the behaviour is that of the defaults.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/write.hpp>

#include "client_http.hpp"
#include "hub_fixture.hpp"

namespace fieldleaf::test {
namespace {

constexpr std::size_t kMo = 1024 * 1024;
const std::string kCode = R"({"erreur":"code"})";

// A summary request of exactly `taille` bytes, padded by a field nobody reads.
std::string resumeDe(const std::string& code, std::size_t taille = 0) {
    const std::string debut = R"({"type":"resume","bourrage":")";
    const std::string fin = R"(","code":")" + code + R"(","version":2})";
    const auto bourrage =
        taille > debut.size() + fin.size() ? taille - debut.size() - fin.size() : 0;
    return debut + std::string(bourrage, 'x') + fin;
}

std::string enTeteSynchro(std::size_t longueur) {
    return "POST /synchro HTTP/1.1\r\nHost: pc\r\nContent-Type: application/json\r\n"
           "Content-Length: " +
           std::to_string(longueur) + "\r\n\r\n";
}

// A stranger that declares a body, sends its first `debut` bytes, then one
// byte every 100 ms until the hub cuts it (or the test ends).
class Goutte {
  public:
    Goutte(std::uint16_t port, const std::string& source, std::size_t longueur,
           std::size_t debut = 0)
        : connexion_(port, source) {
        connexion_.ecrireBrut(enTeteSynchro(longueur) + std::string(debut, ' '));
        fil_ = std::thread([this] {
            while (!fin_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                boost::system::error_code ec;
                boost::asio::write(connexion_.socket(), boost::asio::buffer(" ", 1), ec);
                if (ec) return;
            }
        });
    }
    ~Goutte() {
        fin_ = true;
        fil_.join();
    }
    // Blocks until the hub closes the connection.
    bool fermeeParHub() { return connexion_.fermeeParServeur(); }
    void arreter() { fin_ = true; }

  private:
    ConnexionHttp connexion_;
    std::atomic<bool> fin_{false};
    std::thread fil_;
};

class EtrangersTest : public HubTest {
  protected:
    // A phone's summary, from 127.0.0.1: answered with the protocol's version.
    bool telephoneRepond(std::size_t taille = 0) {
        const auto r = posterSynchro(port(), resumeDe(code, taille));
        return r.statut == 200u && Json::parse(r.corps).value("version", 0) == 2;
    }
};

// Tricklers from three addresses take all the room strangers may have; the
// phone's summaries pass meanwhile, its large body waits only until the
// first window ends, and every trickler is cut.
TEST_F(EtrangersTest, TricklesAreCutWithinAWindowAndThePhoneIsAnswered) {
    OptionsHub o = optionsRapides();
    o.budgetCorps = 4 * kMo;
    o.fenetreCorps = 300ms;
    o.attenteBudget = 10s;
    lancer(o);
    ASSERT_TRUE(telephoneRepond());  // proves the code
    std::vector<std::unique_ptr<Goutte>> gouttes;
    for (const char* source : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
        gouttes.push_back(std::make_unique<Goutte>(port(), source, kMo + kMo / 5));
    std::this_thread::sleep_for(50ms);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(telephoneRepond()) << "summary " << i;
    EXPECT_TRUE(telephoneRepond(2 * kMo)) << "a body that must wait for a share";
    for (auto& g : gouttes) EXPECT_TRUE(g->fermeeParHub());
}

// One address opens three large bodies and holds them: it gets half of the
// budget at most, so the phone's large body is read at once beside them.
TEST_F(EtrangersTest, OneAddressHoldsAtMostHalfTheBudget) {
    OptionsHub o = optionsRapides();
    o.budgetCorps = 4 * kMo;
    o.fenetreCorps = 5s;  // the holders keep their windows during the test
    lancer(o);
    ASSERT_TRUE(telephoneRepond());
    std::vector<std::unique_ptr<Goutte>> gouttes;
    for (int i = 0; i < 3; ++i)
        gouttes.push_back(std::make_unique<Goutte>(port(), "127.0.0.2", kMo + kMo / 5, 70'000));
    std::this_thread::sleep_for(100ms);
    auto grand = std::async(std::launch::async, [&] { return telephoneRepond(2 * kMo - 1000); });
    ASSERT_EQ(grand.wait_for(2s), std::future_status::ready) << "waited behind one address";
    EXPECT_TRUE(grand.get());
    for (auto& g : gouttes) g->arreter();
}

TEST_F(EtrangersTest, AnAddressBeyondSixteenConnectionsIsClosedAtOnce) {
    lancer();
    std::vector<std::unique_ptr<ConnexionHttp>> ouvertes;
    for (int i = 0; i < 16; ++i) {
        ouvertes.push_back(std::make_unique<ConnexionHttp>(port(), "127.0.0.2"));
        ASSERT_EQ(ouvertes.back()->envoyer("OPTIONS", "/").statut, 200u) << i;
    }
    {
        ConnexionHttp dixSeptieme(port(), "127.0.0.2");
        EXPECT_TRUE(dixSeptieme.fermeeParServeur());
    }
    EXPECT_TRUE(telephoneRepond()) << "another address is not counted";
    ConnexionHttp autre(port(), "127.0.0.3");
    EXPECT_EQ(autre.envoyer("OPTIONS", "/").statut, 200u);
    // Once one goes, the address may open another; the hub notices the close
    // on its next read, so allow it a moment.
    ouvertes.front().reset();
    const auto limite = std::chrono::steady_clock::now() + 3s;
    bool servie = false;
    while (!servie && std::chrono::steady_clock::now() < limite) {
        try {
            ConnexionHttp c(port(), "127.0.0.2");
            servie = c.envoyer("OPTIONS", "/").statut == 200u;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_TRUE(servie);
}

// The header has a few seconds from the connection (or from the first byte
// of a later request); an idle kept-alive connection has longer.
TEST_F(EtrangersTest, AHeaderMustBeCompleteWithinItsDelay) {
    OptionsHub o = optionsRapides();
    o.delaiEnTete = 300ms;
    lancer(o);
    struct Cas {
        const char* quoi;
        std::string debut;  // sent at once
        bool goutte;        // then a byte every 100 ms
    };
    for (const Cas& c : {Cas{"nothing", "", false},
                         Cas{"a header dribbled", "POST /synchro HTTP/1.1\r\nX", true}}) {
        SCOPED_TRACE(c.quoi);
        ConnexionHttp lent(port(), "127.0.0.2");
        std::atomic<bool> fin{!c.goutte};
        if (!c.debut.empty()) lent.ecrireBrut(c.debut);
        std::thread goutte([&] {
            for (int i = 0; i < 30 && !fin; ++i) {
                std::this_thread::sleep_for(100ms);
                boost::system::error_code ec;
                boost::asio::write(lent.socket(), boost::asio::buffer("a", 1), ec);
                if (ec) break;
            }
        });
        EXPECT_TRUE(lent.fermeeParServeur());
        fin = true;
        goutte.join();
    }
    // A phone's kept-alive connection idle longer than the header's delay.
    ConnexionHttp telephone(port());
    EXPECT_EQ(telephone.envoyer("POST", "/synchro", resumeDe(code)).statut, 200u);
    std::this_thread::sleep_for(600ms);
    const auto r = telephone.envoyer("POST", "/synchro", resumeDe(code));
    EXPECT_EQ(Json::parse(r.corps).value("version", 0), 2);
}

// After five wrong codes an address is answered a wrong code unread (a body
// that is not even JSON gets it), at its back-off's end; a right code then
// works and clears the count. Another address is never slowed by it.
TEST_F(EtrangersTest, WrongCodesBackOffAndTheRightCodeStillWorks) {
    OptionsHub o = optionsRapides();
    o.admission.premierRetard = 800ms;
    o.admission.retardMax = 800ms;
    lancer(o);
    const std::string etranger = "127.0.0.2";
    const auto poster = [&](const std::string& corps) {
        return posterSynchro(port(), corps, etranger).corps;
    };
    const std::string faux = resumeDe("AAAAAAAA");
    const std::string illisible = "pas du JSON";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(poster(faux), kCode) << i;
    // Both sent during the back-off, answered at its end.
    auto illisibleLent = std::async(std::launch::async, [&] { return poster(illisible); });
    auto justeLent = std::async(std::launch::async, [&] { return poster(resumeDe(code)); });
    EXPECT_TRUE(telephoneRepond()) << "the phone's address is not slowed";
    EXPECT_EQ(illisibleLent.wait_for(300ms), std::future_status::timeout) << "answered at once";
    EXPECT_EQ(illisibleLent.get(), kCode) << "slowed: not read";
    EXPECT_EQ(justeLent.get(), kCode) << "slowed: not even a right code is read";

    std::this_thread::sleep_for(900ms);
    EXPECT_EQ(Json::parse(poster(resumeDe(code))).value("version", 0), 2) << "after the back-off";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(poster(faux), kCode) << i;
    EXPECT_EQ(poster(illisible), R"({"erreur":"inconnu"})") << "the count started again";
}

// Bodies waiting for room: the phone, which proved the code, goes before a
// stranger that asked first.
TEST_F(EtrangersTest, AProvenAddressIsServedFirst) {
    OptionsHub o = optionsRapides();
    o.budgetCorps = 4 * kMo;
    o.fenetreCorps = 5s;  // nobody is cut during the test
    o.attenteBudget = 10s;
    lancer(o);
    ASSERT_TRUE(telephoneRepond());
    // Two strangers hold 2 MiB and 1.4 MiB, their bodies begun.
    const std::string faux = resumeDe("AAAAAAAA", 2 * kMo);
    ConnexionHttp premier(port(), "127.0.0.2");
    premier.ecrireBrut(enTeteSynchro(faux.size()) + faux.substr(0, 1000));
    ConnexionHttp second(port(), "127.0.0.3");
    second.ecrireBrut(enTeteSynchro(kMo + 2 * kMo / 5) + std::string(70'000, ' '));
    std::this_thread::sleep_for(100ms);
    // A third stranger asks for 2 MiB, then the phone: both wait.
    auto tiers = std::async(std::launch::async, [&] {
        ConnexionHttp c(port(), "127.0.0.4");
        c.ecrireBrut(enTeteSynchro(faux.size()) + faux);
        return c.lireReponse().corps;
    });
    std::this_thread::sleep_for(100ms);
    const std::string corpsTelephone = resumeDe(code, 2 * kMo);
    ConnexionHttp telephone(port());
    telephone.ecrireBrut(enTeteSynchro(corpsTelephone.size()));
    std::this_thread::sleep_for(100ms);

    // The first gives its share back: the phone takes it, so the third, which
    // would fit beside the second alone, still waits.
    premier.ecrireBrut(faux.substr(1000));
    EXPECT_EQ(premier.lireReponse().corps, kCode);
    EXPECT_EQ(tiers.wait_for(300ms), std::future_status::timeout) << "the stranger went first";
    telephone.ecrireBrut(corpsTelephone);
    EXPECT_EQ(Json::parse(telephone.lireReponse().corps).value("version", 0), 2);
    ASSERT_EQ(tiers.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(tiers.get(), kCode);
}

}  // namespace
}  // namespace fieldleaf::test
