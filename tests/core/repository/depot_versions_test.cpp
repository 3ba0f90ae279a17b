// Versions of a note: what a merge, a restore, a note stored over or a later
// local edit replaced, their limits, the files they keep, their restoring
// and the notice after a merge.

#include <algorithm>

#include <gtest/gtest.h>

#include "depot_fixture.hpp"

namespace fieldleaf::test {
namespace {

// Plays two writers against one note: this device, through the depot's edit calls, and a phone,
// through records handed to recevoir. A test makes a local note, derives from the stored record a
// rival with a later stamp, lets it win, then reads which replaced records were kept. The rival
// must be built after the local edits, since it copies the stored note and stamps itself just past
// it. Limits of age are reached by moving the clock. The clock and store are shared by the cases
// of a loop, so each case starts a note of its own.
constexpr std::int64_t kMinuteMs = 60'000;

// The counter stays at 0, so two phone stamps are ordered by their milliseconds alone.
std::string tamponTelephone(std::int64_t ms) {
    return ecrireTampon({ms, 0, "telephone"});
}

class VersionsTest : public DepotTest {
  protected:
    // A note edited here: its title typed now.
    std::string noteLocale(std::string_view titre) {
        // A note fresh from creer is empty, and replacing an empty record keeps no version. The
        // title gives it something to lose and makes this device its last editor.
        const std::string id = texteDe(depot.creer(), "id");
        depot.titre(id, titre);
        return id;
    }

    // The phone's newer record of the note, with another title: stamped just
    // after the stored one (whose time a received stamp may have moved ahead).
    Json duTelephone(const std::string& id, std::string_view titre, std::int64_t decalage = 1) {
        // Starting from the stored record carries over its folder, cards and edit time; only the
        // title, the stamp and the device differ. The note must exist with a readable stamp,
        // because the result of lireTampon is used unchecked below.
        Json note = stockee(id);
        const auto stocke = lireTampon(texteDe(note, "hlc"));
        note["titre"] = titre;
        // With the clock at kDebut and a stored stamp already at kDebut + 1 from an earlier phone
        // record, the next one gets kDebut + 2. Counting from the clock alone would give kDebut +
        // 1 again, and the new record would not be newer.
        note["hlc"] = tamponTelephone(std::max(horloge.maintenantMs(), stocke->ms) + decalage);
        note["appareil"] = "telephone";
        return note;
    }

