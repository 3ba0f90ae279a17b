/*
 * Takes backups through their whole life: a store is planned and written as one zip archive, then
 * read back and merged into another store, and both stores are compared. Most tests fill "ici",
 * write "archive" and restore into "ailleurs", all three in one temporary folder. A restore
 * reaches its target through a function that lends it the repository for each step, which lets a
 * test slip other work in between. Archives that the program would not write come from Python or
 * from changing one bit, and refusals are compared by error code.
 */
#include "core/exchange/sauvegarde.hpp"

#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"
#include "core/exchange/fichier_note.hpp"
#include "core/model/note.hpp"
#include "tests/core/exchange/fixture.hpp"

namespace fieldleaf::test {
namespace {

namespace fs = std::filesystem;
using namespace echange;

// The temporary folder comes first because the two stores and the archive's path are built from
// it.
class SauvegardeTest : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    Magasin ici{dossier.chemin() / "ici"};
    Magasin ailleurs{dossier.chemin() / "ailleurs"};
    fs::path archive = dossier.chemin() / "Fieldleaf-sauvegarde-2025-03-01.fieldleaf";

    // Stands in for the engine: the step runs at once, on the calling thread. The function keeps a
    // reference to the store, so it must not outlive it.
    static SurMoteur sur(Magasin& m) {
        return [&m](const std::function<void(Depot&)>& f) { f(m.depot); };
    }
    int restaurer(Magasin& m, const fs::path& p) { return restaurerSauvegarde(p, sur(m)); }

    // Only the program's own error type becomes a code. Any other exception passes through and
    // fails the test, so a crash cannot look like an expected refusal.
    std::string code(const std::function<void()>& f) {
        try {
            f();
            return "ok";
        } catch (const Erreur& e) {
            return e.code();
        }
    }

    // Written through the store and not the repository, so the note keeps the fixed id and stamp
    // of the example instead of receiving new ones.
    void tutoriel(Magasin& m) {
        Json t = nouvelleNote(std::string(kIdExemple), "exemple", std::string(kTamponExemple),
                              "2025-01-01T00:00:00.000Z", nullptr);
        t["titre"] = "Bienvenue";
        m.stockage.enregistrerNote(t);
    }

    // An archive written by Python with this description.
    fs::path fabrique(const Json& description) {
        // The description is dumped twice: once into JSON text, then that text into a quoted,
        // escaped string that Python reads as a literal. For example {"a":1} becomes "{\"a\":1}".
        // Each call replaces the previous file, so use one before making the next.
        const fs::path p = dossier.chemin() / "python.fieldleaf";
        auto s = python(dossier.chemin(),
                        "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                        "z.writestr('sauvegarde.json', " +
                            Json(description.dump()).dump() + ")\nz.close()\n",
                        p);
        EXPECT_EQ(s.code, 0) << s.texte;
        return p;
    }
};

TEST_F(SauvegardeTest, AllerRetourDansUnStockageVide) {
    const std::string photo = ici.fichier("\xff\xd8 photo");
    // Both living notes show this PDF, each under its own name, so it must appear once in the
    // archive. The stored name "plan.pdf" has to survive the trip.
    const std::string pdf = ici.fichier("%PDF partagé", "pdf", "plan.pdf");
    const std::string dossierId = ici.depot.creerDossier("Chantiers");
    Json a =
        ici.note(Json::array({{{"id", "c1"}, {"type", "photo"}, {"cle", photo}},
                              {{"id", "c2"}, {"type", "pdf"}, {"cle", pdf}, {"nom", "plan.pdf"}}}),
                 "A");
    Json b = ici.note(
        Json::array({{{"id", "c3"}, {"type", "pdf"}, {"cle", pdf}, {"nom", "x.pdf"}}}), "B");
    ici.depot.ranger(texteDe(b, "id"), dossierId);
    // This note is deleted before the backup and has a photo of its own. Neither may reach the
    // archive, so the counts and lists below leave them out.
    Json supprimee = ici.note(
        Json::array({{{"id", "c4"}, {"type", "photo"}, {"cle", ici.fichier("\xff\xd8 seule")}}}),
        "C");
    ici.depot.supprimer(texteDe(supprimee, "id"));
    ici.depot.retenirNomsGroupes(Json::array({"Salon", "Cuisine"}));

    // Two notes and not three: the deleted one is not counted. The time passed in becomes both the
    // archive's date and the store's last backup date.
    PlanSauvegarde plan = sauvegarder(ici.depot, archive, kInstant);
    EXPECT_EQ(plan.notes, 2);
    EXPECT_EQ(plan.dossiers, 1);
    EXPECT_EQ(ici.stockage.lireMeta("sauvegarde_derniere"), "2025-03-01T08:15:30.123Z");
    EXPECT_TRUE(estSauvegarde(archive));

    // What Python and unzip see: the description first, then one stored
    // member per shared file, by hash.
    auto s = python(dossier.chemin(), R"(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print([(i.filename[:12], i.compress_type) for i in z.infolist()])
d = json.loads(z.read('sauvegarde.json'))
print(list(d.keys()), d['version'], d['cree_le'], len(d['notes']), d['nomsGroupes']['valeur'])
)",
                    archive);
    ASSERT_EQ(s.code, 0) << s.texte;
    // Files follow in hash order, so the smaller hash is expected first. The script cuts names to
    // 12 characters: "fichiers/" takes 9, which leaves 3 of the hash. The number 8 means deflated,
    // for the description, and 0 means stored as is.
    const std::string premier = std::min(photo, pdf).substr(0, 3);
    EXPECT_EQ(s.texte, "[('sauvegarde.j', 8), ('fichiers/" + premier + "', 0), ('fichiers/" +
                           std::max(photo, pdf).substr(0, 3) +
                           "', 0)]\n['format', 'version', 'proprietaire', 'cree_le', 'notes', "
                           "'dossiers', 'nomsGroupes', 'fichiers'] 1 2025-03-01T08:15:30.123Z 2 "
                           "['Salon', 'Cuisine']\n");
    // A second, independent reader tests the archive, so it is known to open outside the program
    // and outside Python.
    EXPECT_EQ(lancer("unzip -tq '" + archive.string() + "'").code, 0);

