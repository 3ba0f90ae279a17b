/*
 * Turns bytes into padded Base64 and back through libsodium, one shared variant keeping both
 * directions compatible.
 */
#include "core/sync/base64.hpp"

#include <sodium.h>

#include <stdexcept>

namespace fieldleaf {

namespace {
constexpr int kVariante = sodium_base64_VARIANT_ORIGINAL;
}

std::string base64(std::string_view octets) {
    std::string texte(sodium_base64_encoded_len(octets.size(), kVariante), '\0');
    sodium_bin2base64(texte.data(), texte.size(),
                      reinterpret_cast<const unsigned char*>(octets.data()), octets.size(),
                      kVariante);
    texte.pop_back();  // the terminating NUL libsodium writes
    return texte;
}

std::optional<std::string> depuisBase64(std::string_view texte) {
    if (texte.size() % 4 != 0) return std::nullopt;
    // Upper bound, cut to the real length below: "QQ==" reserves 3 bytes and keeps 1.
    std::string octets(texte.size() / 4 * 3, '\0');
    std::size_t longueur = 0;
    const char* fin = nullptr;
    // Given `fin`, libsodium reports success even when it stops at a foreign character, so `fin`
    // must also have reached the end.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(octets.data()), octets.size(),
                          texte.data(), texte.size(), nullptr, &longueur, &fin, kVariante) != 0 ||
        fin != texte.data() + texte.size()) {
        return std::nullopt;
    }
    octets.resize(longueur);
    return octets;
}

}  // namespace fieldleaf
