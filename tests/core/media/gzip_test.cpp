/*
 * Checks that gzip compression and decompression undo each other, and that bad or oversized input
 * is refused with the "gzip" code. Inputs are literals or a fixed pseudo-random sequence, so a
 * failure can be repeated exactly. Refusals go through a helper that turns the exception into a
 * string, with "aucune" when nothing was thrown.
 */
#include "core/media/gzip.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fieldleaf::media {
namespace {

// A 32-bit xorshift fills the string with the low byte of each state, giving repeatable bytes that
// barely compress. The seed must not be zero, since zero would stay zero.
std::string octetsVaries(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 2463534242u;
    for (auto& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x & 0xff);
    }
    return s;
}

std::string codeErreur(std::string_view donnees, std::size_t tailleMax = kTailleGzipMax) {
    try {
        decompresserGzip(donnees, tailleMax);
    } catch (const ErreurMedia& e) {
        return e.code();
    }
    return "aucune";
}

TEST(Gzip, AllerRetour) {
    const std::string cas[] = {"", "maquette", std::string(1 << 20, 'a'), octetsVaries(300000),
                               std::string("\0\1\2\0", 4)};
    for (const auto& original : cas) {
        const std::string compresse = compresserGzip(original);
        // Even an empty input costs 10 header bytes and 8 trailer bytes, hence 18.
        ASSERT_GE(compresse.size(), 18u);
        EXPECT_EQ(compresse.substr(0, 2), "\x1f\x8b");
        EXPECT_EQ(decompresserGzip(compresse), original) << "taille " << original.size();
    }
}

TEST(Gzip, MembresConcatenesLusALaSuite) {
    EXPECT_EQ(decompresserGzip(compresserGzip("IFC ") + compresserGzip("ISO-10303-21")),
              "IFC ISO-10303-21");
}

TEST(Gzip, DonneesAbimeesRefusees) {
    const std::string bon = compresserGzip(octetsVaries(5000));
    std::string crc = bon;
    // The last 8 bytes are the CRC-32 then the length, so size - 6 is the third CRC byte. XOR with
    // a non-zero value is sure to change it.
    crc[crc.size() - 6] = char(crc[crc.size() - 6] ^ 0x55);
    std::string milieu = bon;
    milieu[milieu.size() / 2] = char(milieu[milieu.size() / 2] ^ 0xff);

    const struct {
        const char* nom;
        std::string donnees;
    } cas[] = {
        {"vide", ""},
        {"pas du gzip", "ISO-10303-21;\nHEADER;"},
        {"en-tête seul", bon.substr(0, 10)},
        {"tronqué", bon.substr(0, bon.size() - 9)},
        {"somme de contrôle fausse", crc},
        {"octets changés", milieu},
        {"octets après la fin", bon + "xyz"},
    };
    for (const auto& c : cas) EXPECT_EQ(codeErreur(c.donnees), "gzip") << c.nom;
}

TEST(Gzip, LimiteDeTailleContreLesBombes) {
    const std::string zeros(1 << 20, '\0');
    const std::string compresse = compresserGzip(zeros);
    ASSERT_LT(compresse.size(), 2000u);

    EXPECT_EQ(codeErreur(compresse, zeros.size() - 1), "gzip");
    EXPECT_EQ(codeErreur(compresse, 1000), "gzip");
    // The limit is inclusive: 1048576 bytes pass with a limit of 1048576 and fail with 1048575.
    EXPECT_EQ(decompresserGzip(compresse, zeros.size()), zeros);
    // The limit covers all members together.
    EXPECT_EQ(codeErreur(compresse + compresse, zeros.size() + 10), "gzip");
}

}  // namespace
}  // namespace fieldleaf::media
