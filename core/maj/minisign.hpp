#pragma once

// Minisign signatures (https://jedisct1.github.io/minisign/), checked with
// libsodium. Both algorithms minisign writes are accepted: "ED" (Ed25519 over
// the BLAKE2b-512 of the file, the default, streamed from disk) and the
// legacy "Ed" (Ed25519 over the file itself, which has to be read whole). The
// key id of the signature must be the key's, and the trusted comment's global
// signature must hold too: a signature whose comment was changed is refused.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fieldleaf {

inline constexpr std::string_view kCodeSignature = "signature";

struct ClePubliqueMinisign {
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, 32> cle{};
};

struct SignatureMinisign {
    bool prehachee = true;  // "ED"; false for the legacy "Ed"
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, 64> signature{};
    std::string commentaireConfiance;  // after "trusted comment: "
    std::array<std::uint8_t, 64> signatureGlobale{};
};

// The public key given as the Base64 of the two-line key file (as the build
// stores it), the two-line file itself, or its key line alone. Throws
// Erreur "signature" for anything else.
ClePubliqueMinisign lireClePublique(std::string_view texte);

// The four-line .minisig text, or its Base64 (as release documents carry
// it). Throws Erreur "signature" when it does not read.
SignatureMinisign lireSignature(std::string_view texte);

// Throws Erreur "signature" unless `signature` is a valid signature of the
// file at `chemin` by `cle` (key id, file and trusted comment); Erreur
// "fichier" when the file cannot be read.
void verifierSignature(const std::filesystem::path& chemin, const ClePubliqueMinisign& cle,
                       const SignatureMinisign& signature);

// Reads the key and the signature, then verifies; throws as above.
void verifierSignature(const std::filesystem::path& chemin, std::string_view cle,
                       std::string_view signature);

// The key id as minisign prints it: upper-case hexadecimal, no leading zeros.
std::string idEnTexte(const std::array<std::uint8_t, 8>& id);

}  // namespace fieldleaf