    SauvegardeLue lue = lireSauvegarde(archive);
    EXPECT_EQ(lue.notesVivantes(), 2);
    EXPECT_EQ(lue.creeLe, "2025-03-01T08:15:30.123Z");

    // Two notes and one folder make three: folders count like notes.
    EXPECT_EQ(restaurer(ailleurs, archive), 3);
    // Whole records are compared, stamps included. A restore into an empty store must copy them as
    // they are; new stamps would make them look like later changes.
    EXPECT_EQ(ailleurs.stockage.lireNote(texteDe(a, "id")),
              ici.stockage.lireNote(texteDe(a, "id")));
    EXPECT_EQ(ailleurs.stockage.lireNote(texteDe(b, "id")),
              ici.stockage.lireNote(texteDe(b, "id")));
    // The deleted note is absent altogether, not present and marked as deleted, and its photo is
    // missing from the list of hashes that follows.
    EXPECT_FALSE(ailleurs.stockage.lireNote(texteDe(supprimee, "id")));
    EXPECT_EQ(ailleurs.stockage.listerHashes(),
              (std::vector<std::string>{std::min(photo, pdf), std::max(photo, pdf)}));
    EXPECT_EQ(ailleurs.stockage.lireFichier(pdf), "%PDF partagé");
    EXPECT_EQ(texteDe(*ailleurs.stockage.lireDescripteur(pdf), "nom"), "plan.pdf");
    EXPECT_EQ(ailleurs.depot.nomsGroupes(), Json::array({"Salon", "Cuisine"}));
    // Its owner was the empty store's: the archive's is taken over.
    EXPECT_EQ(ailleurs.depot.proprietaire(), ici.depot.proprietaire());

