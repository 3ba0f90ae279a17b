// The exchange operations as the page calls them, over the real lanes: the
// archive streamed on the worker lane, records on the engine.

#include <sys/stat.h>

#include <condition_variable>
#include <future>

#include <gtest/gtest.h>

#include "core/exchange/sauvegarde.hpp"
#include "core/pont/aiguilleur.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/moteur.hpp"
#include "tests/core/exchange/fixture.hpp"

namespace fieldleaf::test {
namespace {

namespace fs = std::filesystem;

// When "ok" is true, "valeur" is the operation's result; otherwise it is the error object, whose
// "code" the tests compare.
struct Reponse {
    bool ok;
    Json valeur;
};

// An engine and its dispatcher on a store of their own.
class Poste {
  public:
    // The store is opened on the engine, and get() waits for it, before the dispatcher exists. No
    // operation can therefore reach a repository that is not open yet.
    explicit Poste(const fs::path& dossier) : moteur_(dossier, horloge_) {
        moteur_.executer([](Depot& d) { d.ouvrir(); }).get();
        aiguilleur_ = std::make_unique<Aiguilleur>(moteur_, 2);
    }
    // The dispatcher was built on the engine, so it must go while the engine still lives. The
    // reset states this order openly; the declaration order of the members gives the same one.
    ~Poste() { aiguilleur_.reset(); }

    // Turns the callback into a blocking call. The promise is shared because the callback must own
    // it for as long as the dispatcher keeps it. It must be called once: a second set_value would
    // throw.
    Reponse appeler(const std::string& operation, Json arguments) {
        auto promesse = std::make_shared<std::promise<Reponse>>();
        auto futur = promesse->get_future();
        aiguilleur_->appeler(operation, std::move(arguments), [promesse](bool ok, Json v) {
            promesse->set_value({ok, std::move(v)});
        });
        EXPECT_EQ(futur.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        return futur.get();
    }
    // The value is returned even after a failed expectation, so the test continues with the error
    // object and its later comparisons fail too.
    Json ok(const std::string& operation, Json arguments) {
        Reponse r = appeler(operation, std::move(arguments));
        EXPECT_TRUE(r.ok) << operation << " " << r.valeur.dump();
        return r.valeur;
    }
    // Gives success and failure one form, a string, so that a refusal is checked in one line. A
    // call that succeeds by mistake shows as "ok".
    std::string code(const std::string& operation, Json arguments) {
        Reponse r = appeler(operation, std::move(arguments));
        return r.ok ? "ok" : texteDe(r.valeur, "code");
    }
    // Runs a function on the engine and waits for its result. Because of the wait, the function
    // may capture the caller's locals by reference.
    template <class F>
    auto surMoteur(F&& f) {
        return moteur_.executer(std::forward<F>(f)).get();
    }

  private:
    // The engine is built with the clock, so the clock is declared first. The dispatcher comes
    // last and so is destroyed first.
    HorlogeReglable horloge_{kInstant};
    Moteur moteur_;
    std::unique_ptr<Aiguilleur> aiguilleur_;
};

// Two independent stores under one folder: archives are written from "ici" and mostly read by
// "ailleurs", which starts without the notes and files they hold.
class OperationsEchangeTest : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    Poste ici{dossier.chemin() / "ici"};
    Poste ailleurs{dossier.chemin() / "ailleurs"};
    std::string chemin(const std::string& nom) { return (dossier.chemin() / nom).string(); }

