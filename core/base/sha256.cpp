/*
 * Computes SHA-256 through libcrypto's EVP interface, in one call or piece by piece, and gives it
 * as lower-case hexadecimal. Both ways share one fetched algorithm, and a libcrypto failure
 * becomes a std::runtime_error.
 */
#include "core/base/sha256.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace fieldleaf {

namespace {

// Fetched once: an implicit fetch on each hash costs a lookup under a lock.
const EVP_MD* algorithme() {
    // Kept for the life of the process and never freed. A failed fetch is kept too, so each later
    // call throws as well.
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (!md) throw std::runtime_error("libcrypto : SHA-256 indisponible");
    return md;
}

std::string enHex(const unsigned char* empreinte, unsigned int taille) {
    static constexpr char kChiffres[] = "0123456789abcdef";
    std::string hex(taille * 2, '\0');
    for (unsigned int i = 0; i < taille; ++i) {
        hex[2 * i] = kChiffres[empreinte[i] >> 4];
        hex[2 * i + 1] = kChiffres[empreinte[i] & 15];
    }
    return hex;
}

void verifier(int resultat) {
    if (resultat != 1) throw std::runtime_error("libcrypto : échec de SHA-256");
}

}  // namespace

std::string sha256Hex(std::string_view octets) {
    unsigned char empreinte[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    verifier(EVP_Digest(octets.data(), octets.size(), empreinte, &taille, algorithme(), nullptr));
    return enHex(empreinte, taille);
}

struct EmpreinteSha256::Contexte {
    struct Liberer {
        void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
    };
    std::unique_ptr<EVP_MD_CTX, Liberer> ctx{EVP_MD_CTX_new()};
    // True between the first piece and finirHex(); it tells ajouter() whether the context must be
    // initialised first.
    bool commence = false;
};

EmpreinteSha256::EmpreinteSha256() : contexte_(std::make_unique<Contexte>()) {
    if (!contexte_->ctx) throw std::runtime_error("libcrypto : mémoire épuisée");
}

EmpreinteSha256::~EmpreinteSha256() = default;

void EmpreinteSha256::ajouter(std::string_view morceau) {
    if (!contexte_->commence) {
        verifier(EVP_DigestInit_ex2(contexte_->ctx.get(), algorithme(), nullptr));
        contexte_->commence = true;
    }
    verifier(EVP_DigestUpdate(contexte_->ctx.get(), morceau.data(), morceau.size()));
}

std::string EmpreinteSha256::finirHex() {
    // Without any piece, an empty one starts the hashing, so the result is the hash of no bytes.
    if (!contexte_->commence) ajouter({});
    unsigned char empreinte[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    // Cleared before finalising, so that even after a failure the next ajouter() starts afresh.
    contexte_->commence = false;
    verifier(EVP_DigestFinal_ex(contexte_->ctx.get(), empreinte, &taille));
    return enHex(empreinte, taille);
}

}  // namespace fieldleaf