    std::vector<std::string> titresGardes(const std::string& id) {
        std::vector<std::string> titres;
        // The list gives only a summary of each version, newest first; the title comes from
        // reading the full record by its id.
        for (const auto& v : depot.versions(id))
            titres.push_back(texteDe(*depot.lireVersion(id, v.id), "titre"));
        return titres;
    }
};

TEST_F(VersionsTest, EachWayARecordIsReplacedKeepsTheReplacedOne) {
    struct Cas {
        const char* raison;
        // A plain function pointer, so the lambdas in the table cannot capture anything and
        // receive the depot and the record as arguments.
        void (*remplacer)(Depot&, const Json&);
    };
    const Cas cas[] = {
        {"fusion", [](Depot& d, const Json& n) { d.recevoir(Json::array({n}), Json::array()); }},
        {"restauration",
         [](Depot& d, const Json& n) { d.restaurer(Json::array({n}), Json::array()); }},
        {"import", [](Depot& d, const Json& n) { d.remplacerNote(n, {}); }},
    };
    for (const auto& c : cas) {
        const std::string id = noteLocale("texte du PC");
        c.remplacer(depot, duTelephone(id, "texte du téléphone"));
        EXPECT_EQ(texteDe(stockee(id), "titre"), "texte du téléphone") << c.raison;
        const auto versions = depot.versions(id);
        ASSERT_EQ(versions.size(), 1u) << c.raison;
        EXPECT_EQ(versions[0].raison, c.raison);
        // The device and the first words describe the record that was replaced, not the one that
        // took its place.
        EXPECT_EQ(versions[0].appareil, depot.appareil()) << c.raison;
        EXPECT_EQ(versions[0].apercu, "texte du PC") << c.raison;
        // The time kept is the clock's at the moment of replacement, here kDebut, and not the
        // incoming stamp, which is one millisecond ahead.
        EXPECT_EQ(versions[0].instant, horloge.maintenantMs()) << c.raison;
        EXPECT_EQ(titresGardes(id), std::vector<std::string>{"texte du PC"}) << c.raison;

        // The same content under a newer stamp (done on the phone) keeps nothing more.
        Json fait = duTelephone(id, "texte du téléphone", 5);
        // This record is stamped kDebut + 6: the stored stamp is at kDebut + 1 and the offset is
        // 5. It wins and sets the status, but a status is not content, so the number of versions
        // stays at 1.
        fait["statut"] = "traite";
        c.remplacer(depot, fait);
        EXPECT_EQ(texteDe(stockee(id), "statut"), "traite") << c.raison;
        EXPECT_EQ(depot.versions(id).size(), 1u) << c.raison;
    }
}

TEST_F(VersionsTest, TheFirstWordsAreOneLineOfAtMost80BytesCutBetweenCharacters) {
    struct Cas {
        std::string titre;
        std::string texteCarte;
        std::string apercu;
    };
    const std::string e79(79, 'e');
    // Title and card text are joined by one space, and runs of blanks fold into one. 79 letters
    // and the space make 80 bytes, leaving no room for é, and the trailing space goes. 78 letters
    // and the space make 79; é takes two bytes and would end at 81, so it is dropped whole instead
    // of being cut in half. An empty title or card adds no space.
    const Cas cas[] = {
        {"Relevé", "ligne 1\n\n  ligne 2", "Relevé ligne 1 ligne 2"},
        {e79, "é", e79},
        {std::string(78, 'e'), "é", std::string(78, 'e')},
        {std::string(50, 'x'), "", std::string(50, 'x')},
        {"", "🔌🔌", "🔌🔌"},
    };
    for (const auto& c : cas) {
        const std::string id = noteLocale(c.titre);
        const std::string carte = depot.ajouterTexte(id, std::nullopt);
        depot.texte(id, carte, c.texteCarte);
        depot.recevoir(Json::array({duTelephone(id, "remplacé")}), Json::array());
        // The title and the card are typed at the same instant, so those local edits keep no
        // version and the single one comes from the merge.
        ASSERT_EQ(depot.versions(id).size(), 1u) << c.titre;
        EXPECT_EQ(depot.versions(id)[0].apercu, c.apercu) << c.titre;
    }
}

TEST_F(VersionsTest, AnEmptyRecordOrAnOlderIncomingOneKeepsNothing) {
    const std::string vide = texteDe(depot.creer(), "id");
    depot.recevoir(Json::array({duTelephone(vide, "écrit sur le téléphone")}), Json::array());
    EXPECT_TRUE(depot.versions(vide).empty()) << "an empty note held nothing to lose";

    const std::string id = noteLocale("PC");
    Json ancienne = duTelephone(id, "téléphone");
    // One millisecond after the epoch is older than the stored stamp, so the record is refused and
    // nothing is replaced.
    ancienne["hlc"] = tamponTelephone(1);
    depot.recevoir(Json::array({ancienne}), Json::array());
    EXPECT_EQ(texteDe(stockee(id), "titre"), "PC");
    EXPECT_TRUE(depot.versions(id).empty());
}

TEST_F(VersionsTest, ALocalEditAfterTenMinutesKeepsTheStateItChanges) {
    const std::string id = noteLocale("premier jet");
    horloge.avancerDe(9 * kMinuteMs);
    depot.titre(id, "premier jet, suite");
    EXPECT_TRUE(depot.versions(id).empty()) << "within ten minutes it is one edit";

    // Edits now stand at minutes 0, 9 and 19. A gap of exactly ten minutes is enough to keep the
    // previous state, and the edit that follows at the same minute keeps nothing.
    horloge.avancerDe(10 * kMinuteMs);
    depot.titre(id, "réécrit");
    EXPECT_EQ(titresGardes(id), std::vector<std::string>{"premier jet, suite"});
    EXPECT_EQ(depot.versions(id)[0].raison, "edition");
    depot.titre(id, "réécrit encore");
    EXPECT_EQ(depot.versions(id).size(), 1u);

    // Marking it done moves its stamp, not its last edit.
    horloge.avancerDe(11 * kMinuteMs);
    // The status takes a new stamp at minute 30, just before the title changes. Measured from that
    // stamp the gap would be zero; measured from the last edit, at minute 19, it is eleven
    // minutes, so the state is kept.
    depot.statut(id, "traite");
    depot.titre(id, "repris");
    EXPECT_EQ(titresGardes(id), (std::vector<std::string>{"réécrit encore", "premier jet, suite"}));
}

TEST_F(VersionsTest, AMergeOverARecentLocalEditIsToldOnce) {
    struct Cas {
        const char* nom;
        std::int64_t depuisEdition;
        bool avis;
    };
    // One case on each side of the age beyond which a local edit no longer counts as recent. Both
    // keep a version; only the notice differs.
    const Cas cas[] = {{"edited a minute ago", kMinuteMs, true},
                       {"edited eleven minutes ago", 11 * kMinuteMs, false}};
    for (const auto& c : cas) {
        const std::string id = noteLocale("PC");
        horloge.avancerDe(c.depuisEdition);
        depot.recevoir(Json::array({duTelephone(id, "téléphone")}), Json::array());
        ASSERT_EQ(depot.versions(id).size(), 1u) << c.nom;
        EXPECT_EQ(depot.avisVersions(id), c.avis) << c.nom;
        // Asking for the notice also clears it, so a second question gets false.
        EXPECT_FALSE(depot.avisVersions(id)) << c.nom << ": told once";
    }
    // A phone's record replaced by another phone's was no edit of this device.
    const std::string id = noteLocale("PC");
    depot.recevoir(Json::array({duTelephone(id, "téléphone 1")}), Json::array());
    // Uses up the notice of the first merge; otherwise the last check would read that one instead
    // of the second merge's.
    depot.avisVersions(id);
    depot.recevoir(Json::array({duTelephone(id, "téléphone 2", 9)}), Json::array());
    EXPECT_EQ(depot.versions(id).size(), 2u);
    EXPECT_FALSE(depot.avisVersions(id));
}

TEST_F(VersionsTest, ANoteKeepsAtMostFiftyVersionsTheNewest) {
    const std::string id = noteLocale("version 0");
    // Sixty merges replace versions 0 to 59, while version 60 stays the current note. Keeping
    // fifty leaves 59 down to 10.
    for (int i = 1; i <= 60; ++i) {
        horloge.avancerDe(1000);
        depot.recevoir(Json::array({duTelephone(id, "version " + std::to_string(i))}),
                       Json::array());
    }
    const auto titres = titresGardes(id);
    ASSERT_EQ(titres.size(), kVersionsParNote);
    EXPECT_EQ(titres.front(), "version 59");
    EXPECT_EQ(titres.back(), "version 10");
}

TEST_F(VersionsTest, LargeRecordsKeepFewerVersionsButAlwaysTheNewest) {
    const std::string id = noteLocale("x");
    const std::string mio(1024 * 1024, 'a');
    // The merges replace "x" and then records 1 to 5; record 6 is the current one. Each large
    // record exceeds 1 MiB by its digit and its other fields, so a fourth would pass 4 MiB, and
    // only 5, 4 and 3 remain.
    for (int i = 1; i <= 6; ++i) {
        horloge.avancerDe(1000);
        depot.recevoir(Json::array({duTelephone(id, std::to_string(i) + mio)}), Json::array());
    }
    // Records of 1 MiB and a little more: three fit in the 4 MiB budget.
    const auto versions = depot.versions(id);
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(texteDe(*depot.lireVersion(id, versions[0].id), "titre").substr(0, 1), "5");

    const std::string enorme = noteLocale(std::string(5 * 1024 * 1024, 'b'));
    // The replaced record exceeds the whole budget by itself, yet the limit must not remove the
    // only trace of it.
    depot.recevoir(Json::array({duTelephone(enorme, "court")}), Json::array());
    EXPECT_EQ(depot.versions(enorme).size(), 1u) << "the newest, whatever its size";
}

TEST_F(VersionsTest, VersionsExpireAfterThirtyDaysAtOpeningAndWhenOthersAreAdded) {
    const std::string id = noteLocale("vieux");
    depot.recevoir(Json::array({duTelephone(id, "moins vieux")}), Json::array());
    horloge.avancerDe(20 * kJourMs);
    depot.recevoir(Json::array({duTelephone(id, "récent")}), Json::array());
    // The first version was kept on day 0, the second on day 20, and a third is added on day 31.
    // The addition removes the first, then 31 days old.
    horloge.avancerDe(11 * kJourMs);
    depot.recevoir(Json::array({duTelephone(id, "actuel")}), Json::array());
    EXPECT_EQ(titresGardes(id), (std::vector<std::string>{"récent", "moins vieux"}));

    // Day 51: the version of day 20 is now 31 days old and that of day 31 is 20 days old. Nothing
    // is added this time, so only the opening can remove the older one.
    horloge.avancerDe(20 * kJourMs);
    Stockage stockage2{dossier.chemin()};
    Depot depot2{stockage2, horloge};
    depot2.ouvrir();
    ASSERT_EQ(depot2.versions(id).size(), 1u) << "the one kept 31 days ago went at opening";
    EXPECT_EQ(texteDe(*depot2.lireVersion(id, depot2.versions(id)[0].id), "titre"), "récent");
}

TEST_F(VersionsTest, CleaningKeepsTheFilesAVersionNeedsUntilItGoes) {
    const std::string id = texteDe(depot.creer(), "id");
    const std::string photo = fichier("photo", "jpeg");
    depot.modifier(id, [&](Json& note) {
        note["blocs"] = Json::array(
            {{{"id", "p"}, {"type", "photo"}, {"texte", "le tableau"}, {"cle", photo}}});
        return true;
    });
    Json sansPhoto = duTelephone(id, "photo enlevée");
    // The phone's copy loses its cards, so after the merge the kept version is the only record
    // that names the photo.
    sansPhoto["blocs"] = Json::array();
    depot.recevoir(Json::array({sansPhoto}), Json::array());
    depot.nettoyer();
    EXPECT_TRUE(stockage.lireFichier(photo)) << "the version still shows it";

    horloge.avancerDe(31 * kJourMs);
    Stockage stockage2{dossier.chemin()};
    Depot depot2{stockage2, horloge};
    // One opening must drop the expired version and then the file. If files were cleaned first,
    // the version would still hold the photo at that point.
    depot2.ouvrir();
    EXPECT_TRUE(depot2.versions(id).empty());
    EXPECT_FALSE(stockage2.lireFichier(photo)) << "nothing needs it any more";
}

TEST_F(VersionsTest, VersionsOfANoteGoneOrDeletedForGoodAreDropped) {
    struct Cas {
        const char* nom;
        bool gardees;
        // The note is passed by value, so each ending can alter its own copy before storing it.
        void (*fin)(Stockage&, Json);
    };
    const Cas cas[] = {
        {"deleted, still in the trash", true,
         [](Stockage& s, Json n) {
             n["supprime"] = true;
             s.enregistrerNote(n);
         }},
        {"deleted for good: an emptied tombstone", false,
         [](Stockage& s, Json n) {
             n["supprime"] = true;
             // Without title and cards, the tombstone has nothing left to bring back, and this is
             // what separates it from a note in the trash, which keeps its versions.
             n["titre"] = "";
             n["blocs"] = Json::array();
             s.enregistrerNote(n);
         }},
        {"purged", false, [](Stockage& s, Json n) { s.effacerNote(texteDe(n, "id")); }},
    };
    for (const auto& c : cas) {
        const std::string id = noteLocale("PC");
        depot.recevoir(Json::array({duTelephone(id, "téléphone")}), Json::array());
        ASSERT_EQ(depot.versions(id).size(), 1u) << c.nom;
        // The ending is written directly in the store, so the versions can disappear only through
        // the cleaning that follows.
        c.fin(stockage, stockee(id));
        depot.nettoyer();
        EXPECT_EQ(depot.versions(id).size(), c.gardees ? 1u : 0u) << c.nom;
    }
}

TEST_F(VersionsTest, RestoringAVersionSavesItAsANewEditAndKeepsTheCurrentOne) {
    const std::string id = noteLocale("texte du PC");
    depot.ranger(id, "dossier");
    depot.recevoir(Json::array({duTelephone(id, "texte du téléphone")}), Json::array());
    // Taken now, while the list has a single entry: restoring adds a newer one, which will then
    // come first.
    const std::int64_t versionPc = depot.versions(id)[0].id;
    const std::string avant = texteDe(stockee(id), "hlc");
    horloge.avancerDe(kMinuteMs);

    auto restauree = depot.restaurerVersion(id, versionPc);
    ASSERT_TRUE(restauree);
    const Json note = stockee(id);
    EXPECT_EQ(texteDe(note, "titre"), "texte du PC");
    EXPECT_EQ(note["dossier_id"], "dossier") << "where the note stands stays";
    EXPECT_GT(texteDe(note, "hlc"), avant) << "a fresh stamp, so the phones take it";
    EXPECT_EQ(texteDe(note, "appareil"), depot.appareil());
    // Restoring copies the version without using it up: the PC's text is current again and still
    // in the list.
    EXPECT_EQ(titresGardes(id), (std::vector<std::string>{"texte du téléphone", "texte du PC"}))
        << "the phone's text kept in turn, within ten minutes too";

    // The version exists, but it is found only together with the note that owns it. A wrong note
    // or an unknown number gives an empty result.
    EXPECT_FALSE(depot.restaurerVersion("autre", versionPc)) << "another note's version";
    EXPECT_FALSE(depot.restaurerVersion(id, versionPc + 100));
    EXPECT_FALSE(depot.lireVersion("autre", versionPc));
}

}  // namespace
}  // namespace fieldleaf::test
