/*
 * Derives the announced names from one host name and gathers them, with the interfaces to use,
 * into a ServiceAnnonce. The host label is reduced to ASCII, while the instance name and the
 * property keep the original characters. Comparing two interface lists tells whether an
 * announcement built from the first still fits the second.
 */
#include "host/lan/noms_annonce.hpp"

#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <tuple>

#include "core/model/record.hpp"

namespace fieldleaf {

// Works byte by byte, so a two-byte UTF-8 letter gives two dashes: "Été-1" becomes "--t---1", then
// "t---1" once the ends are trimmed.
std::string libelleHote(std::string_view nomHote) {
    std::string libelle;
    for (char c : nomHote) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        libelle.push_back(alnum ? c : '-');
    }
    const auto debut = libelle.find_first_not_of('-');
    if (debut == std::string::npos) return "fieldleaf-pc";
    const auto fin = libelle.find_last_not_of('-');
    return libelle.substr(debut, fin - debut + 1);
}

std::string hoteAnnonce(std::string_view nomHote) {
    return libelleHote(nomHote) + ".local.";
}

std::string nomInstance(std::string_view nomHote) {
    std::string_view nom = rogner(nomHote);
    if (nom.empty()) return "Fieldleaf";
    if (nom.size() > kInstanceMax) {
        // nom[fin] is the first byte cut off. If a two-byte character fills bytes 59 and 60, byte
        // 60 is a continuation, fin drops to 59 and the whole character goes.
        std::size_t fin = kInstanceMax;
        // Back off continuation bytes so that no character is split.
        while (fin > 0 && (static_cast<unsigned char>(nom[fin]) & 0xC0) == 0x80) --fin;
        nom = nom.substr(0, fin);
    }
    return std::string(nom);
}

std::string nomPropriete(std::string_view nomHote) {
    return std::string(rogner(nomHote));
}

std::string lireNomHote() {
    char tampon[HOST_NAME_MAX + 1] = {};
    // One byte is held back from the zeroed buffer, so the text stays terminated even if the name
    // is truncated.
    if (gethostname(tampon, sizeof tampon - 1) != 0) return {};
    return tampon;
}

ServiceAnnonce decrireService(std::string_view nomHote, std::string id, std::uint16_t port,
                              const std::vector<InterfaceReseau>& interfaces) {
    ServiceAnnonce s;
    s.instance = nomInstance(nomHote);
    s.hote = hoteAnnonce(nomHote);
    s.port = port;
    s.id = std::move(id);
    s.nom = nomPropriete(nomHote);
    for (const auto& i : interfaces) {
        // Loopback is told by its flag here, not by its address, and 169.254 addresses stay,
        // unlike in adressesLocales.
        if ((i.drapeaux & IFF_LOOPBACK) || i.index == 0) continue;
        if (estAdaptateurVirtuel(i.nom)) continue;
        s.interfaces.push_back(i);
    }
    return s;
}

bool memesInterfacesAnnoncees(const std::vector<InterfaceReseau>& a,
                              const std::vector<InterfaceReseau>& b) {
    auto cles = [](const std::vector<InterfaceReseau>& liste) {
        std::vector<std::tuple<unsigned, std::string, std::uint32_t>> c;
        for (const auto& i : liste) c.emplace_back(i.index, i.nom, i.ipv4);
        std::sort(c.begin(), c.end());
        // Sorting and removing repeats turns each list into a set, so neither order nor duplicates
        // make them differ.
        c.erase(std::unique(c.begin(), c.end()), c.end());
        return c;
    };
    return cles(a) == cles(b);
}

}  // namespace fieldleaf
