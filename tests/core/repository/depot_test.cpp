// Opening, clock, subscribers and the life of a note.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "depot_fixture.hpp"

namespace fieldleaf::test {
namespace {

// Drives a Depot over a real store in a temporary folder and compares what its calls return with
// what the store then holds. The tests built on the fixture start with an opened depot whose first
// subscriber counts notifications, so a silent write and an announced one can be told apart. Those
// that watch the opening, or the end of a Depot, build their own store and Depot inside blocks.
// Time moves only through the fixture's clock, so stamps, edit times and ages are exact values.
// Some tests write through the store directly, to set up states without a tick or a notification
// from the depot.
TEST(DepotOuverture, TheDeviceIdIsCreatedOnceAndNeufOnlyForAnEmptyStore) {
    DossierTemporaire dossier;
    HorlogeReglable horloge{kDebut};
    std::string appareil;
    {
        // Each block destroys its Depot and then its store before the next one opens, so the later
        // values can come only from the folder on disk.
        Stockage stockage(dossier.chemin());
        Depot depot(stockage, horloge);
        EXPECT_EQ(depot.appareil(), "");
        depot.ouvrir();
        EXPECT_TRUE(estUuid(depot.appareil()));
        EXPECT_TRUE(depot.neuf());
        EXPECT_EQ(stockage.lireMeta("appareil"), depot.appareil());
        appareil = depot.appareil();
        // This note is what makes the second opening see a store already in use; without it neuf()
        // would have nothing to go by.
        depot.creer();
    }
    {
        Stockage stockage(dossier.chemin());
        Depot depot(stockage, horloge);
        depot.ouvrir();
        EXPECT_EQ(depot.appareil(), appareil);
        EXPECT_FALSE(depot.neuf());
        EXPECT_TRUE(depot.horloge());
        // Notes but no device id (e.g. the setting was lost): not a new installation.
        stockage.ecrireMeta("appareil", "");
    }
    Stockage stockage(dossier.chemin());
    Depot depot(stockage, horloge);
    depot.ouvrir();
    // An empty saved id is treated like a missing one: ouvrir makes a new id, while the note from
    // the first block still keeps neuf() false.
    EXPECT_NE(depot.appareil(), appareil);
    EXPECT_FALSE(depot.neuf());
}

TEST_F(DepotTest, TicksAreSavedAndIncreaseWithinOneMillisecond) {
    std::string a = depot.tic();
    std::string b = depot.tic();
    // A stamp is the milliseconds on 15 digits, a counter on 5 and the device id. The 13 digits of
    // kDebut get two leading zeros. The fixed widths let plain string comparison follow time
    // order, which the other tests rely on when they compare stamps. The clock stands still
    // between the two ticks, so the counter alone goes from 00000 to 00001.
    EXPECT_EQ(a, "001740816930123:00000:" + depot.appareil());
    EXPECT_EQ(b, "001740816930123:00001:" + depot.appareil());
    EXPECT_EQ(stockage.lireMeta("horloge"), b);
    EXPECT_EQ(depot.horloge(), b);
}

TEST_F(DepotTest, SubscribersAreCalledInOrderAndCanLeave) {
    std::vector<int> appels;
    auto quitter1 = depot.surChangement([&] { appels.push_back(1); });
    // An exception from one subscriber must not stop the round: the one registered after it is
    // still called, hence {1, 3}.
    depot.surChangement([] { throw std::runtime_error("abonné en panne"); });
    depot.surChangement([&] { appels.push_back(3); });
    depot.prevenir();
    EXPECT_EQ(appels, (std::vector<int>{1, 3}));
    quitter1();
    // Leaving twice is allowed, and the second call must not remove somebody else: subscriber 3
    // still answers the next round.
    quitter1();
    depot.prevenir();
    EXPECT_EQ(appels, (std::vector<int>{1, 3, 3}));
    // The fixture's own counter subscribed first, in SetUp, and heard both rounds despite the
    // subscriber that throws.
    EXPECT_EQ(notifications, 2);
}

TEST(DepotAbonnes, UnsubscribingAfterTheDepotIsGoneIsHarmless) {
    DossierTemporaire dossier;
    HorlogeReglable horloge{kDebut};
    Stockage stockage(dossier.chemin());
    // Each subscriber holds a token: how many hold it shows who keeps it.
    const auto jeton = std::make_shared<int>(0);
    // Declared outside the block so that both functions outlive the Depot they came from.
    std::function<void()> quitter;
    std::function<void()> quitterAutre;
    {
        Depot depot(stockage, horloge);
        quitter = depot.surChangement([jeton] { ++*jeton; });
        quitterAutre = depot.surChangement([jeton] { ++*jeton; });
        // One holder is the local jeton, the other two are the copies captured by the stored
        // subscribers. A further copy kept anywhere else would show here.
        ASSERT_EQ(jeton.use_count(), 3);
        quitterAutre();
        EXPECT_EQ(jeton.use_count(), 2) << "unsubscribing lets the subscriber go";
        depot.prevenir();
        EXPECT_EQ(*jeton, 1) << "only the one still subscribed hears";
    }
    // The unsubscribing function does not keep the Depot's subscribers alive...
    EXPECT_EQ(jeton.use_count(), 1);
    // ...and, called once the Depot is gone, it does nothing.
    EXPECT_NO_THROW(quitter());
    // This one had already left while the Depot lived, so the call covers both cases at once: a
    // second departure, and a departure after the end.
    EXPECT_NO_THROW(quitterAutre());
    EXPECT_EQ(*jeton, 1);
}

TEST_F(DepotTest, ANewNoteIsStoredAtOnceWithoutNotification) {
    Json note = depot.creer("dossier-1");
    EXPECT_EQ(stockee(texteDe(note, "id")), note);
    EXPECT_EQ(note["dossier_id"], "dossier-1");
    EXPECT_EQ(note["statut"], "a_traiter");
    EXPECT_EQ(note["cree_le"], "2025-03-01T08:15:30.123Z");
    EXPECT_EQ(note["modifie_le"], note["cree_le"]);
    // The note carries the clock's latest stamp, so creation takes one tick and nothing ticks
    // after it.
    EXPECT_EQ(note["hlc"], *depot.horloge());
    EXPECT_EQ(note["appareil"], depot.appareil());
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(depot.creer()["dossier_id"], nullptr);
}

TEST_F(DepotTest, AChangeThatChangesNothingWritesNothing) {
    Json note = depot.creer();
    const std::string id = texteDe(note, "id");
    // The saved clock is compared as well as the note, because a tick taken for a change that is
    // then dropped would leave the note intact and still move the clock.
    const Json horlogeAvant = stockage.lireMeta("horloge");
    // With five seconds gone, a stamp or an edit time written by mistake would differ from the
    // stored one.
    horloge.avancerDe(5000);

    // The function's result decides: on false, modifier still returns the note but takes no tick,
    // saves nothing and tells nobody.
    auto rendue = depot.modifier(id, [](Json&) { return false; });
    ASSERT_TRUE(rendue);
    EXPECT_EQ(stockee(id), note);
    EXPECT_EQ(stockage.lireMeta("horloge"), horlogeAvant);
    EXPECT_EQ(notifications, 0);

    // With no such note the result is empty, even though the function would have answered true.
    EXPECT_FALSE(depot.modifier("absente", [](Json&) { return true; }));
}

TEST_F(DepotTest, AChangeIsStampedWithSearchTextAndNotified) {
    Json note = depot.creer();
    const std::string id = texteDe(note, "id");
    horloge.avancerDe(1000);
    auto rendue = depot.modifier(id, [](Json& n) {
        n["titre"] = "Visite";
        n["blocs"] = Json::array({{{"id", "c1"}, {"type", "texte"}, {"texte", "ligne"}}});
        return true;
    });
    ASSERT_TRUE(rendue);
    Json lue = stockee(id);
    EXPECT_EQ(lue, *rendue);
    // The search text is rebuilt from the title and the text of the cards, joined by a line break;
    // the change itself never sets contenu.
    EXPECT_EQ(lue["contenu"], "Visite\nligne");
    EXPECT_EQ(lue["modifie_le"], "2025-03-01T08:15:31.123Z");
    EXPECT_EQ(lue["hlc"], stockage.lireMeta("horloge"));
    EXPECT_GT(texteDe(lue, "hlc"), texteDe(note, "hlc"));
    EXPECT_EQ(notifications, 1);
}

TEST_F(DepotTest, TitleWritesOnlyWhenTheTextDiffers) {
    Json note = depot.creer();
    const std::string id = texteDe(note, "id");
    depot.titre(id, " Chantier ");
    Json apres = stockee(id);
    EXPECT_EQ(apres["titre"], " Chantier ") << "kept as typed";
    EXPECT_EQ(notifications, 1);

    // The clock moves first, so that saving the same title again would show in the stamp and the
    // edit time.
    horloge.avancerDe(1000);
    depot.titre(id, " Chantier ");
    EXPECT_EQ(stockee(id), apres);
    EXPECT_EQ(notifications, 1);

    // Another device made the last change: a new title takes this device back.
    apres["appareil"] = "autre";
    // Written through the store, not the depot, so this step adds no notification and the final
    // count of 2 comes from the two real title changes.
    stockage.enregistrerNote(apres);
    depot.titre(id, "Chantier B");
    Json fin = stockee(id);
    EXPECT_NE(fin["modifie_le"], apres["modifie_le"]);
    EXPECT_GT(texteDe(fin, "hlc"), texteDe(apres, "hlc"));
    EXPECT_EQ(fin["appareil"], depot.appareil());
    EXPECT_EQ(notifications, 2);
}

TEST_F(DepotTest, StatusAndFolderChangeTheStampButNotTheEditTime) {
    Json note = depot.creer();
    const std::string id = texteDe(note, "id");
    horloge.avancerDe(1000);

    struct Cas {
        const char* nom;
        std::function<bool()> changer;
        std::function<bool()> refaire;
    };
    // The cases run in this order on one note. "ranger null" needs the folder d1 set just before
    // it: a new note already has a null folder, and moving it there would change nothing.
    const Cas cas[] = {
        {"statut", [&] { return depot.statut(id, "traite"); },
         [&] { return depot.statut(id, "traite"); }},
        {"ranger", [&] { return depot.ranger(id, "d1"); }, [&] { return depot.ranger(id, "d1"); }},
        {"ranger null", [&] { return depot.ranger(id, nullptr); },
         [&] { return depot.ranger(id, nullptr); }},
    };
    for (const auto& c : cas) {
        Json avant = stockee(id);
        const int notes = notifications;
        EXPECT_TRUE(c.changer()) << c.nom;
        Json apres = stockee(id);
        // The clock moved once, before the loop, so the three changes share one millisecond. Their
        // stamps still rise, through the counter.
        EXPECT_GT(texteDe(apres, "hlc"), texteDe(avant, "hlc")) << c.nom;
        // Compared with the note as created, one second earlier: a changed edit time would be
        // visible.
        EXPECT_EQ(apres["modifie_le"], note["modifie_le"]) << c.nom;
        EXPECT_EQ(apres["contenu"], note["contenu"]) << c.nom;
        EXPECT_EQ(notifications, notes + 1) << c.nom;
        EXPECT_FALSE(c.refaire()) << c.nom << ": same value again";
        EXPECT_EQ(stockee(id), apres) << c.nom;
    }
    EXPECT_EQ(stockee(id)["statut"], "traite");
    EXPECT_FALSE(depot.statut("absente", "traite"));
    EXPECT_FALSE(depot.ranger("absente", "d1"));
}

TEST_F(DepotTest, ADeletedNoteStaysAsATombstoneWithItsFiles) {
    Json note = depot.creer();
    const std::string id = texteDe(note, "id");
    depot.ajouterPdf(id, "%PDF-1.4 a", "a.pdf", std::nullopt);
    EXPECT_TRUE(depot.supprimer(id));

    // notes() leaves deleted notes out, toutesNotes() returns them too.
    EXPECT_TRUE(depot.notes().empty());
    auto toutes = depot.toutesNotes();
    ASSERT_EQ(toutes.size(), 1u);
    EXPECT_EQ(toutes[0]["supprime"], true);
    EXPECT_EQ(toutes[0]["modifie_le"], stockee(id)["modifie_le"]);
    EXPECT_TRUE(stockage.lireFichier(sha256Hex("%PDF-1.4 a")));
    // One for adding the PDF and one for the deletion; creation is silent, and so is the refused
    // deletion below.
    EXPECT_EQ(notifications, 2);
    EXPECT_FALSE(depot.supprimer("absente"));
}

TEST_F(DepotTest, OldTombstonesArePurgedAtOpeningWithTheFilesOnlyTheyUsed) {
    const std::string partage = "%PDF partagé";
    const std::string seul = "%PDF seul";
    Json vieille = depot.creer();
    Json recente = depot.creer();
    Json vivante = depot.creer();
    depot.ajouterPdf(texteDe(vieille, "id"), seul, "seul.pdf", std::nullopt);
    depot.ajouterPdf(texteDe(vieille, "id"), partage, "p.pdf", std::nullopt);
    // The same bytes give the same hash, so the old note and the living one point to a single
    // stored file.
    depot.ajouterPdf(texteDe(vivante, "id"), partage, "p.pdf", std::nullopt);
    depot.supprimer(texteDe(vieille, "id"));
    horloge.avancerDe(2 * kJourMs);
    depot.supprimer(texteDe(recente, "id"));
    // Deletions fall on day 0 and day 2 and the opening on day 31, which puts the two tombstones
    // at 31 and 29 days, on either side of the limit.
    horloge.avancerDe(29 * kJourMs);

    Stockage stockage2(dossier.chemin());
    Depot depot2(stockage2, horloge);
    // The purge happens during ouvrir, so a second Depot is opened on the same folder at the later
    // date.
    depot2.ouvrir();
    EXPECT_FALSE(stockage2.lireNote(texteDe(vieille, "id"))) << "31 days old";
    EXPECT_TRUE(stockage2.lireNote(texteDe(recente, "id"))) << "29 days old";
    EXPECT_TRUE(stockage2.lireNote(texteDe(vivante, "id")));
    EXPECT_FALSE(stockage2.lireFichier(sha256Hex(seul)));
    EXPECT_TRUE(stockage2.lireFichier(sha256Hex(partage)));
}

TEST_F(DepotTest, CleaningKeepsFilesOfDeletedNotesAndDrawingOrigins) {
    Json note = depot.creer();
    note["blocs"] = Json::array({{{"id", "p"},
                                  {"type", "photo"},
                                  {"texte", ""},
                                  {"cle", fichier("dessin", "jpeg")},
                                  {"origine", fichier("origine", "jpeg")},
                                  {"traits", Json::array()}}});
    // A note in the trash still counts as a user of its files, both the drawn picture and the
    // picture it was drawn on.
    note["supprime"] = true;
    stockage.enregistrerNote(note);
    // No note mentions this file. Its removal shows that the cleaning did run, so the two files
    // kept above were kept by choice.
    const std::string orphelin = fichier("orphelin");
    depot.nettoyer();
    EXPECT_TRUE(stockage.lireFichier(sha256Hex("dessin")));
    EXPECT_TRUE(stockage.lireFichier(sha256Hex("origine")));
    EXPECT_FALSE(stockage.lireFichier(orphelin));
}

TEST_F(DepotTest, CleaningKeepsFilesThatAnUnreadableRecordMentions) {
    const Json note = depot.creer();
    const std::string id = texteDe(note, "id");
    const std::string garde = fichier("gardé");
    const std::string orphelin = fichier("orphelin");
    // A damaged record whose summary could not list its files.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(stockage.fichier().c_str(), &db), SQLITE_OK);
    // The JSON stops after the hash with its brackets left open, so it cannot be parsed, and the
    // list of files in the summary is emptied. The hash survives only as text inside the damaged
    // record, and that must be enough to keep the file.
    const std::string sql = "UPDATE notes SET valeur = '{\"blocs\":[{\"cle\":\"" + garde +
                            "\"' WHERE id = '" + id + "';" +
                            "UPDATE resumes_notes SET fichiers = '' WHERE id = '" + id + "';";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    depot.nettoyer();
    EXPECT_TRUE(stockage.lireFichier(garde));
    EXPECT_FALSE(stockage.lireFichier(orphelin));
}

TEST_F(DepotTest, OnlyEmptyNotesAreThrownAway) {
    Json vide = depot.creer();
    Json titree = depot.creer();
    depot.titre(texteDe(titree, "id"), "x");
    Json carte = depot.creer();
    // A card without text is already content: this note must not be thrown away.
    depot.ajouterTexte(texteDe(carte, "id"), std::nullopt);
    // Setting the title and adding the card have notified, so what follows is counted from here.
    const int avant = notifications;

    horloge.avancerDe(1000);
    EXPECT_TRUE(depot.jeterSiVide(texteDe(vide, "id")));
    EXPECT_EQ(notifications, avant + 1);
    EXPECT_FALSE(depot.jeterSiVide(texteDe(titree, "id")));
    EXPECT_FALSE(depot.jeterSiVide(texteDe(carte, "id")));
    EXPECT_FALSE(depot.jeterSiVide("absente"));
    EXPECT_EQ(depot.notes().size(), 2u);

    // A stamped deletion is left, so that a phone that pulled the empty note
    // cannot send it back; thrown away once only.
    auto tombe = stockage.lireNote(texteDe(vide, "id"));
    ASSERT_TRUE(tombe);
    EXPECT_TRUE(boolDe(*tombe, "supprime"));
    EXPECT_GT(texteDe(*tombe, "hlc"), texteDe(vide, "hlc"));
    EXPECT_FALSE(depot.jeterSiVide(texteDe(vide, "id")));
    EXPECT_EQ(notifications, avant + 1);
    // The copy received is the note as created, with a stamp older than the tombstone's. It loses,
    // so recevoir counts no record taken.
    EXPECT_EQ(depot.recevoir(Json::array({vide}), Json::array()), 0);
    EXPECT_EQ(depot.notes().size(), 2u);
}

TEST_F(DepotTest, FoldedGroupsAndOwnerAreLocalSettings) {
    EXPECT_EQ(depot.plis("n"), Json::array());
    depot.retenirPlis("n", Json::array({"g1"}));
    EXPECT_EQ(depot.plis("n"), Json::array({"g1"}));
    EXPECT_EQ(notifications, 0);

    // The first call creates the identifier and the next returns the same one, so it has been
    // kept.
    std::string proprietaire = depot.proprietaire();
    EXPECT_TRUE(estUuid(proprietaire));
    EXPECT_EQ(depot.proprietaire(), proprietaire);
}

TEST_F(DepotTest, PhotoTextIsReadOnlyFromPhotoParts) {
    Json note = depot.creer();
    note["blocs"] = Json::array({
        {{"id", "p1"},
         {"type", "photo"},
         {"texte", ""},
         {"cle", "h"},
         {"ocr", "lu"},
         {"suite", Json::array({{{"id", "p2"}, {"cle", "h2"}},
                                {{"id", "pdf"}, {"type", "pdf"}, {"cle", "h3"}, {"nom", "x"}}})}},
        {{"id", "p3"}, {"type", "photo"}, {"texte", ""}, {"cle", "h"}, {"ocr", ""}},
    });
    stockage.enregistrerNote(note);
    const std::string id = texteDe(note, "id");
    struct Cas {
        const char* note;
        const char* partie;
        std::optional<std::string> attendu;
    };
    // p3 gives an empty string because its ocr field exists and is empty, while p2 gives no value
    // because it has no such field: callers can tell the two apart. The ids are raw pointers into
    // the string above, which has to outlive this table.
    const Cas cas[] = {{id.c_str(), "p1", "lu"},          {id.c_str(), "p2", std::nullopt},
                       {id.c_str(), "pdf", std::nullopt}, {id.c_str(), "p3", ""},
                       {id.c_str(), "x", std::nullopt},   {"absente", "p1", std::nullopt}};
    for (const auto& c : cas) {
        EXPECT_EQ(depot.textePhoto(c.note, c.partie), c.attendu) << c.partie;
    }
}

}  // namespace
}  // namespace fieldleaf::test