    // A note with a photo whose bytes are stored directly.
    std::string notePhoto(const std::string& octets) {
        // The file is stored before the note that shows it, in one job on the engine, so no other
        // job can see the file without its note. The hash serves both as the file's key and as the
        // card's "cle".
        return ici.surMoteur([&](Depot& d) {
            const std::string hash = sha256Hex(octets);
            d.deposerFichier(Json{{"hash", hash}, {"type", "jpeg"}, {"taille", octets.size()}},
                             hacher(Octets(octets)));
            Json n = d.creer();
            d.modifier(texteDe(n, "id"), [&](Json& note) {
                note["titre"] = "Réunion";
                note["blocs"] = Json::array({{{"id", "p"}, {"type", "photo"}, {"cle", hash}}});
                return true;
            });
            return texteDe(n, "id");
        });
    }
};

// Follows one archive through the operations that can meet it: writing, reading its summary,
// recognising its kind, refusing it as a note, and restoring it twice.
TEST_F(OperationsEchangeTest, SauvegarderPuisRestaurerAilleurs) {
    notePhoto(std::string(200'000, 'p'));
    // The time is given without milliseconds and comes back with ".000": it is normalised before
    // it is stored and returned.
    Json r = ici.ok("sauvegarder",
                    {{"chemin", chemin("s.fieldleaf")}, {"maintenant", "2025-03-02T00:00:00Z"}});
    EXPECT_EQ(r, (Json{{"notes", 1},
                       {"dossiers", 0},
                       {"fichiers", 1},
                       {"derniere", "2025-03-02T00:00:00.000Z"}}));
    // The date of the last backup is also kept in the store, under the key that this line reads
    // back.
    EXPECT_EQ(ici.ok("lireMeta", {{"cle", "sauvegarde_derniere"}, {"defaut", nullptr}}),
              "2025-03-02T00:00:00.000Z");
    EXPECT_EQ(ici.ok("lireSauvegarde", {{"chemin", chemin("s.fieldleaf")}}),
              (Json{{"cree_le", "2025-03-02T00:00:00.000Z"}, {"notes", 1}, {"dossiers", 0}}));
    EXPECT_EQ(ici.ok("examinerFichier", {{"chemin", chemin("s.fieldleaf")}}),
              (Json{{"genre", "sauvegarde"}, {"titre", ""}}));
    // A backup offered as a note gets its own code rather than "illisible", so the caller can tell
    // the wrong kind of file from a damaged one.
    EXPECT_EQ(ailleurs.code("importerFichierNote", {{"chemin", chemin("s.fieldleaf")}}),
              "sauvegarde");

    // The first restore writes the single note. The second finds the same version already there
    // and counts nothing, so restoring again is harmless.
    EXPECT_EQ(ailleurs.ok("restaurerSauvegarde", {{"chemin", chemin("s.fieldleaf")}}),
              (Json{{"nombre", 1}}));
    EXPECT_EQ(ailleurs.ok("restaurerSauvegarde", {{"chemin", chemin("s.fieldleaf")}}),
              (Json{{"nombre", 0}}));
    EXPECT_EQ(ailleurs.surMoteur([](Depot& d) { return d.hashesFichiers().size(); }), 1u);
}

TEST_F(OperationsEchangeTest, ExporterPuisImporterUneNote) {
    const std::string id = notePhoto("\xff\xd8 photo");
    // The colon is replaced by an underscore and the extension is added; the accent and the spaces
    // are kept.
    EXPECT_EQ(ici.ok("nomFichierNote", {{"titre", "Réunion: lot 2"}, {"repli", "Note"}}),
              (Json{{"nom", "Réunion_ lot 2.brivane"}}));
    EXPECT_EQ(ici.ok("exporterNote", {{"noteId", id}, {"chemin", chemin("n.brivane")}}),
              Json::object());
    // The hidden name, the target's name between a dot and ".partiel", is the working file's. It
    // must be gone once the export has succeeded.
    EXPECT_FALSE(fs::exists(dossier.chemin() / ".n.brivane.partiel"));
    EXPECT_EQ(ici.ok("examinerFichier", {{"chemin", chemin("n.brivane")}}),
              (Json{{"genre", "note"}, {"titre", "Réunion"}}));
    Json importee = ailleurs.ok("importerFichierNote", {{"chemin", chemin("n.brivane")}});
    EXPECT_EQ(importee["titre"], "Réunion");
    // The note is read through the id that the import returned, with no assumption that it equals
    // the exported one. The photo's key must be the same, since it is the hash of its bytes.
    Json note = ailleurs.ok("lire", {{"id", importee["id"]}});
    EXPECT_EQ(note["blocs"][0]["cle"], sha256Hex("\xff\xd8 photo"));
    // A note that does not exist and a file that does not exist both answer "introuvable", while a
    // time that cannot be parsed is an "argument" error.
    EXPECT_EQ(ici.code("exporterNote", {{"noteId", "inconnue"}, {"chemin", chemin("x.brivane")}}),
              "introuvable");
    EXPECT_EQ(ici.code("importerFichierNote", {{"chemin", chemin("absent.brivane")}}),
              "introuvable");
    EXPECT_EQ(ici.code("sauvegarder", {{"chemin", chemin("s.fieldleaf")}, {"maintenant", "hier"}}),
              "argument");
}

TEST_F(OperationsEchangeTest, UneNoteAbimeeNeLaisseRienDansLeStockage) {
    const std::string id = notePhoto(std::string(5000, 'q'));
    ici.ok("exporterNote", {{"noteId", id}, {"chemin", chemin("n.brivane")}});
    std::string octets = lireTexte(chemin("n.brivane"));
    // Finding the run of q works because the picture's bytes lie unchanged in the archive. The
    // last window of 100 starts at byte 4900 of the 5000, and the XOR turns that q into a p
    // without changing the length.
    octets[octets.rfind(std::string(100, 'q'))] ^= 1;  // the picture's CRC fails
    ecrireTexte(chemin("n.brivane"), octets);
    EXPECT_EQ(ailleurs.code("importerFichierNote", {{"chemin", chemin("n.brivane")}}), "illisible");
    // The damage lies in the picture, not in the note's description. Neither the file nor the note
    // may stay behind, or the store would hold half an import.
    EXPECT_EQ(ailleurs.surMoteur([](Depot& d) { return d.hashesFichiers().size(); }), 0u);
    EXPECT_EQ(ailleurs.surMoteur([](Depot& d) { return d.toutesNotes().size(); }), 0u);
}

TEST_F(OperationsEchangeTest, SauvegardeAutoEtRappel) {
    notePhoto("\xff\xd8");
    const fs::path drive = dossier.chemin() / "Drive";
    fs::create_directories(drive);
    // The automatic backup takes its target from this stored setting: "id" is the folder's path
    // here, and "nom" is the name given back in the answer.
    ici.ok("ecrireMeta",
           {{"cle", "sauvegarde_auto"}, {"valeur", {{"id", drive.string()}, {"nom", "Drive"}}}});
    // Half an hour before midnight UTC still names the file after 1 March. A date taken in a local
    // zone east of UTC could give 2 March.
    Json r = ici.ok("tenterSauvegardeAuto", {{"maintenant", "2025-03-01T23:30:00.000Z"}});
    EXPECT_EQ(r, (Json{{"resultat", "faite"},
                       {"dossier", "Drive"},
                       {"derniere", "2025-03-01T23:30:00.000Z"}}));
    EXPECT_TRUE(fs::exists(drive / "Fieldleaf-sauvegarde-2025-03-01.fieldleaf"));
    EXPECT_EQ(ici.ok("nomSauvegarde", {{"maintenant", "2025-03-01T23:30:00.000Z"}}),
              (Json{{"nom", "Fieldleaf-sauvegarde-2025-03-01.fieldleaf"}}));
    // The last backup is thirty minutes old at this moment, so no reminder is shown.
    EXPECT_EQ(ici.ok("rappelSauvegarde", {{"maintenant", "2025-03-02T00:00:00Z"}}),
              (Json{{"afficher", false}, {"derniere", "2025-03-01T23:30:00.000Z"}}));
    fs::remove_all(drive);
    // The folder is gone, yet the operation itself succeeds: the failure is told in "resultat" and
    // "message". That is why ok() is used and not code().
    r = ici.ok("tenterSauvegardeAuto", {{"force", true}, {"maintenant", "2025-03-02T10:00:00Z"}});
    EXPECT_EQ(r["resultat"], "erreur");
    EXPECT_EQ(r["message"], "dossier introuvable");
    // A string is not accepted in place of a boolean, even one that means yes.
    EXPECT_EQ(ici.code("tenterSauvegardeAuto", {{"force", "oui"}}), "argument");
}

// Backups and exports hold notes: whatever the umask, and over a 0644 file
// of the same name, what they write is this user's only.
TEST_F(OperationsEchangeTest, SauvegardesEtExportsSontAuSeulUtilisateur) {
    const std::string id = notePhoto("\xff\xd8");
    const fs::path drive = dossier.chemin() / "Drive";
    fs::create_directories(drive);
    ici.ok("ecrireMeta",
           {{"cle", "sauvegarde_auto"}, {"valeur", {{"id", drive.string()}, {"nom", "Drive"}}}});
    // With an empty mask nothing is removed from the mode asked for at creation, so 0600 can only
    // come from the writing code itself.
    const mode_t avant = ::umask(0);
    struct Cas {
        std::string fichier, operation;
        Json arguments;
    };
    // The first field must be the path that the operation really writes. For the automatic backup
    // it is derived from "maintenant", so the date in the name and the one in the arguments go
    // together.
    const Cas cas[] = {
        {chemin("s.fieldleaf"), "sauvegarder", {{"chemin", chemin("s.fieldleaf")}}},
        {chemin("n.brivane"), "exporterNote", {{"noteId", id}, {"chemin", chemin("n.brivane")}}},
        {chemin("n.docx"),
         "exporterWord",
         {{"noteId", id},
          {"chemin", chemin("n.docx")},
          {"cartes", nullptr},
          {"photos", nullptr},
          {"langue", "fr"}}},
        {(drive / "Fieldleaf-sauvegarde-2025-03-01.fieldleaf").string(),
         "tenterSauvegardeAuto",
         {{"force", true}, {"maintenant", "2025-03-01T10:00:00Z"}}},
    };
    // The first pass creates the files. The second widens those same files to 0644 and writes over
    // them, so keeping the old file's mode would be caught.
    for (const bool remplace : {false, true}) {
        for (const Cas& c : cas) {
            SCOPED_TRACE(c.operation + (remplace ? " over a 0644 file" : ""));
            if (remplace) ::chmod(c.fichier.c_str(), 0644);
            ici.ok(c.operation, c.arguments);
            // The word "struct" is needed because a function has the same name. The mask 0777
            // keeps the permission bits alone, as st_mode also holds the kind of file.
            struct stat etat {};
            ASSERT_EQ(::stat(c.fichier.c_str(), &etat), 0);
            EXPECT_EQ(etat.st_mode & 0777, 0600u) << std::oct << (etat.st_mode & 0777);
        }
    }
    ::umask(avant);
}

TEST(OperationsEchangeSurUnFil, LesTroisEtapesSEnchainent) {
    // Without lanes (tests, the command line), appeler() runs the preparation,
    // the execution and the last step on the calling thread.
    DossierTemporaire dossier;
    // Each store has its own subfolder and the archive lies beside them, so the restore below can
    // get the note and its photo from nowhere but the archive.
    Magasin m(dossier.chemin() / "m");
    m.note(Json::array({{{"id", "p"}, {"type", "photo"}, {"cle", m.fichier("\xff\xd8 x")}}}));
    const std::string chemin = (dossier.chemin() / "s.fieldleaf").string();
    Json r = appeler(m.depot, "sauvegarder",
                     {{"chemin", chemin}, {"maintenant", "2025-03-01T00:00:00Z"}});
    EXPECT_EQ(r["fichiers"], 1);
    Magasin vide(dossier.chemin() / "vide");
    EXPECT_EQ(appeler(vide.depot, "restaurerSauvegarde", {{"chemin", chemin}}),
              (Json{{"nombre", 1}}));
}

}  // namespace
}  // namespace fieldleaf::test
