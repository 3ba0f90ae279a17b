/*
 * Tests Base64 in its strict and its lenient reading, the hash carried by hashed content, and the
 * code given to each kind of exception. The strict reader answers a bad text with nullopt, while
 * the lenient one throws an Erreur.
 */
#include "core/base/octets.hpp"

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"

namespace fieldleaf::test {
namespace {

TEST(Base64, RoundTripsTheRfcVectors) {
    // The last case passes its length because the bytes end in a zero, which would otherwise cut
    // the string.
    const std::pair<std::string, std::string> cas[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [octets, texte] : cas) {
        EXPECT_EQ(versBase64(octets), texte);
        EXPECT_EQ(depuisBase64(texte), octets) << texte;
    }
}

TEST(Base64, StrictReadingRefusesAnythingElse) {
    // "Zh==" decodes to one byte and leaves four spare bits, which must be zero: h is 33 (100001),
    // where g is 32 (100000). "Zm9=" fails in the same way on its two spare bits.
    for (const char* texte : {"Zg", "Zg=", "Zm8", "Zg===", "Zh==", "Zm9=", "Z m9v", "Zm9v\n",
                              "-_8A", "Zm9v====", "=Zm9", "Zg==Zg==", "Zm9v!"}) {
        EXPECT_EQ(depuisBase64(texte), std::nullopt) << texte;
    }
}

TEST(Base64, PageFormTakesADataHeaderAndMissingPadding) {
    const std::pair<const char*, std::string> bons[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8", "fo"},
        {"Zg", "f"},
        {"data:image/jpeg;base64,Zm9v", "foo"},
        {"/+8=", "\xff\xef"},
    };
    for (const auto& [texte, attendu] : bons) EXPECT_EQ(depuisBase64Page(texte), attendu) << texte;
    // Padding may be missing but the rest stays strict: a single character holds six bits, too few
    // for a byte.
    for (const char* mauvais : {"Zm9v!", "Z", "Zm 9v", "data:text/plain,Zm9v", "Zm-_", "Zh=="}) {
        try {
            depuisBase64Page(mauvais);
            ADD_FAILURE() << mauvais;
        } catch (const Erreur& e) {
            EXPECT_EQ(e.code(), "base64") << mauvais;
        }
    }
    // All 256 byte values; 256 is 85 * 3 + 1, so the text also ends in padding.
    std::string tous;
    for (int i = 0; i < 256; ++i) tous.push_back(static_cast<char>(i));
    EXPECT_EQ(depuisBase64Page(versBase64(tous)), tous);
}

TEST(Hash, HachedContentCarriesTheSha256OfItsBytes) {
    const ContenuHache contenu = hacher("abc");
    EXPECT_EQ(contenu.hash(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(contenu.octets(), "abc");
    EXPECT_EQ(contenu.taille(), 3u);
}

TEST(Erreurs, EachFailureKeepsOrGetsItsCode) {
    // Catches everything, so that decrireErreur also meets a thrown value that is no
    // std::exception, such as the int below.
    const auto code = [](auto lancer) {
        try {
            lancer();
        } catch (...) {
            return decrireErreur(std::current_exception()).code;
        }
        return std::string("rien");
    };
    EXPECT_EQ(code([] { throw Erreur("image", "x"); }), "image");
    EXPECT_EQ(code([] { throw std::system_error(ENOENT, std::generic_category()); }), "fichier");
    EXPECT_EQ(code([] { throw std::runtime_error("x"); }), "inconnu");
    EXPECT_EQ(code([] { throw std::invalid_argument("x"); }), "argument");
    EXPECT_EQ(code([] { throw 3; }), "inconnu");
    const auto d = decrireErreur(std::make_exception_ptr(Erreur("version", "trop récent")));
    EXPECT_EQ(d.message, "trop récent");
}

}  // namespace
}  // namespace fieldleaf::test
