/*
 * Makes random ids and checks the spelling of ids and file hashes. The generator and both checks
 * agree on lower-case hex, so what nouvelId returns passes estUuid, while the same value in
 * capitals is refused, not converted.
 */
#include "core/model/identifiants.hpp"

#include <array>
#include <stdexcept>

#include <sodium.h>

namespace fieldleaf {
namespace {

void initialiserSodium() {
    // A function-local static runs once, even when several threads arrive together.
    static const bool pret = sodium_init() >= 0;
    if (!pret) throw std::runtime_error("libsodium indisponible");
}

constexpr std::string_view kHex = "0123456789abcdef";

void ajouterHex(std::string& sortie, unsigned char octet) {
    sortie.push_back(kHex[octet >> 4]);
    sortie.push_back(kHex[octet & 0x0F]);
}

bool estHexMinuscule(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

std::string nouvelId() {
    initialiserSodium();
    std::array<unsigned char, 16> octets{};
    randombytes_buf(octets.data(), octets.size());
    // The low four bits stay random: 0xAB becomes 0x4B, so the third group starts with 4.
    octets[6] = static_cast<unsigned char>((octets[6] & 0x0F) | 0x40);
    // The top two bits become 10: 0xFF turns into 0xBF.
    octets[8] = static_cast<unsigned char>((octets[8] & 0x3F) | 0x80);
    std::string id;
    id.reserve(36);
    for (std::size_t i = 0; i < octets.size(); ++i) {
        // Hyphens before these bytes land at characters 8, 13, 18 and 23, where estUuid expects
        // them.
        if (i == 4 || i == 6 || i == 8 || i == 10) id.push_back('-');
        ajouterHex(id, octets[i]);
    }
    return id;
}

bool estUuid(std::string_view texte) {
    if (texte.size() != 36) return false;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const bool tiret = i == 8 || i == 13 || i == 18 || i == 23;
        if (tiret ? texte[i] != '-' : !estHexMinuscule(texte[i])) return false;
    }
    return true;
}

bool estHash(std::string_view texte) {
    if (texte.size() != 64) return false;
    for (char c : texte) {
        if (!estHexMinuscule(c)) return false;
    }
    return true;
}

}  // namespace fieldleaf
