// Stamps a phone sends, judged before they are merged: out of shape or more
// than a day ahead, a record is skipped and the clock does not move, so the
// phone's next honest edit of that note is stored and the PC's own still win.

#include <gtest/gtest.h>

#include "synchro_fixture.hpp"
#include "tests/support/tampons_douteux.hpp"

namespace fieldleaf::test {
namespace {

TEST_F(SynchroTest, EnvoyerJudgesEachStampBeforeMergingIt) {
    int i = 0;
    for (const auto& c : tamponsDouteux(kDebut)) {
        SCOPED_TRACE(c.nom);
        const std::string n = "n" + std::to_string(i), d = "d" + std::to_string(i);
        ++i;
        const auto horlogeAvant = depot.horloge();
        const Json nomsAvant = depot.reglageNomsGroupes();
        testing::internal::CaptureStderr();
        EXPECT_EQ(appel({{"type", "envoyer"},
                         {"notes", Json::array({note(n, c.hlc, "douteuse")})},
                         {"dossiers", Json::array({dossier(d, c.hlc)})},
                         {"nomsGroupes", {{"valeur", Json::array({c.nom})}, {"hlc", c.hlc}}}}),
                  kOk);
        const std::string journal = testing::internal::GetCapturedStderr();
        EXPECT_EQ(stockage.lireNote(n).has_value(), c.admis);
        EXPECT_EQ(stockage.lireDossier(d).has_value(), c.admis);
        if (c.admis) {
            EXPECT_EQ(depot.reglageNomsGroupes()["hlc"], c.hlc);
            EXPECT_GT(*depot.horloge(), c.hlc) << "a received stamp still moves the clock";
            continue;
        }
        EXPECT_EQ(depot.horloge(), horlogeAvant) << "a refused stamp never moves the clock";
        EXPECT_EQ(depot.reglageNomsGroupes(), nomsAvant);
        // Named with its device when refused for its distance; a broken one
        // is skipped as quietly as any broken record.
        EXPECT_EQ(journal.find("tel-douteux") != std::string::npos, c.enAvance) << journal;

        // The phone's next honest edit of the note lands, and the PC's after it wins.
        const std::string honnete = tampon(kDebut + 1'000);
        EXPECT_EQ(appel({{"type", "envoyer"},
                         {"notes", Json::array({note(n, honnete, "honnête")})},
                         {"dossiers", Json::array()}}),
                  kOk);
        ASSERT_TRUE(stockage.lireNote(n));
        EXPECT_EQ((*stockage.lireNote(n))["titre"], "honnête");
        EXPECT_GT(texteDe(*depot.titre(n, "sur le PC"), "hlc"), honnete);
    }
}

// The attack as it came: the same far-future record at every pass, the
// honest edits between. None of it reaches the store or the clock.
TEST_F(SynchroTest, AFarFutureRecordSentAgainAndAgainNeverLocksTheNote) {
    const Json piege = note("n", "999999999999999:99999:telephone", "piège");
    for (int passe = 0; passe < 3; ++passe) {
        SCOPED_TRACE(passe);
        testing::internal::CaptureStderr();
        EXPECT_EQ(appel({{"type", "envoyer"},
                         {"notes", Json::array({piege, piege})},
                         {"dossiers", Json::array()}}),
                  kOk);
        const std::string journal = testing::internal::GetCapturedStderr();
        EXPECT_NE(journal.find("2 enregistrement(s)"), std::string::npos) << journal;
        EXPECT_NE(journal.find("appareil telephone (2)"), std::string::npos) << journal;
        const std::string honnete = tampon(kDebut + passe);
        EXPECT_EQ(appel({{"type", "envoyer"},
                         {"notes", Json::array({note("n", honnete, "passe")})},
                         {"dossiers", Json::array()}}),
                  kOk);
        EXPECT_EQ(stockage.tamponNote("n"), honnete);
    }
    const auto horloge = lireTampon(*depot.horloge());
    ASSERT_TRUE(horloge);
    EXPECT_LE(horloge->ms, kDebut + 2);
}

}  // namespace
}  // namespace fieldleaf::test
