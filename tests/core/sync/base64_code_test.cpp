/*
 * Checks base64 in both directions, then the synchronisation code: how it is drawn, kept under
 * code_synchro in the store and compared. The persistence test asks for the code through two
 * repositories opened one after the other on the same folder.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/sync/base64.hpp"
#include "core/sync/code_synchro.hpp"
#include "synchro_fixture.hpp"

namespace fieldleaf::test {
namespace {

TEST(Base64, RoundTripsTheRfcVectors) {
    // The last case gives its length because it ends in a zero byte; its sextets 63, 63, 56 and 0
    // become //4A.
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
        EXPECT_EQ(base64(octets), texte);
        EXPECT_EQ(depuisBase64(texte), octets) << texte;
    }
}

TEST(Base64, StrictReadingRefusesAnythingElse) {
    // Zh== and Zm9= have the right shape but leave non-zero bits after the last byte; the only
    // accepted spellings are Zg== and Zm8=. The URL alphabet, whitespace and misplaced padding are
    // refused too.
    for (const char* texte : {"Zg", "Zg=", "Zm8", "Zg===", "Zh==", "Zm9=", "Z m9v", "Zm9v\n",
                              "-_8A", "Zm9v====", "=Zm9", "Zg==Zg==", "Zm9v!"}) {
        EXPECT_EQ(depuisBase64(texte), std::nullopt) << texte;
    }
}

TEST(CodeSynchro, EightCharactersOfTheAlphabet) {
    std::set<std::string> vus;
    for (int i = 0; i < 200; ++i) {
        const auto code = nouveauCodeSynchro();
        ASSERT_EQ(code.size(), 8u);
        for (char c : code) EXPECT_NE(kAlphabetCode.find(c), std::string_view::npos) << code;
        vus.insert(code);
    }
    EXPECT_GT(vus.size(), 190u);  // random, not fixed
}

TEST(CodeSynchro, CreatedOnceThenKept) {
    Temporaire dossier;
    HorlogeReglable horloge{kDebut};
    std::string premier;
    {
        Stockage stockage{dossier.chemin()};
        Depot depot{stockage, horloge};
        depot.ouvrir();
        EXPECT_EQ(stockage.lireMeta("code_synchro", ""), "");
        premier = codeSynchro(depot);
        EXPECT_EQ(stockage.lireMeta("code_synchro", ""), premier);
        EXPECT_EQ(codeSynchro(depot), premier);
    }
    // A new store on the same folder, so the code can only come from disk.
    Stockage stockage{dossier.chemin()};
    Depot depot{stockage, horloge};
    depot.ouvrir();
    EXPECT_EQ(codeSynchro(depot), premier);
}

TEST(CodeSynchro, ComparisonIsExact) {
    EXPECT_TRUE(codeEgal("ABCD2345", "ABCD2345"));
    EXPECT_FALSE(codeEgal("abcd2345", "ABCD2345"));
    EXPECT_FALSE(codeEgal("ABCD234", "ABCD2345"));
    EXPECT_FALSE(codeEgal("ABCD23456", "ABCD2345"));
    EXPECT_FALSE(codeEgal("", ""));  // no code: nobody gets in
}

}  // namespace
}  // namespace fieldleaf::test
