#pragma once

// Bytes, Base64 and hashed contents (SHA-256 itself: sha256.hpp), used by the core,
// the host and the LAN hub.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/sha256.hpp"  // sha256Hex, kept here for its callers

namespace fieldleaf {

// A run of bytes. std::string because every library the core talks to
// (SQLite, libvips, zlib, Beast) takes one without a copy.
using Octets = std::string;

// RFC 4648 Base64, standard alphabet, with padding.
std::string versBase64(std::string_view octets);

// Strict reading: a character outside the alphabet, missing or extra padding,
// or stray bits after the last byte gives nullopt. What the phones send.
std::optional<Octets> depuisBase64(std::string_view texte);

// What a page gives: an optional data-URL header ("data:image/jpeg;base64,"),
// padding optional. Throws Erreur "base64" when it does not decode.
Octets depuisBase64Page(std::string_view texte);

// Bytes with the SHA-256 they were hashed to. Only hacher() and
// ContenuHacheEnCours make one, so a store that receives it can trust the
// hash without hashing again on the engine thread.
class ContenuHache {
  public:
    const Octets& octets() const noexcept { return octets_; }
    const std::string& hash() const noexcept { return hash_; }
    std::size_t taille() const noexcept { return octets_.size(); }

  private:
    friend ContenuHache hacher(Octets octets);
    friend class ContenuHacheEnCours;
    ContenuHache(Octets octets, std::string hash)
        : octets_(std::move(octets)), hash_(std::move(hash)) {}
    Octets octets_;
    std::string hash_;
};

ContenuHache hacher(Octets octets);

// Bytes that arrive in pieces (a member inflated from an archive), hashed as
// each piece comes while it is still in the cache, instead of a second pass.
class ContenuHacheEnCours {
  public:
    void reserver(std::size_t taille) { octets_.reserve(taille); }
    void ajouter(std::string_view morceau) {
        octets_.append(morceau);
        empreinte_.ajouter(morceau);
    }
    ContenuHache finir() && { return ContenuHache(std::move(octets_), empreinte_.finirHex()); }

  private:
    Octets octets_;
    EmpreinteSha256 empreinte_;
};

}  // namespace fieldleaf
