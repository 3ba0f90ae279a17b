/*
 * Turns the system's interface list into the IPv4 texts offered to phones. The system is read in
 * one place and copied into plain values; filtering, ordering and formatting then work on that
 * list alone. Addresses stay host-order integers until the last step, so that network tests and
 * sorting are plain arithmetic.
 */
#include "host/lan/interfaces.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>

namespace fieldleaf {

// Only ASCII capitals are lowered before matching, so entries in both tables must be written in
// lower case.
bool estAdaptateurVirtuel(std::string_view nom) {
    std::string bas(nom);
    for (auto& c : bas) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    static constexpr std::array<std::string_view, 11> debuts = {
        "docker", "br-",     "veth",   "virbr", "vmnet", "vboxnet",
        "cni",    "flannel", "podman", "lxc",   "lxd"};
    // These may stand anywhere in the name: "vEthernet (WSL)" matches, while a prefix such as
    // "br-" counts only at the start.
    static constexpr std::array<std::string_view, 5> contenus = {"vethernet", "virtualbox",
                                                                 "vmware", "hyper-v", "wsl"};
    const std::string_view v(bas);
    return std::any_of(debuts.begin(), debuts.end(),
                       [&](std::string_view d) { return v.starts_with(d); }) ||
           std::any_of(contenus.begin(), contenus.end(),
                       [&](std::string_view c) { return v.find(c) != std::string_view::npos; });
}

std::string texteIpv4(std::uint32_t ipv4) {
    return std::to_string(ipv4 >> 24) + '.' + std::to_string((ipv4 >> 16) & 0xFF) + '.' +
           std::to_string((ipv4 >> 8) & 0xFF) + '.' + std::to_string(ipv4 & 0xFF);
}

std::vector<std::string> adressesLocales(const std::vector<InterfaceReseau>& interfaces) {
    std::vector<std::uint32_t> gardees;
    for (const auto& i : interfaces) {
        if ((i.ipv4 >> 24) == 127 || (i.ipv4 >> 16) == 0xA9FE) continue;  // 127/8, 169.254/16
        if (estAdaptateurVirtuel(i.nom)) continue;
        gardees.push_back(i.ipv4);
    }
    std::sort(gardees.begin(), gardees.end(), [](std::uint32_t a, std::uint32_t b) {
        const bool a192 = (a >> 24) == 192, b192 = (b >> 24) == 192;
        if (a192 != b192) return a192;
        return a < b;
    });
    // unique drops only neighbouring equals, so it depends on the sort above.
    gardees.erase(std::unique(gardees.begin(), gardees.end()), gardees.end());
    std::vector<std::string> textes;
    for (auto a : gardees) textes.push_back(texteIpv4(a));
    return textes;
}

std::vector<InterfaceReseau> lireInterfaces() {
    std::vector<InterfaceReseau> liste;
    ifaddrs* tete = nullptr;
    if (getifaddrs(&tete) != 0) return liste;
    for (ifaddrs* i = tete; i; i = i->ifa_next) {
        // An interface may have no address at all, and the family must be known before the cast
        // below.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_name) continue;
        const auto* sin = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        liste.push_back(
            {i->ifa_name, ntohl(sin->sin_addr.s_addr), i->ifa_flags, if_nametoindex(i->ifa_name)});
    }
    // The names were copied into strings, so nothing in the list points into the freed memory.
    freeifaddrs(tete);
    return liste;
}

std::vector<std::string> adressesLocales() {
    return adressesLocales(lireInterfaces());
}

}  // namespace fieldleaf
