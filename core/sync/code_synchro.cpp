/*
 * Draws a pairing code, keeps it in the settings for reuse, and compares received codes with it.
 */
#include "core/sync/code_synchro.hpp"

#include <sodium.h>

#include <stdexcept>

#include "core/repository/depot.hpp"

namespace fieldleaf {

std::string nouveauCodeSynchro() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium indisponible");
    std::string code;
    code.reserve(kLongueurCode);
    for (std::size_t i = 0; i < kLongueurCode; ++i) {
        // Uniform draws over 32 characters: eight give 32^8 = 2^40 equally likely codes.
        code.push_back(kAlphabetCode[randombytes_uniform(kAlphabetCode.size())]);
    }
    return code;
}

std::string codeSynchro(Depot& depot) {
    const Json actuel = depot.lireReglage(kCleCodeSynchro, "");
    // An empty or non-string setting counts as absent and is overwritten below.
    if (actuel.is_string() && !actuel.get_ref<const std::string&>().empty()) {
        return actuel.get<std::string>();
    }
    std::string code = nouveauCodeSynchro();
    depot.ecrireReglage(kCleCodeSynchro, code);
    return code;
}

bool codeEgal(std::string_view recu, std::string_view attendu) {
    // sodium_memcmp reads the same count from both sides; without the empty test, two empty codes
    // would match.
    if (recu.size() != attendu.size() || attendu.empty()) return false;
    return sodium_memcmp(recu.data(), attendu.data(), attendu.size()) == 0;
}

}  // namespace fieldleaf
