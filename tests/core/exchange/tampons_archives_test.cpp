// Stamps that come in by archives: a backup's records are judged as a
// phone's are (out of shape or more than a day ahead: skipped, the clock
// unmoved), revived ones included; a note file keeps no stamp of its own.

#include <gtest/gtest.h>

#include "core/exchange/fichier_note.hpp"
#include "core/exchange/import_note.hpp"
#include "core/exchange/sauvegarde.hpp"
#include "core/model/note.hpp"
#include "tests/core/exchange/fixture.hpp"
#include "tests/support/tampons_douteux.hpp"

namespace fieldleaf::test {
namespace {

namespace fs = std::filesystem;
using namespace echange;

class TamponsArchivesTest : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    Magasin ici{dossier.chemin() / "ici"};

    // An archive written by Python, `nom` in the folder, with this member.
    fs::path fabrique(const std::string& nom, const std::string& membre, const Json& contenu) {
        const fs::path p = dossier.chemin() / nom;
        auto s = python(dossier.chemin(),
                        "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                        "z.writestr('" +
                            membre + "', " + Json(contenu.dump()).dump() + ")\nz.close()\n",
                        p);
        EXPECT_EQ(s.code, 0) << s.texte;
        return p;
    }

    int restaurer(const fs::path& p) {
        return restaurerSauvegarde(p,
                                   [this](const std::function<void(Depot&)>& f) { f(ici.depot); });
    }
};

TEST_F(TamponsArchivesTest, ARestoreSkipsTheRecordsWhoseStampsAPhoneCouldNotSend) {
    const auto cas = tamponsDouteux(kInstant);
    Json notes = Json::array(), dossiers = Json::array();
    for (std::size_t i = 0; i < cas.size(); ++i) {
        const std::string s = std::to_string(i);
        Json n =
            nouvelleNote("n" + s, "tel-douteux", cas[i].hlc, "2025-03-01T08:15:30.123Z", nullptr);
        notes.push_back(n);
        // Deleted here: a revival gives a fresh stamp, but the record still
        // comes from outside and is judged first.
        n["id"] = "r" + s;
        notes.push_back(n);
        Json tombe = n;
        tombe["supprime"] = true;
        tombe["hlc"] = ecrireTampon({kInstant - 1'000, 0, "ici"});
        ici.stockage.enregistrerNote(tombe);
        dossiers.push_back({{"id", "d" + s},
                            {"nom", "D"},
                            {"ordre", 0},
                            {"supprime", false},
                            {"hlc", cas[i].hlc}});
    }
    const fs::path archive = fabrique("s.fieldleaf", "sauvegarde.json",
                                      {{"format", "fieldleaf-sauvegarde"},
                                       {"version", 1},
                                       {"notes", notes},
                                       {"dossiers", dossiers},
                                       {"nomsGroupes", nullptr},
                                       {"fichiers", Json::array()}});
    testing::internal::CaptureStderr();
    int admis = 0;
    for (const auto& c : cas) admis += c.admis ? 3 : 0;
    EXPECT_EQ(restaurer(archive), admis);
    const std::string journal = testing::internal::GetCapturedStderr();
    EXPECT_NE(journal.find("appareil tel-douteux"), std::string::npos) << journal;

    for (std::size_t i = 0; i < cas.size(); ++i) {
        SCOPED_TRACE(cas[i].nom);
        const std::string s = std::to_string(i);
        EXPECT_EQ(ici.stockage.lireNote("n" + s).has_value(), cas[i].admis);
        EXPECT_EQ(ici.stockage.lireDossier("d" + s).has_value(), cas[i].admis);
        EXPECT_EQ(boolDe(*ici.stockage.lireNote("r" + s), "supprime"), !cas[i].admis);
    }
    // Only the sound stamps moved the clock: it stands at most a day ahead.
    EXPECT_EQ(jugerTampon(*ici.depot.horloge(), kInstant), JugementTampon::admis);
    EXPECT_EQ(lireTampon(*ici.depot.horloge())->ms, kInstant + kJourTampons);
}

TEST_F(TamponsArchivesTest, ARestoreIgnoresGroupNamesStampedFarAhead) {
    const Json description = {
        {"format", "fieldleaf-sauvegarde"},
        {"notes", Json::array()},
        {"dossiers", Json::array()},
        {"nomsGroupes",
         {{"valeur", Json::array({"Piège"})}, {"hlc", "999999999999999:99999:tel-douteux"}}}};
    const auto avant = ici.depot.horloge();
    testing::internal::CaptureStderr();
    EXPECT_EQ(restaurer(fabrique("s.fieldleaf", "sauvegarde.json", description)), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tel-douteux"), std::string::npos);
    EXPECT_EQ(ici.depot.reglageNomsGroupes(), nullptr);
    EXPECT_EQ(ici.depot.horloge(), avant);
}

// A note file carries no stamp that is kept: whatever its note.json says,
// the imported note is stamped here, and the clock stays where it was.
TEST_F(TamponsArchivesTest, AnImportedNoteTakesThisClocksStamp) {
    const fs::path p = fabrique("n.brivane", "note.json",
                                {{"format", "brivane"},
                                 {"version", 1},
                                 {"titre", "Importée"},
                                 {"blocs", Json::array()},
                                 {"hlc", "999999999999999:99999:tel-douteux"},
                                 {"appareil", "tel-douteux"}});
    const Json note = importerNote(
        ici.depot, lireFichierNote(p, ici.depot.appareil(), ici.depot.tic(), kInstant));
    const auto stampe = lireTampon(texteDe(note, "hlc"));
    ASSERT_TRUE(stampe);
    EXPECT_EQ(stampe->ms, kInstant);
    EXPECT_EQ(stampe->appareil, ici.depot.appareil());
    EXPECT_EQ(texteDe(note, "appareil"), ici.depot.appareil());
    EXPECT_EQ(lireTampon(*ici.depot.horloge())->ms, kInstant);
}

}  // namespace
}  // namespace fieldleaf::test