    EXPECT_EQ(restaurer(ailleurs, archive), 0);  // already up to date
}

// With nothing alive to save, the backup still succeeds. The archive holds one member, the
// description, and its list of notes is empty from the first step of the walk.
TEST_F(SauvegardeTest, SeulementDesNotesSupprimeesDonneUneArchiveVide) {
    Json n =
        ici.note(Json::array({{{"id", "c"}, {"type", "photo"}, {"cle", ici.fichier("\xff\xd8")}}}));
    ici.depot.supprimer(texteDe(n, "id"));
    sauvegarder(ici.depot, archive, kInstant);
    zip::Lecteur l(archive);
    EXPECT_EQ(l.membres().size(), 1u);
    const SauvegardeLue lue = lireSauvegarde(archive);
    EXPECT_TRUE(ParcoursListe(lue.description, lue.notes).suivant().empty());
}

TEST_F(SauvegardeTest, UnFichierNonStockeRendLaSauvegardeIncompleteSansRienEcrire) {
    // The hash has the right length but no file was stored under it, so the backup cannot be
    // complete.
    ici.note(Json::array({{{"id", "c"}, {"type", "photo"}, {"cle", std::string(64, 'b')}}}));
    // A known text plays the earlier backup, so the test can tell whether it was touched.
    ecrireTexte(archive, "ancienne");
    EXPECT_EQ(code([&] { sauvegarder(ici.depot, archive, kInstant); }), "incomplete");
    EXPECT_EQ(lireTexte(archive), "ancienne");
    // A failed backup must not record a date, or the user would be told of a backup that does not
    // exist.
    EXPECT_TRUE(ici.stockage.lireMeta("sauvegarde_derniere").is_null());
    // The three entries are the two stores' folders and the old archive.
    EXPECT_EQ(std::distance(fs::directory_iterator(dossier.chemin()), {}), 3);  // no .partiel
}

TEST_F(SauvegardeTest, FusionParNoteRevivalEtCompte) {
    // The three notes start out identical in both stores. They then go separate ways: one changes
    // in the target, one changes in the source before the backup, and one is deleted in the
    // target.
    Json plusRecenteIci = ici.note(Json::array(), "v1");
    Json plusAncienneIci = ici.note(Json::array(), "w1");
    Json supprimeeApres = ici.note(Json::array(), "s");
    ailleurs.stockage.enregistrerNote(plusRecenteIci);
    ailleurs.stockage.enregistrerNote(plusAncienneIci);
    ailleurs.stockage.enregistrerNote(supprimeeApres);
    // One second later, the new title gets a stamp above the copy held elsewhere, so the archive's
    // version must win for this note.
    ici.horloge.avancerDe(1000);
    plusAncienneIci = *ici.depot.titre(texteDe(plusAncienneIci, "id"), "w2");
    sauvegarder(ici.depot, archive, kInstant);

    // The target's clock moves further, by five seconds against one, so its own edit and deletion
    // are stamped after what the archive holds.
    ailleurs.horloge.avancerDe(5000);
    ailleurs.depot.recevoir(Json::array(), Json::array());
    ailleurs.depot.titre(texteDe(plusRecenteIci, "id"), "v2");  // newer here
    ailleurs.depot.supprimer(texteDe(supprimeeApres, "id"));    // deleted after the backup
    const std::string proprietaire = ailleurs.depot.proprietaire();

    // The two are the note retitled w2 and the deleted one that comes back. The note titled v2 is
    // newer here, so it is kept and not counted.
    EXPECT_EQ(restaurer(ailleurs, archive), 2);
    EXPECT_EQ(texteDe(*ailleurs.depot.lire(texteDe(plusRecenteIci, "id")), "titre"), "v2");
    EXPECT_EQ(texteDe(*ailleurs.depot.lire(texteDe(plusAncienneIci, "id")), "titre"), "w2");
    Json revenue = *ailleurs.depot.lire(texteDe(supprimeeApres, "id"));
    // A restore brings back a note deleted after the backup. It is stamped again by this device,
    // above its old stamp; with the archived stamp alone, the later deletion would win over it.
    EXPECT_FALSE(boolDe(revenue, "supprime"));
    EXPECT_EQ(texteDe(revenue, "appareil"), ailleurs.depot.appareil());
    EXPECT_GT(texteDe(revenue, "hlc"), texteDe(supprimeeApres, "hlc"));
    // The store held the user's own notes: its owner stays.
    EXPECT_EQ(ailleurs.depot.proprietaire(), proprietaire);
    // The revived note is newer than its archived copy by now, so a second restore has nothing
    // left to do.
    EXPECT_EQ(restaurer(ailleurs, archive), 0);
}

// A store holding nothing but the untouched example counts as unused: the example is marked as
// deleted and the archive's owner is taken over.
TEST_F(SauvegardeTest, LeTutorielIntactEstRemplacePuisLeProprietaireRepris) {
    ici.note(Json::array(), "vraie");
    sauvegarder(ici.depot, archive, kInstant);
    tutoriel(ailleurs);
    restaurer(ailleurs, archive);
    EXPECT_TRUE(boolDe(*ailleurs.stockage.lireNote(kIdExemple), "supprime"));
    EXPECT_EQ(ailleurs.depot.proprietaire(), ici.depot.proprietaire());

    // An archive holding the tutorial keeps it.
    Magasin autre(dossier.chemin() / "autre");
    tutoriel(ici);
    sauvegarder(ici.depot, archive, kInstant);
    tutoriel(autre);
    restaurer(autre, archive);
    EXPECT_FALSE(boolDe(*autre.stockage.lireNote(kIdExemple), "supprime"));
}

// A version that is too high has its own code, apart from "illisible". A missing version is
// accepted, whereas a wrong format name, a list of the wrong type or a missing list is refused.
TEST_F(SauvegardeTest, ArchivesRefuseesOuLues) {
    struct Cas {
        const char* nom;
        Json description;
        const char* attendu;
    };
    const Json vide = Json::array();
    const Cas cas[] = {
        {"version 2",
         {{"format", "fieldleaf-sauvegarde"}, {"version", 2}, {"notes", vide}, {"dossiers", vide}},
         "version"},
        {"sans version",
         {{"format", "fieldleaf-sauvegarde"}, {"notes", vide}, {"dossiers", vide}},
         "ok"},
        {"mauvais format",
         {{"format", "brivane"}, {"notes", vide}, {"dossiers", vide}},
         "illisible"},
        {"notes pas une liste",
         {{"format", "fieldleaf-sauvegarde"}, {"notes", 1}, {"dossiers", vide}},
         "illisible"},
        {"sans dossiers", {{"format", "fieldleaf-sauvegarde"}, {"notes", vide}}, "illisible"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(code([&] { lireSauvegarde(fabrique(c.description)); }), c.attendu) << c.nom;
    // This takes the case without version by its index, so keep its place in the table. It has no
    // "cree_le" either, and that reads as an empty text, not as an error.
    EXPECT_EQ(lireSauvegarde(fabrique(cas[1].description)).creeLe, "");

    // A note file named like a backup: not one.
    ContenusStockes contenus(ici.stockage.fichier());
    // The file takes a backup's usual name while its content is a note's. Recognition must go by
    // the content, and a restore must refuse it.
    fabriquerFichierNote(ici.note(Json::array()), contenus, archive, "", kInstant);
    EXPECT_FALSE(estSauvegarde(archive));
    EXPECT_EQ(code([&] { restaurer(ailleurs, archive); }), "illisible");
}

// Descriptions that inflate (a few KiB deflated, MiB of empty lists): records
// that are not notes cost nothing to walk and store nothing; one record whose
// tree would explode is refused before anything is stored; plain notes of
// the same size are read as always.
TEST_F(SauvegardeTest, UneDescriptionQuiEnfleEstLueParEnregistrementOuRefusee) {
    // "notes" is a Python expression pasted into the script, so the large text is built there.
    // "restaurees" counts notes alone.
    struct Cas {
        const char* nom;
        const char* notes;  // Python: the text of the notes list's elements
        const char* attendu;
        int restaurees;
    };
    // The first case joins 300,000 empty lists, which makes 899,999 characters of separate tiny
    // records. The second puts a million lists inside a single record, and this one is refused.
    // The limit thus falls on one record and not on the total.
    const Cas cas[] = {
        {"listes vides", "','.join(['[]'] * 300000)", "ok", 0},
        {"une note de listes vides", "json.dumps({'id': 'n', 'hlc': '1', 'blocs': [[]] * 1000000})",
         "illisible", 0},
        {"notes ordinaires",
         "','.join(json.dumps({'id': '%036d' % i, 'titre': 'Relevé %d' % i, 'hlc': "
         "'001740000000000:00000:x', 'blocs': [{'id': 'b', 'type': 'texte', 'texte': 'x' * 40}]})"
         " for i in range(3000))",
         "ok", 3000},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A new store for each case, in a folder named after it, so the counts start from zero.
        Magasin vide{dossier.chemin() / c.nom};
        const fs::path p = dossier.chemin() / "enfle.fieldleaf";
        const auto s =
            python(dossier.chemin(),
                   std::string("import sys, json, zipfile\nnotes = ") + c.notes +
                       "\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                       "z.writestr('sauvegarde.json', '{\"format\": \"fieldleaf-sauvegarde\", "
                       "\"notes\": [' + notes + '], \"dossiers\": [[], {\"id\": \"d\", \"hlc\": "
                       "\"001740000000000:00000:x\"}]}')\n"
                       "z.close()\n",
                   p);
        ASSERT_EQ(s.code, 0) << s.texte;
        // The value stays at -1 when the restore throws, so a refusal cannot be taken for a
        // restore of nothing.
        int restaurees = -1;
        EXPECT_EQ(code([&] { restaurees = restaurer(vide, p); }), c.attendu);
        if (std::string(c.attendu) == "ok") {
            // The script's list of folders holds an empty list, which is skipped, and one real
            // folder. The results are therefore 0 + 1 and 3000 + 1.
            EXPECT_EQ(restaurees, c.restaurees + 1) << "and the folder";
            EXPECT_EQ(int(vide.depot.toutesNotes().size()), c.restaurees);
        } else {
            // Neither the oversized note nor the valid folder beside it may be stored, since the
            // refusal covers the whole archive.
            EXPECT_TRUE(vide.depot.toutesNotes().empty());
            EXPECT_TRUE(vide.depot.tousDossiers().empty());
        }
    }
}

TEST_F(SauvegardeTest, UneArchiveAbimeeNeChangeRien) {
    const std::string a = ici.fichier(std::string(10000, 'a'));
    const std::string b = ici.fichier(std::string(10000, 'b'));
    ici.note(Json::array({{{"id", "1"}, {"type", "photo"}, {"cle", a}},
                          {{"id", "2"}, {"type", "photo"}, {"cle", b}}}));
    sauvegarder(ici.depot, archive, kInstant);
    // The second file's bytes damaged: its CRC no longer matches.
    std::string octets = lireTexte(archive);
    // Files are written in hash order, so the larger hash comes second; the test picks the letter
    // that belongs to it. The bytes are stored without compression, which is why a run of 100 can
    // be found.
    const std::size_t i = octets.rfind(std::string(100, std::max(a, b) == a ? 'a' : 'b'));
    ASSERT_NE(i, std::string::npos);
    octets[i] ^= 1;
    ecrireTexte(archive, octets);
    const std::string proprietaire = ailleurs.depot.proprietaire();
    EXPECT_EQ(code([&] { restaurer(ailleurs, archive); }), "illisible");
    // The first file is intact and comes before the damaged one, yet it must not remain: a refused
    // restore leaves the store, its notes and its owner as they were.
    EXPECT_TRUE(ailleurs.stockage.listerHashes().empty());
    EXPECT_TRUE(ailleurs.depot.toutesNotes().empty());
    EXPECT_EQ(ailleurs.depot.proprietaire(), proprietaire);
}

TEST_F(SauvegardeTest, UnDisqueQuiSeRemplitLaisseLAncienneSauvegardeIntacte) {
    // 3 << 20 is 3 MiB, three times the limit set below, so the write is bound to fail partway.
    ici.note(Json::array(
        {{{"id", "1"}, {"type", "photo"}, {"cle", ici.fichier(std::string(3 << 20, 'p'))}}}));
    ecrireTexte(archive, "ancienne");
    // Planning and writing are called separately here, so that the limit covers the writing alone
    // and does not hinder the store.
    PlanSauvegarde plan = planifierSauvegarde(ici.depot, kInstant);
    ContenusStockes contenus(plan.base);
    // No file may grow past 1 MiB: writes beyond fail with EFBIG, as on a
    // full disk.
    rlimit avant{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &avant), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write returns an error that the code can report.
    auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = avant;
    // Only the soft limit is lowered. The hard one stays, so the process can raise the soft limit
    // again without special rights.
    limite.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    const std::string resultat = code([&] { ecrireSauvegarde(plan, contenus, archive, kInstant); });
    // The limit is lifted before the checks, so that a failing one does not leave the rest of the
    // run under it.
    setrlimit(RLIMIT_FSIZE, &avant);
    std::signal(SIGXFSZ, signal);
    EXPECT_EQ(resultat, "fichier");
    // The old archive survives because the new one is written under another name and takes its
    // place only when complete. The working file must also be removed after the failure.
    EXPECT_EQ(lireTexte(archive), "ancienne");
    EXPECT_FALSE(fs::exists(dossier.chemin() / ("." + archive.filename().string() + ".partiel")));
}

// Restored files reach the store before the note that shows them, so a cleaning in between would
// see them as unused.
TEST_F(SauvegardeTest, UnNettoyageDuStockagePendantLaRestaurationNePerdAucunFichier) {
    const std::string a = ici.fichier(std::string(1000, 'a'));
    const std::string b = ici.fichier(std::string(1000, 'b'));
    ici.note(Json::array({{{"id", "1"}, {"type", "photo"}, {"cle", a}},
                          {{"id", "2"}, {"type", "photo"}, {"cle", b}}}));
    sauvegarder(ici.depot, archive, kInstant);
    // Between two steps on the engine, a note deleted elsewhere cleans the
    // store of files no note shows yet.
    SurMoteur moteur = [&](const std::function<void(Depot&)>& f) {
        // The cleaning runs after each step the restore asks for, which covers the gaps between
        // steps wherever they fall.
        f(ailleurs.depot);
        ailleurs.depot.nettoyer();
    };
    EXPECT_EQ(restaurerSauvegarde(archive, moteur), 1);
    // Both files are still there although no note referred to them during the earlier cleanings.
    EXPECT_EQ(ailleurs.stockage.listerHashes(),
              (std::vector<std::string>{std::min(a, b), std::max(a, b)}));
}

// Two ways for a file to fail: "absent" is listed but has no member, and "faux" has a member whose
// bytes do not give the hash it is named by. Both are skipped without refusing the archive.
TEST_F(SauvegardeTest, UnFichierSansMembreOuAuxOctetsFauxEstSauteEtLaNoteGardeSaReference) {
    const std::string absent = sha256Hex("absent");
    const std::string faux = sha256Hex("annoncé");
    Json note = nouvelleNote("00000000-0000-4000-8000-000000000001", "autre",
                             "001740816930123:00000:autre", "2025-03-01T00:00:00.000Z", nullptr);
    note["blocs"] = Json::array({{{"id", "p"}, {"type", "photo"}, {"cle", absent}},
                                 {{"id", "q"}, {"type", "photo"}, {"cle", faux}}});
    // A copy with its own id and marked as deleted, to show that an archive may carry such a
    // record even though the program's own backups leave them out.
    Json supprimee = note;
    supprimee["id"] = "00000000-0000-4000-8000-000000000002";
    supprimee["supprime"] = true;
    const Json d = {{"format", "fieldleaf-sauvegarde"},
                    {"notes", Json::array({note, supprimee})},
                    {"dossiers", Json::array()},
                    {"fichiers", Json::array({{{"hash", absent}, {"type", "jpeg"}},
                                              {{"hash", faux}, {"type", "jpeg"}}})}};
    const fs::path p = dossier.chemin() / "python.fieldleaf";
    auto s = python(dossier.chemin(),
                    "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n"
                    "z.writestr('sauvegarde.json', " +
                        Json(d.dump()).dump() + ")\nz.writestr('fichiers/" + faux +
                        "', 'autre chose')\nz.close()\n",
                    p);
    ASSERT_EQ(s.code, 0) << s.texte;
    // One living note is reported but two records are restored: the summary leaves deleted notes
    // out, and the restore applies them.
    EXPECT_EQ(lireSauvegarde(p).notesVivantes(), 1);
    EXPECT_EQ(restaurer(ailleurs, p), 2);
    // The cards keep their keys, so the photos can appear later if their files arrive. The wrong
    // bytes must not be stored, because a file's key has to be the hash of its content.
    EXPECT_EQ(ailleurs.depot.lire(texteDe(note, "id"))->at("blocs"), note["blocs"]);
    EXPECT_TRUE(ailleurs.stockage.listerHashes().empty());
}

// The name depends on the UTC day alone, so devices in different zones agree on it.
TEST(NomSauvegarde, DateUtc) {
    // 00:30 on 2 March in UTC+1 is 23:30 on 1 March in UTC.
    EXPECT_EQ(nomSauvegarde(1'740'871'800'000), "Fieldleaf-sauvegarde-2025-03-01.fieldleaf");
    EXPECT_TRUE(estNomSauvegarde("Fieldleaf-sauvegarde-2025-03-01.fieldleaf"));
    // The match is case-sensitive and covers the whole name: a working file, with its leading dot
    // and its ".partiel", does not pass for a finished backup.
    EXPECT_FALSE(estNomSauvegarde("fieldleaf-sauvegarde-2025-03-01.fieldleaf"));
    EXPECT_FALSE(estNomSauvegarde(".Fieldleaf-sauvegarde-2025-03-01.fieldleaf.partiel"));
}

}  // namespace
}  // namespace fieldleaf::test
