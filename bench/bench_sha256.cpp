// bench_sha256: SHA-256 of the same bytes in one run through libsodium's
// portable code (what the core used before) and through the core's home of
// it (core/base/sha256.hpp, OpenSSL's libcrypto), one pass and in 1 MiB
// pieces as a restore hashes. Prints the median of the rounds in GiB/s and
// the ratio; never fails on a figure.
//
//   bench_sha256 [--mio 256] [--tours 5]

#include <sodium.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/base/sha256.hpp"

namespace {

using Horloge = std::chrono::steady_clock;

std::string sodiumHex(std::string_view octets) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> e{};
    crypto_hash_sha256(e.data(), reinterpret_cast<const unsigned char*>(octets.data()),
                       octets.size());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), e.data(), e.size());
    return std::string(hex.data(), crypto_hash_sha256_BYTES * 2);
}

// Median seconds of `tours` runs; the digits of the last one in `hex`.
double mediane(int tours, const std::function<std::string()>& f, std::string& hex) {
    std::vector<double> t;
    for (int i = 0; i < tours; ++i) {
        const auto debut = Horloge::now();
        hex = f();
        t.push_back(std::chrono::duration<double>(Horloge::now() - debut).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mio = 256;
    int tours = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--mio") mio = std::stoul(argv[i + 1]);
        if (a == "--tours") tours = std::max(1, std::stoi(argv[i + 1]));
    }
    if (sodium_init() < 0) return 1;
    // Bytes that do not repeat in short runs, like a photo's or an archive's.
    std::string octets(mio << 20, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (char& c : octets) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        c = static_cast<char>(x);
    }
    const double gio = static_cast<double>(octets.size()) / (1ull << 30);

    std::string a, b, c;
    const double tSodium = mediane(
        tours, [&] { return sodiumHex(octets); }, a);
    const double tUnePasse = mediane(
        tours, [&] { return fieldleaf::sha256Hex(octets); }, b);
    const double tMorceaux = mediane(
        tours,
        [&] {
            fieldleaf::EmpreinteSha256 e;
            for (std::size_t i = 0; i < octets.size(); i += 1 << 20)
                e.ajouter(std::string_view(octets).substr(i, 1 << 20));
            return e.finirHex();
        },
        c);
    std::printf("SHA-256 de %zu MiB, médiane de %d tours\n", mio, tours);
    std::printf("  libsodium (avant)            : %.3f s, %.2f GiB/s\n", tSodium, gio / tSodium);
    std::printf("  libcrypto, une passe         : %.3f s, %.2f GiB/s (%.2f× libsodium)\n",
                tUnePasse, gio / tUnePasse, tSodium / tUnePasse);
    std::printf("  libcrypto, morceaux de 1 MiB : %.3f s, %.2f GiB/s (%.2f× libsodium)\n",
                tMorceaux, gio / tMorceaux, tSodium / tMorceaux);
    if (a != b || b != c) {
        std::printf("empreintes différentes : %s %s %s\n", a.c_str(), b.c_str(), c.c_str());
        return 1;
    }
    return 0;
}
