#include "core/base/octets.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>

#include "core/base/erreur.hpp"

namespace fieldleaf {

namespace {
constexpr int kVariante = sodium_base64_VARIANT_ORIGINAL;

void initialiserSodium() {
    // A function-local static runs once, even when several threads arrive together.
    static const bool pret = sodium_init() >= 0;
    if (!pret) throw std::runtime_error("libsodium indisponible");
}
}  // namespace

std::string versBase64(std::string_view octets) {
    std::string texte(sodium_base64_encoded_len(octets.size(), kVariante), '\0');
    sodium_bin2base64(texte.data(), texte.size(),
                      reinterpret_cast<const unsigned char*>(octets.data()), octets.size(),
                      kVariante);
    texte.pop_back();  // the terminating NUL libsodium writes
    return texte;
}

std::optional<Octets> depuisBase64(std::string_view texte) {
    if (texte.size() % 4 != 0) return std::nullopt;
    Octets octets(texte.size() / 4 * 3, '\0');
    std::size_t longueur = 0;
    const char* fin = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(octets.data()), octets.size(),
                          texte.data(), texte.size(), nullptr, &longueur, &fin, kVariante) != 0 ||
        fin != texte.data() + texte.size()) {
        return std::nullopt;
    }
    octets.resize(longueur);
    return octets;
}

Octets depuisBase64Page(std::string_view texte) {
    if (texte.starts_with("data:")) {
        auto virgule = texte.find(',');
        if (virgule == std::string_view::npos || !texte.substr(0, virgule).ends_with(";base64"))
            throw Erreur(std::string(codes::kBase64), "base64 : en-tête data: invalide");
        texte.remove_prefix(virgule + 1);
    }
    std::optional<Octets> octets;
    if (texte.size() % 4 == 0) {
        octets = depuisBase64(texte);
    } else if (texte.size() % 4 != 1) {
        // Unpadded text, as some encoders give it: complete the last group.
        std::string complete(texte);
        complete.append(4 - texte.size() % 4, '=');
        octets = depuisBase64(complete);
    }
    if (!octets) throw Erreur(std::string(codes::kBase64), "base64 invalide");
    return std::move(*octets);
}

std::string sha256Hex(std::string_view octets) {
    initialiserSodium();
    std::array<unsigned char, crypto_hash_sha256_BYTES> empreinte{};
    crypto_hash_sha256(empreinte.data(), reinterpret_cast<const unsigned char*>(octets.data()),
                       octets.size());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), empreinte.data(), empreinte.size());
    return std::string(hex.data(), crypto_hash_sha256_BYTES * 2);
}

ContenuHache hacher(Octets octets) {
    std::string hash = sha256Hex(octets);
    return ContenuHache(std::move(octets), std::move(hash));
}

}  // namespace fieldleaf
