// Naming rules of the announcement and the local address list: pure
// functions over given host names and interfaces.

#include <gtest/gtest.h>

#include <net/if.h>

#include "host/lan/interfaces.hpp"
#include "host/lan/noms_annonce.hpp"

namespace fieldleaf {
namespace {

// Packs an address with its first octet in the highest byte: ip(10, 0, 0, 5) is 0x0A000005.
constexpr std::uint32_t ip(unsigned a, unsigned b, unsigned c, unsigned d) {
    return (a << 24) | (b << 16) | (c << 8) | d;
}

TEST(NomsAnnonce, FromTheHostName) {
    // The é takes bytes 60 and 61, so a plain cut at 60 bytes would split it. The instance name
    // drops it whole and keeps 59 bytes.
    const std::string long70 =
        std::string(59, 'a') + "\xc3\xa9" + std::string(9, 'b');  // é across byte 60
    struct Cas {
        std::string hote, hoteAnnonce, instance, nom;
    };
    // In the announced host, letters become lower case, each byte other than an ASCII letter or
    // digit becomes a hyphen, and hyphens at the ends go: \"été\" gives \"--t--\", then \"t\". If
    // nothing is left, fieldleaf-pc is used. The instance is the trimmed name within 60 bytes, or
    // Fieldleaf when empty; the property is trimmed but neither cut nor replaced.
    const Cas cas[] = {
        {"POSTE_02", "poste-02.local.", "POSTE_02", "POSTE_02"},
        {"  Bureau de Zoé ", "bureau-de-zo.local.", "Bureau de Zoé", "Bureau de Zoé"},
        {"_-*!", "fieldleaf-pc.local.", "_-*!", "_-*!"},
        {"été", "t.local.", "été", "été"},
        {"", "fieldleaf-pc.local.", "Fieldleaf", ""},
        {"   ", "fieldleaf-pc.local.", "Fieldleaf", ""},
        {"pc.maison.lan", "pc-maison-lan.local.", "pc.maison.lan", "pc.maison.lan"},
        {long70, std::string(59, 'a') + "--" + std::string(9, 'b') + ".local.",
         std::string(59, 'a'), long70},
        {std::string(60, 'x') + "y", std::string(60, 'x') + "y.local.", std::string(60, 'x'),
         std::string(60, 'x') + "y"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.hote);
        EXPECT_EQ(hoteAnnonce(c.hote), c.hoteAnnonce);
        EXPECT_EQ(nomInstance(c.hote), c.instance);
        EXPECT_EQ(nomPropriete(c.hote), c.nom);
        EXPECT_LE(nomInstance(c.hote).size(), 60u);
    }
    EXPECT_EQ(libelleHote("-A-"), "a");
}

TEST(AdressesLocales, KeepReachableIpv4Only) {
    const std::vector<InterfaceReseau> interfaces = {
        {"lo", ip(127, 0, 0, 1), IFF_LOOPBACK | IFF_UP, 1},
        {"Ethernet", ip(10, 0, 0, 5), IFF_UP, 2},
        {"vEthernet (WSL)", ip(172, 28, 0, 1), IFF_UP, 3},
        {"Wi-Fi", ip(192, 168, 1, 20), IFF_UP, 4},
        {"Wi-Fi", ip(169, 254, 3, 4), IFF_UP, 4},
    };
    // Loopback, the virtual adapter and the link-local 169.254 address are dropped, and 192.168
    // comes before 10 although it was listed later.
    EXPECT_EQ(adressesLocales(interfaces), (std::vector<std::string>{"192.168.1.20", "10.0.0.5"}));

    const std::vector<InterfaceReseau> ordre = {
        {"eth1", ip(172, 16, 0, 9), 0, 1},    {"eth0", ip(10, 0, 0, 200), 0, 2},
        {"wlan0", ip(192, 168, 2, 1), 0, 3},  {"wlan1", ip(192, 168, 1, 30), 0, 4},
        {"eth2", ip(10, 0, 0, 30), 0, 5},     {"alias", ip(192, 168, 1, 30), 0, 6},
        {"docker0", ip(172, 17, 0, 1), 0, 7}, {"br-12ab", ip(172, 18, 0, 1), 0, 8},
    };
    EXPECT_EQ(adressesLocales(ordre),
              (std::vector<std::string>{"192.168.1.30", "192.168.2.1", "10.0.0.30", "10.0.0.200",
                                        "172.16.0.9"}));
    EXPECT_TRUE(adressesLocales({}).empty());
}

TEST(AdressesLocales, VirtualAdapterRule) {
    for (const char* nom :
         {"docker0", "br-5f2c", "veth12", "virbr0", "vmnet8", "vboxnet0", "cni0", "flannel.1",
          "podman0", "lxcbr0", "lxdbr0", "vEthernet (WSL)", "VirtualBox Host-Only",
          "VMware Network Adapter VMnet1", "Hyper-V Virtual", "my wsl link", "DOCKER_GWBRIDGE"}) {
        EXPECT_TRUE(estAdaptateurVirtuel(nom)) << nom;
    }
    // Near misses: bridge0 does not match the br- form, and lo is left to the loopback rule rather
    // than the name rule.
    for (const char* nom : {"eth0", "wlan0", "Wi-Fi", "Ethernet 2", "enp3s0", "bridge0", "lo"}) {
        EXPECT_FALSE(estAdaptateurVirtuel(nom)) << nom;
    }
}

// Runs on the machine's real interfaces, so it checks only what holds without a network.
TEST(AdressesLocales, TheRealReaderGivesIpv4WithIndexes) {
    const auto interfaces = lireInterfaces();
    bool boucle = false;
    for (const auto& i : interfaces) {
        EXPECT_FALSE(i.nom.empty());
        if (i.ipv4 == ip(127, 0, 0, 1)) boucle = true;
    }
    EXPECT_TRUE(boucle) << "loopback is always there";
    for (const auto& a : adressesLocales()) EXPECT_NE(a.rfind("127.", 0), 0u) << a;
}

TEST(DescriptionService, LeavesOutLoopbackAndVirtualInterfaces) {
    const std::vector<InterfaceReseau> interfaces = {
        {"lo", ip(127, 0, 0, 1), IFF_LOOPBACK | IFF_UP, 1},
        {"eth0", ip(192, 168, 1, 20), IFF_UP | IFF_MULTICAST, 2},
        {"docker0", ip(172, 17, 0, 1), IFF_UP | IFF_MULTICAST, 3},
    };
    // docker0 has the same flags as eth0, so only its name can exclude it.
    const auto s = decrireService("POSTE_02", "id-1", 47150, interfaces);
    EXPECT_EQ(s.instance, "POSTE_02");
    EXPECT_EQ(s.hote, "poste-02.local.");
    EXPECT_EQ(s.port, 47150);
    EXPECT_EQ(s.id, "id-1");
    EXPECT_EQ(s.nom, "POSTE_02");
    ASSERT_EQ(s.interfaces.size(), 1u);
    EXPECT_EQ(s.interfaces[0].nom, "eth0");
}

}  // namespace
}  // namespace fieldleaf
