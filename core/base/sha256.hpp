#pragma once

// SHA-256, the key of every stored file: the one home of it, one-shot and
// streaming. OpenSSL's libcrypto picks the CPU's SHA instructions when there
// are any: 5 to 7 times libsodium's portable code (bench/bench_sha256).
// Thread-safe: each EmpreinteSha256 is used by one thread at a time.

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace fieldleaf {

// SHA-256 as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view octets);

// Hashing of bytes that arrive in pieces (a restore hashes while it reads):
// the same digits as sha256Hex of all the pieces joined. Throws
// std::runtime_error when libcrypto fails (out of memory).
class EmpreinteSha256 {
  public:
    EmpreinteSha256();
    ~EmpreinteSha256();
    EmpreinteSha256(const EmpreinteSha256&) = delete;
    EmpreinteSha256& operator=(const EmpreinteSha256&) = delete;

    void ajouter(std::string_view morceau);
    // Ends the hashing; ajouter() afterwards starts a new one.
    std::string finirHex();

  private:
    struct Contexte;
    std::unique_ptr<Contexte> contexte_;
};

}  // namespace fieldleaf
