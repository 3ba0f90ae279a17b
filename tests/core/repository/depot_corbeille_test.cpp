// The trash: listing, search, restore, delete for good, emptying, and the
// 30-day purge, on a real store with the injected clock.

#include <algorithm>

#include <gmock/gmock.h>

#include "tests/core/repository/depot_fixture.hpp"

namespace fieldleaf::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class CorbeilleTest : public DepotTest {
  protected:
    // A note with a title, optionally a PDF, deleted at the clock's instant.
    std::string supprimee(std::string_view titre, std::string_view pdf = {}) {
        const std::string id = texteDe(depot.creer(), "id");
        depot.titre(id, titre);
        // An empty pdf means no file. The content is the string itself, so a test can find the
        // file again by its sha256Hex.
        if (!pdf.empty()) depot.ajouterPdf(id, pdf, "doc.pdf", std::nullopt);
        depot.supprimer(id);
        return id;
    }

    // Keeps the order the depot gives, so the tests can check the sorting as well as the content.
    std::vector<std::string> idsCorbeille(std::string_view recherche = {}) {
        std::vector<std::string> ids;
        for (const auto& n : depot.corbeille(recherche)) ids.push_back(n.resume.id);
        return ids;
    }
};

TEST_F(CorbeilleTest, ListsDeletedNotesNewestDeletionFirstWithInstantTitleAndPicture) {
    const std::string photo = fichier("photo", "jpeg");
    const std::string ancienne = supprimee("Ancienne");
    horloge.avancerDe(1000);
    const std::string avecPhoto = texteDe(depot.creer(), "id");
    depot.modifier(avecPhoto, [&](Json& note) {
        note["blocs"] =
            Json::array({{{"id", "p"}, {"type", "photo"}, {"texte", ""}, {"cle", photo}}});
        return true;
    });
    horloge.avancerDe(1000);
    depot.supprimer(avecPhoto);
    // Neither a live note nor an empty one thrown away is in the trash.
    depot.titre(texteDe(depot.creer(), "id"), "Vivante");
    depot.jeterSiVide(texteDe(depot.creer(), "id"));

    const auto notes = depot.corbeille();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].resume.id, avecPhoto);
    // Created at one second and deleted at two: the instant shown is that of the deletion.
    EXPECT_EQ(notes[0].supprimeeMs, kDebut + 2000);
    EXPECT_EQ(notes[0].resume.photo, photo);
    EXPECT_EQ(notes[1].resume.id, ancienne);
    EXPECT_EQ(notes[1].supprimeeMs, kDebut);
    EXPECT_EQ(notes[1].resume.titre, "Ancienne");
    EXPECT_EQ(depot.nombreCorbeille(), 2);
}

// Both notes are deleted at the same clock instant, and the one deleted last still comes first.
TEST_F(CorbeilleTest, SearchFollowsTheListsRule) {
    const std::string deux = supprimee("Électricité du garage");
    const std::string une = supprimee("Électricité seule");
    struct Cas {
        const char* recherche;
        std::vector<std::string> attendus;
    };
    // A blank search filters nothing. Otherwise every word must be found, in any part of a word
    // and without regard to case or accents: "ELECTRI  gara" fits only the garage note, while
    // "tricite" fits both.
    const std::vector<Cas> cas = {
        {"", {une, deux}},        {"   ", {une, deux}}, {"ELECTRI  gara", {deux}},
        {"tricite", {une, deux}}, {"cuisine", {}},
    };
    for (const Cas& c : cas) {
        EXPECT_THAT(idsCorbeille(c.recherche), ElementsAreArray(c.attendus)) << c.recherche;
    }
}

// Deletes one note for each kind of folder, then restores them all. Only the folder still alive is
// kept; the other notes come back with none.
TEST_F(CorbeilleTest, RestoreUndeletesWithAFreshStampAndKeepsOnlyALiveFolder) {
    const std::string vivant = depot.creerDossier("Vivant");
    const std::string efface = depot.creerDossier("Effacé");
    struct Cas {
        const char* nom;
        Json dossier;
        Json attendu;
    };
    const std::vector<Cas> cas = {
        {"live folder", vivant, vivant},
        {"deleted folder", efface, nullptr},
        {"missing folder", "inconnu", nullptr},
        {"no folder", nullptr, nullptr},
    };
    std::vector<std::string> ids;
    for (const Cas& c : cas) {
        const std::string id = texteDe(depot.creer(c.dossier), "id");
        depot.titre(id, c.nom);
        depot.supprimer(id);
        ids.push_back(id);
    }
    // Deleted only now, so that the note was filed in it while the folder still existed.
    depot.supprimerDossier(efface);
    for (std::size_t i = 0; i < cas.size(); ++i) {
        const std::string avant = texteDe(stockee(ids[i]), "hlc");
        const int notees = notifications;
        ASSERT_TRUE(depot.restaurerNote(ids[i])) << cas[i].nom;
        const Json note = stockee(ids[i]);
        EXPECT_EQ(note["supprime"], false) << cas[i].nom;
        // Stamps are compared as text, which works because their numbers are padded to a fixed
        // width. The clock has not moved since the deletion, so the time alone cannot make the new
        // stamp greater.
        EXPECT_GT(texteDe(note, "hlc"), avant) << cas[i].nom;
        EXPECT_EQ(note["appareil"], depot.appareil()) << cas[i].nom;
        EXPECT_EQ(note["dossier_id"], cas[i].attendu) << cas[i].nom;
        EXPECT_EQ(notifications, notees + 1) << cas[i].nom;
    }
    EXPECT_THAT(idsCorbeille(), IsEmpty());

    // Only a note of the trash comes back: a live, missing or emptied one does not.
    const std::string videe = supprimee("Vidée");
    depot.supprimerDefinitivement(videe);
    for (const std::string& id : {ids[0], std::string("absente"), videe}) {
        EXPECT_FALSE(depot.restaurerNote(id)) << id;
    }
}

