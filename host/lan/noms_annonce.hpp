#pragma once

// How the hub names itself on the network, from the computer's host name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/lan/interfaces.hpp"

namespace fieldleaf {

inline constexpr std::string_view kTypeService = "_fieldleaf._tcp";
inline constexpr std::size_t kInstanceMax = 60;

// ASCII letters and digits kept, everything else "-", outer "-" removed,
// lower case; "fieldleaf-pc" when nothing is left. POSTE_02 gives poste-02.
std::string libelleHote(std::string_view nomHote);

// The announced host: libelleHote + ".local.".
std::string hoteAnnonce(std::string_view nomHote);

// The host name without surrounding white space, cut to at most 60 bytes on
// a character boundary; "Fieldleaf" when empty.
std::string nomInstance(std::string_view nomHote);

// The "nom" property: the host name without surrounding white space, uncut.
std::string nomPropriete(std::string_view nomHote);

// The host name as the system reports it ("" when it cannot be read).
std::string lireNomHote();

struct ServiceAnnonce {
    std::string instance;
    std::string hote;  // "poste-02.local."
    std::uint16_t port = 0;
    std::string id;   // TXT "id", first
    std::string nom;  // TXT "nom", second
    // Interfaces to announce on, with their IPv4 addresses: virtual adapters
    // and loopback already left out.
    std::vector<InterfaceReseau> interfaces;
};

ServiceAnnonce decrireService(std::string_view nomHote, std::string id, std::uint16_t port,
                              const std::vector<InterfaceReseau>& interfaces);

// Whether two lists hold the same (interface index, name, IPv4 address)
// entries, in any order: what the announcement depends on. Flags are left out.
bool memesInterfacesAnnoncees(const std::vector<InterfaceReseau>& a,
                              const std::vector<InterfaceReseau>& b);

}  // namespace fieldleaf
