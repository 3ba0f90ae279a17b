// Merging records from another device.

#include <gtest/gtest.h>

#include "depot_fixture.hpp"

namespace fieldleaf::test {
namespace {

// Hands the repository records as another device would send them and checks which ones are kept.
// The helpers build stamps from a time, a counter and a device name, and notes that carry such a
// stamp. Notes, folders and the list of group names follow the same rule: the greater stamp wins,
// and an equal one changes nothing. Accepted stamps also push the local clock forward, so that
// later local changes sort after them. The last test covers folders edited on this device.
std::string tampon(std::int64_t ms, int n = 0, std::string_view appareil = "autre") {
    return ecrireTampon({ms, n, std::string(appareil)});
}

Json noteRecue(std::string id, std::string hlc, Json extra = Json::object()) {
    Json note = {{"id", std::move(id)},
                 {"titre", "reçue"},
                 {"hlc", std::move(hlc)},
                 {"supprime", false},
                 {"champInconnu", {{"garde", true}}}};
    // Copied last, so a key in extra replaces the default of the same name.
    for (auto& [cle, valeur] : extra.items()) note[cle] = valeur;
    return note;
}

TEST_F(DepotTest, TheGreaterStampWinsAndAnEqualOneIsNotStored) {
    Json locale = noteRecue("n", tampon(kDebut, 3), {{"titre", "locale"}});
    // Written straight to the store, past the repository, so it moves no clock and sends no
    // notification.
    stockage.enregistrerNote(locale);

    struct Cas {
        const char* nom;
        std::string hlc;
        int stockes;
    };
    // Time and device are the same in all the stamps, so the counter alone decides: 2 and 3 lose
    // against the stored 3, 4 wins.
    const Cas cas[] = {
        {"older", tampon(kDebut, 2), 0},
        {"equal", tampon(kDebut, 3), 0},
        {"newer", tampon(kDebut, 4), 1},
    };
    for (const auto& c : cas) {
        // Puts the local record back, so that no case depends on what the one before it stored.
        stockage.enregistrerNote(locale);
        const int avant = notifications;
        Json recue = noteRecue("n", c.hlc);
        EXPECT_EQ(depot.recevoir(Json::array({recue}), Json::array()), c.stockes) << c.nom;
        EXPECT_EQ(stockee("n"), c.stockes ? recue : locale) << c.nom;
        // Each case stores at most one note, so the number stored is also the number of
        // notifications expected.
        EXPECT_EQ(notifications, avant + c.stockes) << c.nom;
    }
}

TEST_F(DepotTest, AnEqualStampStillAdvancesTheClock) {
    // One minute ahead of the test clock, with counter 7. Receiving it must leave the local clock
    // at that minute with counter 8, and the next tick gives 9, although the note itself isn't
    // stored again.
    const std::string futur = tampon(kDebut + 60'000, 7);
    Json note = noteRecue("n", futur);
    stockage.enregistrerNote(note);
    EXPECT_EQ(depot.recevoir(Json::array({note}), Json::array()), 0);
    EXPECT_EQ(stockage.lireMeta("horloge"), tampon(kDebut + 60'000, 8, depot.appareil()));
    EXPECT_EQ(depot.tic(), tampon(kDebut + 60'000, 9, depot.appareil()));
}

TEST_F(DepotTest, AnUnknownNoteIsStoredWholeEvenWhenDeleted) {
    Json recue = noteRecue("n", tampon(1), {{"supprime", true}});
    // The stamp is far in the past, but there is no local record for it to lose against. The null
    // in place of a folder list counts as no folders.
    EXPECT_EQ(depot.recevoir(Json::array({recue}), nullptr), 1);
    EXPECT_EQ(stockee("n").dump(), recue.dump()) << "kept as it came, unknown fields included";
    EXPECT_TRUE(depot.notes().empty());
}

TEST_F(DepotTest, FoldersMergeAgainstOneReadingWithoutGoingBackwards) {
    stockage.enregistrerDossier({{"id", "d"}, {"nom", "local"}, {"hlc", tampon(kDebut, 1)}});
    // Folder "d" comes twice, with counters 5 and then 3, against a stored 1. The 3 must be
    // compared with the 5 just accepted: measured against the stored 1 it would win and undo the
    // newer name. Two records are counted, "d" once and "e" once.
    Json dossiers = Json::array({
        {{"id", "d"}, {"nom", "plus récent"}, {"hlc", tampon(kDebut, 5)}},
        {{"id", "d"}, {"nom", "entre deux"}, {"hlc", tampon(kDebut, 3)}},
        {{"id", "e"}, {"nom", "nouveau"}, {"hlc", tampon(kDebut, 0)}, {"supprime", true}},
    });
    EXPECT_EQ(depot.recevoir(Json::array(), dossiers), 2);
    auto tous = depot.tousDossiers();
    ASSERT_EQ(tous.size(), 2u);
    EXPECT_EQ(tous[0]["nom"], "plus récent");
    // Folder "e" arrived already deleted, so it is kept among all folders but not listed.
    EXPECT_EQ(depot.dossiers().size(), 1u);
    EXPECT_EQ(notifications, 1);
}

TEST_F(DepotTest, MalformedEntriesAreSkippedAndTheRestIsMerged) {
    // A bare string, a numeric id and a missing id are passed over one by one, and the valid note
    // after them is still stored.
    Json notes = Json::array(
        {"texte", Json{{"id", 3}}, Json{{"titre", "sans id"}}, noteRecue("bonne", tampon(kDebut))});
    EXPECT_EQ(depot.recevoir(notes, Json::array({nullptr})), 1);
    EXPECT_EQ(depot.toutesNotes().size(), 1u);
    // An argument that isn't an array counts as an empty list, and storing nothing sends no
    // notification.
    EXPECT_EQ(depot.recevoir(nullptr, "pas une liste"), 0);
    EXPECT_EQ(notifications, 1);
}

TEST_F(DepotTest, ALargeBatchIsMergedInOneGo) {
    Json notes = Json::array();
    for (int i = 0; i < 5000; ++i) {
        notes.push_back(noteRecue(
            "n" + std::to_string(i), tampon(kDebut, i % 100),
            {{"blocs",
              Json::array({{{"id", "c"}, {"type", "texte"}, {"texte", std::string(200, 'x')}}})}}));
    }
    EXPECT_EQ(depot.recevoir(notes, Json::array()), 5000);
    EXPECT_EQ(depot.toutesNotes().size(), 5000u);
    // One notification for the whole batch, not one per note.
    EXPECT_EQ(notifications, 1);
    // Sending the same batch again meets equal stamps everywhere, so a repeated exchange writes
    // nothing.
    EXPECT_EQ(depot.recevoir(notes, Json::array()), 0);
}

TEST_F(DepotTest, GroupNamesAreCleanedBeforeBeingStamped) {
    struct Cas {
        const char* nom;
        Json liste;
        Json attendu;
    };
    // Names are trimmed before they are compared, so blanks count as empty. The first spelling of
    // a duplicate is kept, and case is ignored for accented letters too.
    const Cas cas[] = {
        {"trim, case-insensitive duplicates, empties",
         Json::array({" Électricité", "électricité", "", "  ", "Plomberie"}),
         Json::array({"Électricité", "Plomberie"})},
        {"empty list stays empty", Json::array(), Json::array()},
        {"null brings back the built-in list", nullptr, nullptr},
    };
    for (const auto& c : cas) {
        // An absent clock becomes an empty string, which sorts before any stamp, so the comparison
        // below also holds for the first change.
        const std::string avant = depot.horloge().value_or("");
        depot.retenirNomsGroupes(c.liste);
        EXPECT_EQ(depot.nomsGroupes(), c.attendu) << c.nom;
        Json reglage = depot.reglageNomsGroupes();
        EXPECT_EQ(reglage["valeur"], c.attendu) << c.nom;
        EXPECT_GT(reglage["hlc"].get<std::string>(), avant) << c.nom;
        EXPECT_EQ(reglage["hlc"], stockage.lireMeta("horloge")) << c.nom;
    }
    EXPECT_EQ(notifications, 0);
}

TEST_F(DepotTest, ReceivedGroupNamesWinOnlyWithAGreaterStamp) {
    // Null here means that no setting was ever stored, unlike a stored setting whose "valeur" is
    // null.
    EXPECT_EQ(depot.reglageNomsGroupes(), nullptr);
    const Json premier = {{"valeur", Json::array({"A"})}, {"hlc", tampon(kDebut + 10, 0)}};
    EXPECT_TRUE(depot.recevoirNomsGroupes(premier));
    EXPECT_EQ(depot.reglageNomsGroupes(), premier);
    // The received stamp is ahead of the test clock, so the local clock takes its time and adds
    // one to the counter.
    EXPECT_EQ(depot.horloge(), tampon(kDebut + 10, 1, depot.appareil()));

    EXPECT_FALSE(depot.recevoirNomsGroupes(premier)) << "equal stamp";
    EXPECT_FALSE(depot.recevoirNomsGroupes(
        {{"valeur", Json::array({"B"})}, {"hlc", tampon(kDebut + 5, 0)}}));
    EXPECT_EQ(depot.nomsGroupes(), Json::array({"A"}));

    // A null value with a newer stamp is a real change: it replaces the list and is kept with its
    // stamp.
    const Json nul = {{"valeur", nullptr}, {"hlc", tampon(kDebut + 20, 0)}};
    EXPECT_TRUE(depot.recevoirNomsGroupes(nul));
    EXPECT_EQ(depot.reglageNomsGroupes(), nul);
    // Without a stamp there is nothing to compare, so the value is refused.
    EXPECT_FALSE(depot.recevoirNomsGroupes({{"valeur", Json::array()}}));
}

TEST_F(DepotTest, FoldersAreCreatedRenamedAndDeletedWithTheirNotes) {
    const std::string id = depot.creerDossier("  Chantier  ");
    auto dossiers = depot.dossiers();
    ASSERT_EQ(dossiers.size(), 1u);
    EXPECT_EQ(dossiers[0], (Json{{"id", id},
                                 {"nom", "Chantier"},
                                 {"ordre", 0},
                                 {"supprime", false},
                                 {"hlc", *depot.horloge()}}));
    EXPECT_EQ(notifications, 1);

    // The name is trimmed before the comparison, so this is the same name: no write and no
    // notification.
    EXPECT_FALSE(depot.renommerDossier(id, " Chantier "));
    EXPECT_TRUE(depot.renommerDossier(id, "Chantier B "));
    EXPECT_EQ(depot.dossiers()[0]["nom"], "Chantier B");
    EXPECT_FALSE(depot.renommerDossier("absent", "x"));
    EXPECT_EQ(notifications, 2);

    std::vector<std::string> dedans;
    for (int i = 0; i < 3; ++i) dedans.push_back(texteDe(depot.creer(id), "id"));
    // A deleted note still records its folder, so it too must be detached when the folder goes.
    depot.supprimer(dedans[2]);
    const std::string dehors = texteDe(depot.creer("autre"), "id");
    const std::string avant = *depot.horloge();
    const int notes = notifications;

    EXPECT_TRUE(depot.supprimerDossier(id));
    // The folder and its three notes change together, with a single notification.
    EXPECT_EQ(notifications, notes + 1);
    EXPECT_TRUE(depot.dossiers().empty());
    Json supprime = depot.tousDossiers()[0];
    EXPECT_EQ(supprime["supprime"], true);
    EXPECT_GT(supprime["hlc"].get<std::string>(), avant);
    // Each detached note gets a stamp newer than any before the deletion. With its old stamp, the
    // change would lose against the copy on another device.
    for (const auto& n : dedans) {
        Json note = stockee(n);
        EXPECT_EQ(note["dossier_id"], nullptr) << n;
        EXPECT_GT(texteDe(note, "hlc"), avant) << n;
    }
    EXPECT_EQ(stockee(dehors)["dossier_id"], "autre");
    EXPECT_FALSE(depot.supprimerDossier("absent"));
}

}  // namespace
}  // namespace fieldleaf::test
