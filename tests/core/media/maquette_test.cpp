/*
 * Checks how IFC model files are recognised, compressed and unpacked. The header test works on
 * strings in memory, while the fixture writes real files and turns a thrown Erreur into its code,
 * so that refusals can be compared as text. Generated content from ifc goes through
 * compresserMaquette and back through both decompression functions. The last test damages
 * compressed data and checks the error as well as the bytes delivered before it.
 */
#include "core/media/maquette.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/media/gzip.hpp"
#include "tests/support/dossier_temporaire.hpp"

namespace fieldleaf::media {
namespace {

using test::DossierTemporaire;

TEST(EnTeteIfc, OnlyTheStepMarkerWithinTheFirst64BytesIsAccepted) {
    struct Cas {
        std::string debut;
        bool accepte;
        const char* pourquoi;
    };
    // The marker with its semicolon is 13 bytes long, so 51 spaces put the semicolon at byte 64,
    // the last one accepted, and 52 put it at byte 65. The bytes C0 A0 would decode to a space,
    // but UTF-8 forbids that longer spelling.
    const Cas cas[] = {
        {"ISO-10303-21;\nHEADER;", true, "plain"},
        {"\xEF\xBB\xBFISO-10303-21;", true, "byte-order mark"},
        {"\xEF\xBB\xBF\r\n\r\n  ISO-10303-21;", true, "mark then blank lines"},
        {"\t ISO-10303-21 \t ;", true, "white space around the marker"},
        {"\xC2\xA0ISO-10303-21;", true, "no-break space (Unicode white space)"},
        {std::string(51, ' ') + "ISO-10303-21;", true, "semicolon is the 64th byte"},
        {std::string(52, ' ') + "ISO-10303-21;", false, "semicolon is the 65th byte"},
        {std::string(63, ' ') + "ISO-10303-21;", false, "63 bytes of space then the marker"},
        {"", false, "empty"},
        {"iso-10303-21;", false, "lower case"},
        {"ISO-10303-21", false, "no semicolon"},
        {"ISO-10303-21 HEADER;", false, "something before the semicolon"},
        {"ISO-10303-22;", false, "another part of the standard"},
        {"PK\x03\x04ISO-10303-21;", false, "ZIP (.ifczip)"},
        {"Bonjour, voici la maquette.", false, "text"},
        {"\xFF\xFEI\0S\0O\0", false, "UTF-16"},
        {"\xC0\xA0ISO-10303-21;", false, "overlong space is not white space"},
        {"\x80ISO-10303-21;", false, "stray continuation byte"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFISO-10303-21;", true, "second mark reads as white space"},
    };
    for (const Cas& c : cas) EXPECT_EQ(enTeteIfc(c.debut), c.accepte) << c.pourquoi;
}

class MaquetteTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so each one starts with its own
    // DossierTemporaire.
    DossierTemporaire dossier;

    std::filesystem::path ecrire(const std::string& nom, const std::string& octets) {
        const auto chemin = dossier.chemin() / nom;
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the path is returned. Binary mode keeps line endings as given.
        std::ofstream(chemin, std::ios::binary) << octets;
        return chemin;
    }

    // Gives the code of the Erreur that f throws, or "aucune" when it returns normally. An
    // exception of another type passes through and fails the test.
    static std::string code(const std::function<void()>& f) {
        try {
            f();
        } catch (const Erreur& e) {
            return e.code();
        }
        return "aucune";
    }
};

// A STEP file of about `taille` bytes whose body compresses poorly, so that
// small limits are reached.
std::string ifc(std::size_t taille) {
    std::string s = "ISO-10303-21;\nDATA;\n";
    // A fixed non-zero seed gives the same bytes on each run; from zero, the shifts and XORs below
    // would stay at zero for ever.
    std::uint32_t x = 2463534242u;
    while (s.size() < taille) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // x % 75 runs from 0 to 74, which gives the characters from '0' (48) to 'z' (122), all
        // printable ASCII.
        s += char('0' + x % 75);
    }
    return s;
}

TEST_F(MaquetteTest, CompressedBytesGiveBackTheFileAndItsSize) {
    // Across the 1 MiB reading pieces: one piece, exactly one, and several.
    for (std::size_t taille : {std::size_t{40}, std::size_t{1} << 20, (std::size_t{5} << 20) / 2}) {
        const std::string original = ifc(taille);
        const auto m = compresserMaquette(ecrire("m.ifc", original));
        EXPECT_EQ(m.taille, original.size());
        EXPECT_EQ(m.gzip.substr(0, 2), "\x1f\x8b");
        EXPECT_EQ(decompresserGzip(m.gzip), original) << taille;
        std::string rendu;
        // The pieces are joined in the order they arrive, so a lost, repeated or misplaced one
        // shows up as a difference.
        decompresserGzipVers(m.gzip, [&](std::string_view morceau) { rendu += morceau; });
        EXPECT_EQ(rendu, original) << taille;
    }
}

TEST_F(MaquetteTest, CompressedSizeLimitIsInclusive) {
    const auto chemin = ecrire("m.ifc", ifc(300'000));
    // Measures the size without an explicit limit first; the same file must then pass at exactly
    // that limit and fail with one byte less.
    const std::size_t exacte = compresserMaquette(chemin).gzip.size();
    EXPECT_EQ(compresserMaquette(chemin, exacte).gzip.size(), exacte);
    EXPECT_EQ(code([&] { compresserMaquette(chemin, exacte - 1); }), "trop");
}

TEST_F(MaquetteTest, UnreadableFilesGiveTheirCodes) {
    std::filesystem::create_directory(dossier.chemin() / "dossier.ifc");
    const struct {
        std::filesystem::path chemin;
        const char* code;
    } cas[] = {
        {ecrire("texte.ifc", "Ceci n'est pas une maquette."), "pasUneMaquette"},
        {ecrire("vide.ifc", ""), "pasUneMaquette"},
        {ecrire("m.ifczip", "PK\x03\x04 ISO-10303-21;"), "pasUneMaquette"},
        {dossier.chemin() / "disparu.ifc", "introuvable"},
        {dossier.chemin() / "dossier.ifc", "pasUnFichier"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(code([&] { compresserMaquette(c.chemin); }), c.code) << c.chemin;
        // Content that is not a model makes fichierIfc return false, whereas a missing path or a
        // directory makes it throw, as compresserMaquette does. The std::string is needed because
        // comparing two char pointers would compare addresses.
        if (c.code == std::string("pasUneMaquette"))
            EXPECT_FALSE(fichierIfc(c.chemin)) << c.chemin;
        else
            EXPECT_EQ(code([&] { fichierIfc(c.chemin); }), c.code) << c.chemin;
    }
    EXPECT_TRUE(fichierIfc(ecrire("m.ifc", ifc(3'000'000))));
    EXPECT_TRUE(fichierIfc(ecrire("court.ifc", "ISO-10303-21;")));
}

TEST(DecompresserGzipVers, DamagedDataFailsAfterWhatWasGood) {
    const std::string compresse = compresserGzip(ifc(200'000));
    // Three kinds of damage: a stream cut in half, extra bytes after a complete one, and the two
    // opening bytes alone.
    for (const std::string& abime : {compresse.substr(0, compresse.size() / 2), compresse + "reste",
                                     std::string("\x1f\x8b")}) {
        std::size_t recu = 0;
        try {
            decompresserGzipVers(abime, [&](std::string_view m) { recu += m.size(); });
            ADD_FAILURE() << "accepted " << abime.size() << " bytes";
        } catch (const ErreurMedia& e) {
            EXPECT_EQ(e.code(), "gzip");
        }
        // Pieces may already have been handed over when the error comes, but never more than the
        // 200,000 original bytes.
        EXPECT_LE(recu, 200'000u);
    }
}

}  // namespace
}  // namespace fieldleaf::media
