/*
 * Checks the automatic backup and the backup reminder on a real store and a target folder, both
 * inside a temporary directory. Time is passed in as milliseconds, so a day or a month goes by
 * without waiting. The chosen folder, the last attempt and the last success are kept as meta
 * entries of the store. The attempt decides when an unforced backup may run again, and the success
 * moves the date the reminder counts from. The tests therefore depend on the order of their calls,
 * since one call changes what the next one answers.
 */
#include "core/exchange/sauvegarde_auto.hpp"

#include <set>

#include <gtest/gtest.h>

#include "core/model/horloge.hpp"
#include "tests/core/exchange/fixture.hpp"

namespace fieldleaf::test {
namespace {

namespace fs = std::filesystem;
using namespace echange;

// One day in milliseconds: 24 × 60 × 60 × 1000.
constexpr std::int64_t kJour = 86'400'000;

class SauvegardeAutoTest : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    Magasin ici{dossier.chemin() / "ici"};
    fs::path cible = dossier.chemin() / "Drive";

    // The folder exists at the start of each test; those about a missing folder remove it
    // themselves.
    void SetUp() override { fs::create_directories(cible); }

    // The path serves as both id and label, so the "dossier" of a result is the full path here.
    void choisir(const fs::path& d) {
        ici.stockage.ecrireMeta("sauvegarde_auto", Json{{"id", d.string()}, {"nom", d.string()}});
    }
    // A set, because directory iteration has no defined order. Dot files are listed too, so a
    // leftover partial file would show up in the comparisons.
    std::set<std::string> fichiers() {
        std::set<std::string> noms;
        for (const auto& e : fs::directory_iterator(cible))
            noms.insert(e.path().filename().string());
        return noms;
    }
    std::string resultat(bool force, std::int64_t ms) {
        return texteDe(tenterSauvegardeAuto(ici.depot, force, ms), "resultat");
    }
};

TEST_F(SauvegardeAutoTest, UnEssaiParJourSeulementAvecUnDossierEtUneNote) {
    EXPECT_EQ(resultat(false, kInstant), "rien");  // no folder
    choisir(cible);
    EXPECT_EQ(resultat(true, kInstant), "rien");  // no live note, even forced
    // A call that had nothing to save leaves no trace of an attempt. That is why the one below, at
    // the very same instant, is allowed to run.
    EXPECT_TRUE(ici.stockage.lireMeta("sauvegarde_auto_essai").is_null());

    ici.note(Json::array(), "une");
    Json r = tenterSauvegardeAuto(ici.depot, false, kInstant);
    EXPECT_EQ(r, (Json{{"resultat", "faite"},
                       {"dossier", cible.string()},
                       {"derniere", "2025-03-01T08:15:30.123Z"}}));
    EXPECT_EQ(ici.stockage.lireMeta("sauvegarde_derniere"), "2025-03-01T08:15:30.123Z");
    EXPECT_EQ(fichiers(), (std::set<std::string>{"Fieldleaf-sauvegarde-2025-03-01.fieldleaf"}));

    // One millisecond short of a full day since the first attempt. The refusal does not move the
    // reference.
    EXPECT_EQ(resultat(false, kInstant + kJour - 1), "rien");
    EXPECT_EQ(resultat(true, kInstant + 1000), "faite");  // forced: the day's name again
    EXPECT_EQ(fichiers().size(), 1u);
    EXPECT_EQ(resultat(false, kInstant + kJour + 999), "rien");  // a day after the forced one
    EXPECT_EQ(resultat(false, kInstant + kJour + 1000), "faite");
    // The last backup falls on 2 March, so it has a name of its own, while the forced one replaced
    // the file of 1 March.
    EXPECT_EQ(fichiers().size(), 2u);
}

TEST_F(SauvegardeAutoTest, GardeLesCinqPlusRecentesEtLesAutresFichiers) {
    choisir(cible);
    ici.note(Json::array(), "une");
    // With the new backup there are eight dated files and five stay: 4 to 7 February and 1 March.
    // The content "x" is no archive, so the files are recognised by name alone.
    for (int jour = 1; jour <= 7; ++jour)
        ecrireTexte(
            cible / ("Fieldleaf-sauvegarde-2025-02-0" + std::to_string(jour) + ".fieldleaf"), "x");
    ecrireTexte(cible / "notes.txt", "à garder");
    EXPECT_EQ(resultat(false, kInstant), "faite");
    EXPECT_EQ(fichiers(), (std::set<std::string>{
                              "Fieldleaf-sauvegarde-2025-02-04.fieldleaf",
                              "Fieldleaf-sauvegarde-2025-02-05.fieldleaf",
                              "Fieldleaf-sauvegarde-2025-02-06.fieldleaf",
                              "Fieldleaf-sauvegarde-2025-02-07.fieldleaf",
                              "Fieldleaf-sauvegarde-2025-03-01.fieldleaf",
                              "notes.txt",
                          }));
}

TEST_F(SauvegardeAutoTest, UnDossierDisparuEstUneErreurSansFichierPartiel) {
    choisir(cible);
    ici.note(Json::array(), "une");
    fs::remove_all(cible);
    Json r = tenterSauvegardeAuto(ici.depot, false, kInstant);
    EXPECT_EQ(r["resultat"], "erreur");
    EXPECT_EQ(r["message"], "dossier introuvable");
    // The missing folder must not be created again by the attempt.
    EXPECT_FALSE(fs::exists(cible));
    EXPECT_TRUE(ici.stockage.lireMeta("sauvegarde_derniere").is_null());
    // Recorded: tried again only a day later.
    EXPECT_EQ(ici.stockage.lireMeta("sauvegarde_auto_essai"), "2025-03-01T08:15:30.123Z");
    fs::create_directories(cible);
    // The folder is back, but the failed attempt one second earlier still holds off an unforced
    // one.
    EXPECT_EQ(resultat(false, kInstant + 1000), "rien");
}

TEST_F(SauvegardeAutoTest, UnFichierManquantEstUneErreurEtNeBougePasLaDerniere) {
    choisir(cible);
    // A key with the length of a SHA-256 in hexadecimal, for which no bytes are stored.
    ici.note(Json::array({{{"id", "p"}, {"type", "photo"}, {"cle", std::string(64, 'c')}}}));
    Json r = tenterSauvegardeAuto(ici.depot, false, kInstant);
    EXPECT_EQ(r["resultat"], "erreur");
    EXPECT_TRUE(fichiers().empty());
    EXPECT_TRUE(ici.stockage.lireMeta("sauvegarde_derniere").is_null());
}

TEST_F(SauvegardeAutoTest, Rappel) {
    // A call that answers true also starts the 7-day pause, so calling this helper is not a mere
    // reading.
    auto rappel = [&](std::int64_t ms) {
        return boolDe(rappelSauvegarde(ici.depot, ms), "afficher");
    };
    ici.note(Json::array(), "une");
    EXPECT_FALSE(rappel(kInstant));  // first run: only recorded
    EXPECT_EQ(ici.stockage.lireMeta("sauvegarde_depuis"), "2025-03-01T08:15:30.123Z");
    EXPECT_FALSE(rappel(kInstant + 30 * kJour - 1));
    EXPECT_TRUE(rappel(kInstant + 30 * kJour));
    EXPECT_FALSE(rappel(kInstant + 37 * kJour - 1));  // at most every 7 days
    EXPECT_TRUE(rappel(kInstant + 37 * kJour));
    // A backup moves the reference.
    ici.stockage.ecrireMeta("sauvegarde_derniere", instantIso(kInstant + 40 * kJour));
    // Counted from the backup on day 40, the 30 days end on day 70: day 69 is too early although
    // the last reminder dates from day 37.
    EXPECT_FALSE(rappel(kInstant + 69 * kJour));
    Json r = rappelSauvegarde(ici.depot, kInstant + 70 * kJour);
    EXPECT_TRUE(boolDe(r, "afficher"));
    EXPECT_EQ(r["derniere"], instantIso(kInstant + 40 * kJour));
    // No live note: never.
    for (const Json& n : ici.depot.notes()) ici.depot.supprimer(texteDe(n, "id"));
    // 60 days after the backup and 30 after the last reminder, so only the absence of live notes
    // can explain the answer.
    EXPECT_FALSE(rappel(kInstant + 100 * kJour));
}

}  // namespace
}  // namespace fieldleaf::test
