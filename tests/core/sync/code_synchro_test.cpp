/*
 * Checks how a pairing code is drawn, kept in the store and compared. The code lives under the
 * meta key "code_synchro", so it belongs to the data folder: a repository opened later on the same
 * folder must hand back the same one.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/sync/code_synchro.hpp"
#include "synchro_fixture.hpp"

namespace fieldleaf::test {
namespace {

TEST(CodeSynchro, EightCharactersOfTheAlphabet) {
    std::set<std::string> vus;
    for (int i = 0; i < 200; ++i) {
        const auto code = nouveauCodeSynchro();
        ASSERT_EQ(code.size(), 8u);
        for (char c : code) EXPECT_NE(kAlphabetCode.find(c), std::string_view::npos) << code;
        vus.insert(code);
    }
    // Repeats are allowed: the set drops duplicates, so up to nine of the 200 draws may be a code
    // already seen.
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
    // The first store is closed by now, so the code can come only from disk.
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
