#pragma once

// The computer's IPv4 interfaces, read once into plain values so that the
// rules over them (local addresses, where to announce) are pure functions.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fieldleaf {

struct InterfaceReseau {
    std::string nom;
    std::uint32_t ipv4 = 0;  // host order: 192.168.1.20 is 0xC0A80114
    unsigned drapeaux = 0;   // IFF_UP, IFF_LOOPBACK, IFF_MULTICAST...
    unsigned index = 0;      // the system's interface index (0: unknown)
};

// Docker, WSL, VirtualBox, VMware and the like: their addresses cannot be
// reached from a phone, so they are neither offered nor announced on.
bool estAdaptateurVirtuel(std::string_view nom);

// "192.168.1.20"
std::string texteIpv4(std::uint32_t ipv4);

// The addresses under which phones can reach this PC: IPv4, no loopback or
// link-local, no virtual adapter; 192.x first, then by numeric value, once each.
std::vector<std::string> adressesLocales(const std::vector<InterfaceReseau>& interfaces);

// Every IPv4 address of every interface; empty when they cannot be read.
std::vector<InterfaceReseau> lireInterfaces();

// adressesLocales(lireInterfaces()): the `adresses_locales` command.
std::vector<std::string> adressesLocales();

}  // namespace fieldleaf