// Deleting for good empties the note but keeps its row, marked deleted and with a newer stamp.
// That stamp is what makes older copies lose when a phone sends them back.
TEST_F(CorbeilleTest, DeleteForGoodLeavesAStampedTombstoneThatOlderCopiesDoNotRevive) {
    const std::string partage = "%PDF partagé";
    const std::string id = supprimee("Relevé", "%PDF seul");
    depot.ajouterPdf(texteDe(depot.creer(), "id"), partage, "p.pdf", std::nullopt);
    // Taken before the note is emptied, this stands for what a phone may still hold: full content
    // under the older stamp.
    const Json copiePhone = stockee(id);
    const std::string avant = texteDe(copiePhone, "hlc");

    ASSERT_TRUE(depot.supprimerDefinitivement(id));
    const Json tombe = stockee(id);
    EXPECT_EQ(tombe["supprime"], true);
    EXPECT_EQ(tombe["titre"], "");
    EXPECT_THAT(tombe["blocs"], IsEmpty());
    EXPECT_EQ(tombe["contenu"], "");
    EXPECT_EQ(tombe["appareil"], depot.appareil());
    EXPECT_GT(texteDe(tombe, "hlc"), avant);
    EXPECT_EQ(tombe["cree_le"], copiePhone["cree_le"]);
    // The file used only by the emptied note goes with it, while the one held by a live note
    // stays.
    EXPECT_FALSE(stockage.lireFichier(sha256Hex("%PDF seul")));
    EXPECT_TRUE(stockage.lireFichier(sha256Hex(partage)));
    EXPECT_THAT(idsCorbeille(), IsEmpty());
    EXPECT_EQ(depot.nombreCorbeille(), 0);

    // A phone still holding the deleted copy, or even a live one of its time.
    Json vivante = copiePhone;
    // Only the flag changes and the stamp stays old, so being live does not help this copy win.
    vivante["supprime"] = false;
    EXPECT_EQ(depot.recevoir(Json::array({copiePhone, vivante}), Json::array()), 0);
    EXPECT_EQ(stockee(id)["titre"], "");
    // False means nothing was done: the call acts only on a deleted note that still has its
    // content.
    EXPECT_FALSE(depot.supprimerDefinitivement(id)) << "already emptied";
    EXPECT_FALSE(depot.supprimerDefinitivement(texteDe(depot.creer(), "id"))) << "not deleted";
}

// Empties three notes in one call and expects a single notification, where a restore gives one per
// note. The live note is left alone.
TEST_F(CorbeilleTest, EmptyingMakesEveryNoteATombstoneAndTellsOnce) {
    const std::vector<std::string> ids = {supprimee("Une", "%PDF 1"), supprimee("Deux", "%PDF 2"),
                                          supprimee("Trois")};
    const std::string vivante = texteDe(depot.creer(), "id");
    depot.titre(vivante, "Vivante");
    const int notees = notifications;

    EXPECT_EQ(depot.viderCorbeille(), 3);
    EXPECT_EQ(notifications, notees + 1);
    for (const std::string& id : ids) {
        EXPECT_EQ(stockee(id)["supprime"], true) << id;
        EXPECT_EQ(stockee(id)["titre"], "") << id;
    }
    EXPECT_FALSE(stockage.lireFichier(sha256Hex("%PDF 1")));
    EXPECT_FALSE(stockage.lireFichier(sha256Hex("%PDF 2")));
    EXPECT_EQ(stockee(vivante)["titre"], "Vivante");
    EXPECT_THAT(idsCorbeille(), IsEmpty());

    EXPECT_EQ(depot.viderCorbeille(), 0);
    EXPECT_EQ(notifications, notees + 1) << "nothing to empty, nobody told";
}

// The clock ends 31 days after the first two deletions and 29 after the last, one on each side of
// the 30-day limit.
TEST_F(CorbeilleTest, PurgeAtThirtyDaysTakesTrashNotesAndTombstonesWithTheirFiles) {
    const std::string vieille = supprimee("Vieille", "%PDF vieux");
    const std::string videe = supprimee("Vidée");
    depot.supprimerDefinitivement(videe);
    horloge.avancerDe(2 * kJourMs);
    const std::string recente = supprimee("Récente", "%PDF récent");
    horloge.avancerDe(29 * kJourMs);

    // A second depot is opened on the same folder, as at a new start of the program, and the old
    // entries are gone once it is open.
    Stockage stockage2(dossier.chemin());
    Depot depot2(stockage2, horloge);
    depot2.ouvrir();
    std::vector<std::string> ids;
    for (const auto& n : depot2.corbeille()) ids.push_back(n.resume.id);
    EXPECT_THAT(ids, ElementsAre(recente)) << "29 days old stays, 31 days old goes";
    EXPECT_FALSE(stockage2.lireNote(vieille));
    EXPECT_FALSE(stockage2.lireNote(videe)) << "a tombstone is purged like any deletion";
    // The file leaves with the purged note, while that of the recent one must remain, since the
    // note can still be restored.
    EXPECT_FALSE(stockage2.lireFichier(sha256Hex("%PDF vieux")));
    EXPECT_TRUE(stockage2.lireFichier(sha256Hex("%PDF récent")));
}

}  // namespace
}  // namespace fieldleaf::test
