// The tutorial note in the store: first start, the settings' rebuild, and the
// language it is made in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

#include "../repository/depot_fixture.hpp"
#include "core/model/derives.hpp"
#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/model/record.hpp"
#include "core/tutorial/tutoriel.hpp"

namespace fieldleaf::test {
namespace {

// Shares one file check between the first-start test and the rebuild test, so both hold the note
// to the same set of stored files.
class ExempleTest : public DepotTest {
  protected:
    // Every file the note refers to is stored, with its true bytes and size.
    void verifierFichiers(const Json& note) {
        // A set, so a file referred to twice counts once towards the nine.
        const std::set<std::string> references = fichiersReferences(note);
        EXPECT_EQ(references.size(), 9u);
        for (const std::string& hash : references) {
            const auto octets = stockage.lireFichier(hash);
            const auto descripteur = stockage.lireDescripteur(hash);
            // Fatal for this helper only: it returns here, and the calling test goes on.
            ASSERT_TRUE(octets && descripteur) << hash;
            // A file's key is the SHA-256 of its bytes, so hashing them again shows that the
            // content matches the reference.
            EXPECT_EQ(sha256Hex(*octets), hash);
            EXPECT_EQ((*descripteur)["taille"], octets->size());
        }
    }
};

TEST_F(ExempleTest, ABrandNewStoreHoldsExactlyTheUntouchedTutorialWithItsFiles) {
    ASSERT_TRUE(depot.neuf());
    EXPECT_TRUE(tutoriel::exempleAuDemarrage(depot, {"fr-FR"}));
    const std::vector<Json> notes = depot.notes();
    ASSERT_EQ(notes.size(), 1u);
    const Json& note = notes[0];
    EXPECT_EQ(texteDe(note, "id"), kIdExemple);
    EXPECT_EQ(texteDe(note, "hlc"), kTamponExemple);
    EXPECT_EQ(texteDe(note, "appareil"), depot.appareil());
    EXPECT_EQ(texteDe(note, "statut"), "a_traiter");
    EXPECT_EQ(texteDe(note, "titre"), "👋 Bienvenue");
    EXPECT_EQ(texteDe(note, "cree_le"), instantIso(kDebut));
    EXPECT_TRUE(tutorielIntact(note));
    verifierFichiers(note);
    EXPECT_EQ(stockage.listerHashes().size(), 9u) << "nothing but the tutorial's files";
    // The note and its nine files together are announced once.
    EXPECT_EQ(notifications, 1);
    // The fixed stamp does not move the clock: the next real change is newer.
    EXPECT_GT(depot.tic(), std::string(kTamponExemple));
}

TEST_F(ExempleTest, TheTestSwitchLeavesABrandNewStoreEmpty) {
    setenv("FIELDLEAF_SANS_EXEMPLE", "1", 1);
    EXPECT_FALSE(tutoriel::exempleAuDemarrage(depot, {"fr"}));
    // The refusal above must also leave the store brand new, since the next start-up call has to
    // succeed on the same repository.
    setenv("FIELDLEAF_SANS_EXEMPLE", "", 1);
    EXPECT_TRUE(depot.notes().empty());
    EXPECT_TRUE(tutoriel::exempleAuDemarrage(depot, {"fr"})) << "an empty value does not count";
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run. The checks above are all non-fatal, so a failed one still reaches this line.
    unsetenv("FIELDLEAF_SANS_EXEMPLE");
}

TEST_F(ExempleTest, OnlyABrandNewStoreGetsItAtStartUp) {
    // One ordinary note is enough: a second Stockage and Depot opened on the same folder no longer
    // count as new.
    depot.creer();
    Stockage autre(dossier.chemin());
    Depot rouvert(autre, horloge);
    rouvert.ouvrir();
    ASSERT_FALSE(rouvert.neuf());
    EXPECT_FALSE(tutoriel::exempleAuDemarrage(rouvert, {"fr"}));
    EXPECT_FALSE(autre.lireNote(kIdExemple));
}

TEST_F(ExempleTest, NothingChangesWhileTheTutorialExists) {
    int construits = 0;
    // Counts its calls, to show whether ajouterExemple builds a note it then has no use for.
    const tutoriel::Constructeur compter = [&](std::string_view appareil, std::string_view hlc) {
        ++construits;
        return tutoriel::construire(i18n::Localisation("fr"), appareil, hlc,
                                    "2025-03-01T08:15:30.123Z");
    };
    EXPECT_TRUE(tutoriel::ajouterExemple(depot, compter, true));
    const Json avant = stockee(kIdExemple);
    // Edited by the user: still there, so neither start-up nor the settings touch it.
    horloge.avancerDe(1000);
    depot.titre(kIdExemple, "Ma note");
    const Json editee = stockee(kIdExemple);
    EXPECT_FALSE(tutoriel::ajouterExemple(depot, compter, true));
    EXPECT_FALSE(tutoriel::ajouterExemple(depot, compter, false));
    // The id comes back although nothing is written, and the German asked for is ignored while the
    // French note exists.
    EXPECT_EQ(tutoriel::afficherExemple(depot, false, "de"), kIdExemple);
    // Still 1 from the first call: the note's existence is checked before the builder runs.
    // afficherExemple is not given this builder, so the comparison with editee is what covers it.
    EXPECT_EQ(construits, 1);
    EXPECT_EQ(stockee(kIdExemple), editee);
    EXPECT_NE(editee["hlc"], avant["hlc"]);
    EXPECT_EQ(depot.notes().size(), 1u);
}

TEST_F(ExempleTest, AfterDeletionTheSettingsRebuildItWithAFreshStampInTheirLanguage) {
    tutoriel::exempleAuDemarrage(depot, {"fr"});
    horloge.avancerDe(5000);
    ASSERT_TRUE(depot.supprimer(kIdExemple));
    // Deletion keeps the record, marked as deleted under its own stamp, which is why it can still
    // be read here.
    const std::string tombe = texteDe(stockee(kIdExemple), "hlc");
    depot.nettoyer();
    // Files of a deleted note stay until it is purged.
    EXPECT_EQ(stockage.listerHashes().size(), 9u);

    horloge.avancerDe(5000);
    const int avant = notifications;
    EXPECT_EQ(tutoriel::afficherExemple(depot, false, "de"), kIdExemple);
    const Json note = stockee(kIdExemple);
    EXPECT_FALSE(boolDe(note, "supprime"));
    // The rebuilt note reuses the deleted record's id, so it needs a greater stamp than the
    // deletion; with the fixed first-start stamp it would be the older version.
    EXPECT_GT(texteDe(note, "hlc"), tombe);
    EXPECT_FALSE(tutorielIntact(note)) << "a rebuilt tutorial is an ordinary note";
    EXPECT_EQ(texteDe(note, "titre"), "👋 Willkommen");
    // The clock moved twice by 5000 ms, before the deletion and before the rebuild, so the
    // creation time is that of the rebuild.
    EXPECT_EQ(texteDe(note, "cree_le"), instantIso(kDebut + 10000));
    // Cards are found by position, 12 being the PDF here; adding or moving a tutorial card shifts
    // these indexes.
    EXPECT_EQ(texteDe(note["blocs"][12], "nom"), "beispiel-fieldleaf.pdf");
    verifierFichiers(note);
    EXPECT_EQ(notifications, avant + 1);
    EXPECT_EQ(depot.notes().size(), 1u);
    // The stored German PDF name is on its descriptor too; the French one is gone.
    const auto pdf = stockage.lireDescripteur(texteDe(note["blocs"][12], "cle"));
    ASSERT_TRUE(pdf);
    EXPECT_EQ((*pdf)["nom"], "beispiel-fieldleaf.pdf");
}

TEST_F(ExempleTest, ItsLessonsWorkOnTheStoredNote) {
    tutoriel::exempleAuDemarrage(depot, {"fr"});
    const Json note = stockee(kIdExemple);
    // These refer into the local note, which the operations below do not change, so they keep
    // describing the cards as first stored.
    const Json& dessin = note["blocs"][6];
    const Json& fusion = note["blocs"][8];

    // Removing the drawing brings back the undrawn picture, stored with the note.
    auto apres =
        depot.enregistrerDessin(kIdExemple, texteDe(dessin, "id"), std::nullopt, Json::array());
    ASSERT_TRUE(apres);
    const Json& photo = (*apres)["blocs"][6];
    // The card's key returns to the picture named by origine, and that field goes since no drawing
    // covers the picture any more.
    EXPECT_EQ(photo["cle"], dessin["origine"]);
    EXPECT_FALSE(photo.contains("origine"));
    EXPECT_TRUE(stockage.lireFichier(texteDe(photo, "cle")));

    // Splitting the merged card gives three photo cards in the same group.
    apres = depot.defusionner(kIdExemple, {texteDe(fusion, "id")});
    ASSERT_TRUE(apres);
    const Json& blocs = (*apres)["blocs"];
    int dansLeGroupe = 0;
    for (const Json& carte : blocs)
        if (texteEgal(carte, "groupe", texteDe(fusion, "groupe"))) {
            // Members name their group in groupe, while the header bears it as its own id, so the
            // header is not counted.
            ++dansLeGroupe;
            EXPECT_EQ(carte["type"], "photo");
            EXPECT_FALSE(carte.contains("suite"));
        }
    EXPECT_EQ(dansLeGroupe, 3);
    // One merged card became three, so the list grows by two.
    EXPECT_EQ(blocs.size(), note["blocs"].size() + 2);
}

TEST_F(ExempleTest, TheLanguageComesFromTheSettingElseTheSystem) {
    struct Cas {
        std::optional<std::string> reglage;
        std::vector<std::string> systeme;
        std::string_view langue;
    };
    // System languages are tried in order by their first part: with pt-BR then es-ES, Portuguese
    // is passed over and es is chosen. An empty list, or one without a match, gives en. The value
    // auto counts as no setting, while es wins over a German system.
    const Cas cas[] = {
        {std::nullopt, {"de-DE", "en-US"}, "de"},
        {std::nullopt, {"pt-BR", "es-ES"}, "es"},
        {std::nullopt, {"pt-BR"}, "en"},
        {std::nullopt, {}, "en"},
        {"auto", {"fr-CA"}, "fr"},
        {"es", {"de-DE"}, "es"},
    };
    for (const Cas& c : cas) {
        if (c.reglage) {
            stockage.ecrireMeta("langue", *c.reglage);
        } else {
            // The same store serves all the rows, so an absent setting is written as null;
            // otherwise a value from an earlier row could remain.
            stockage.ecrireMeta("langue", nullptr);
        }
        EXPECT_EQ(tutoriel::langueExemple(depot, c.systeme), c.langue)
            << c.reglage.value_or("(unset)");
    }
}

}  // namespace
}  // namespace fieldleaf::test
