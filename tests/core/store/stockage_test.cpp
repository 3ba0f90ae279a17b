/*
 * Exercises the SQLite-backed store of notes, folders, files and settings through its public calls
 * and, where the state on disk matters, through a second, raw connection. The fixture gives each
 * of its tests a store that is already open; the other suites build and open their own. Several
 * tests let one store go out of scope, alter the database with sqlDirect, then open another on the
 * same directory to see what opening repairs, upgrades or refuses. The last suites follow what is
 * derived from the records: summaries, stamps, referenced files and the journal of changes.
 */
#include "core/store/stockage.hpp"

#include <sys/stat.h>

#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/base/adresses.hpp"
#include "core/model/identifiants.hpp"
#include "tests/support/dossier_temporaire.hpp"

namespace fieldleaf {
namespace {

class StockageTest : public ::testing::Test {
  protected:
    test::DossierTemporaire dossier;
    // Declared after the directory because it takes its path: members are built in declaration
    // order and destroyed in reverse, so the directory outlives the store.
    Stockage stockage{dossier.chemin()};

    void SetUp() override { stockage.ouvrir(); }

    // Hash and size are computed from the bytes, so the descriptor matches them. A test that wants
    // a mismatch has to hash other bytes or alter the result. Without a name, "nom" is present as
    // JSON null.
    Json descripteur(std::string_view octets, std::string type, Json nom = nullptr) {
        return Json{{"hash", sha256Hex(octets)},
                    {"type", std::move(type)},
                    {"taille", octets.size()},
                    {"nom", std::move(nom)}};
    }
};

// Runs SQL on the database file with a separate connection.
std::string sqlDirect(const std::filesystem::path& fichier, const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(fichier.string().c_str(), &db), SQLITE_OK);
    std::string resultat;
    char* erreur = nullptr;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* sortie, int n, char** valeurs, char**) {
            auto& s = *static_cast<std::string*>(sortie);
            for (int i = 0; i < n; ++i) {
                // The separator goes in only once there is text, so a single value comes back
                // bare, like "wal" for the journal mode, while two values give "a|b". Rows are run
                // together the same way, and a leading empty value leaves no mark.
                if (!s.empty()) s += "|";
                // SQLite hands over a null pointer for an SQL NULL, which must not be appended to
                // a std::string.
                s += valeurs[i] ? valeurs[i] : "NULL";
            }
            // Any other value would make sqlite3_exec stop and report an abort.
            return 0;
        },
        &resultat, &erreur);
    // sqlite3_exec leaves the message null when it succeeds, so this one check covers the whole
    // SQL text. EXPECT does not return, so the cleanup below still runs after a failure.
    EXPECT_EQ(erreur, nullptr) << (erreur ? erreur : "");
    // The message was allocated by SQLite and has to be released by it; a null pointer is
    // accepted.
    sqlite3_free(erreur);
    sqlite3_close(db);
    return resultat;
}

TEST_F(StockageTest, MetaDistinguishesStoredValuesFromTheDefault) {
    const Json defaut = "defaut";
    EXPECT_EQ(stockage.lireMeta("jamais", defaut), defaut);
    // Without a default, a key that was never written reads as JSON null, so a caller who must
    // tell it from a stored null has to pass another default.
    EXPECT_EQ(stockage.lireMeta("jamais"), nullptr);

    struct Cas {
        const char* cle;
        Json valeur;
    };
    const Cas cas[] = {
        {"nul", nullptr},
        {"texte", "fr"},
        {"nombre", 42.5},
        {"booleen", false},
        {"liste", Json::array({"a", "b"})},
        {"objet", Json{{"z", 1}, {"a", Json::array()}}},
    };
    for (const auto& c : cas) {
        stockage.ecrireMeta(c.cle, c.valeur);
        // The non-null default matters for the "nul" case: a store that confused a stored null
        // with a missing key would return "defaut" here.
        Json lu = stockage.lireMeta(c.cle, defaut);
        EXPECT_EQ(lu, c.valeur) << c.cle;
        // The "objet" case has z before a, so a store that sorted its keys would give a different
        // text.
        EXPECT_EQ(lu.dump(), c.valeur.dump()) << c.cle << ": key order kept";
    }
    stockage.ecrireMeta("texte", "en");
    EXPECT_EQ(stockage.lireMeta("texte", defaut), "en");
}

TEST_F(StockageTest, MetaKeysAreDataNotSql) {
    // Pasted into a statement, this key would close the string literal and drop the notes table.
    // The note saved afterwards shows that the table is still there.
    const std::string cle = "x'); DROP TABLE notes; --";
    stockage.ecrireMeta(cle, 1);
    EXPECT_EQ(stockage.lireMeta(cle), 1);
    stockage.enregistrerNote(Json{{"id", "n"}});
    EXPECT_EQ(stockage.listerNotes().size(), 1u);
}

TEST_F(StockageTest, RecordsAreKeptWholeAndReadsAreCopies) {
    Json note = {{"id", "b"}, {"titre", "T"}, {"inconnu", {{"x", 1}}}, {"blocs", Json::array()}};
    stockage.enregistrerNote(note);
    // Changing the caller's object after the save must not reach the store, just as changing a
    // returned object must not further down.
    note["titre"] = "changé en mémoire";

    auto lu = stockage.lireNote("b");
    ASSERT_TRUE(lu);
    EXPECT_EQ((*lu)["titre"], "T");
    // The field "inconnu" and the order of the fields both survive, so the record is not rebuilt
    // from a fixed list of fields.
    EXPECT_EQ(lu->dump(), R"({"id":"b","titre":"T","inconnu":{"x":1},"blocs":[]})");

    (*lu)["titre"] = "changé après lecture";
    EXPECT_EQ((*stockage.lireNote("b"))["titre"], "T");

    Json dossier = {{"id", "d"}, {"nom", "Chantier"}};
    stockage.enregistrerDossier(dossier);
    dossier["nom"] = "autre";
    auto dossiers = stockage.listerDossiers();
    dossiers[0]["nom"] = "encore";
    EXPECT_EQ(stockage.listerDossiers()[0]["nom"], "Chantier");
}

TEST_F(StockageTest, NotesAreListedByIdAndErasedForGood) {
    // The ids go in out of order, so the sorted result below cannot come from insertion order. The
    // second write of "a" replaces the first, which leaves three notes, not four.
    for (const char* id : {"c", "a", "b"}) stockage.enregistrerNote(Json{{"id", id}});
    stockage.enregistrerNote(Json{{"id", "a"}, {"titre", "remplacée"}});

    auto notes = stockage.listerNotes();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0]["id"], "a");
    EXPECT_EQ(notes[0]["titre"], "remplacée");
    EXPECT_EQ(notes[1]["id"], "b");
    EXPECT_EQ(notes[2]["id"], "c");

    stockage.effacerNote("b");
    // Erasing an id that is not there is accepted silently.
    stockage.effacerNote("absente");
    EXPECT_FALSE(stockage.lireNote("b"));
    EXPECT_EQ(stockage.listerNotes().size(), 2u);
}

TEST_F(StockageTest, ANotesStampIsReadWithoutTheRecord) {
    stockage.enregistrerNote(Json{{"id", "texte"}, {"hlc", "000000000000001:00000:a"}});
    stockage.enregistrerNote(Json{{"id", "nombre"}, {"hlc", 12}});
    stockage.enregistrerNote(Json{{"id", "sans"}});
    // Three outcomes are kept apart: the text of "hlc", an empty string when the note exists but
    // its "hlc" is missing or not text, and nullopt when there is no such note.
    EXPECT_EQ(stockage.tamponNote("texte"), "000000000000001:00000:a");
    EXPECT_EQ(stockage.tamponNote("nombre"), "");
    EXPECT_EQ(stockage.tamponNote("sans"), "");
    EXPECT_EQ(stockage.tamponNote("absente"), std::nullopt);
}

TEST_F(StockageTest, RecordsWithoutTextKeyAreRefused) {
    // In turn: no id, an id that is a number, and a value that is not an object at all.
    for (const Json& mauvais : {Json{{"titre", "x"}}, Json{{"id", 3}}, Json("texte")}) {
        EXPECT_THROW(stockage.enregistrerNote(mauvais), ErreurStockage) << mauvais;
        EXPECT_THROW(stockage.enregistrerDossier(mauvais), ErreurStockage) << mauvais;
    }
    // These two bytes are not valid UTF-8, so the title cannot be written out as JSON. Callers
    // must still see ErreurStockage, and nothing may have been saved.
    EXPECT_THROW(stockage.enregistrerNote(Json{{"id", "n"}, {"titre", "\xff\xfe"}}),
                 ErreurStockage);
    EXPECT_TRUE(stockage.listerNotes().empty());
    EXPECT_TRUE(stockage.listerDossiers().empty());
}

TEST_F(StockageTest, ContentsAreTypedByDescriptorKind) {
    struct Cas {
        const char* type;
        std::optional<std::string> mime;
    };
    // The last type has no MIME type: its bytes are stored and read like the others, and only mime
    // stays empty.
    const Cas cas[] = {{"jpeg", "image/jpeg"},
                       {"png", "image/png"},
                       {"pdf", "application/pdf"},
                       {"ifc", "application/gzip"},
                       {"autre", std::nullopt}};
    for (const auto& c : cas) {
        // The zero byte in the middle would cut the content short wherever it was handled as a C
        // string. Including the type makes each content, and so each hash, different, hence five
        // files at the end.
        std::string octets = std::string("contenu ") + c.type + std::string(1, '\0') + "fin";
        stockage.ecrireFichier(descripteur(octets, c.type), octets);
        auto contenu = stockage.lireContenu(sha256Hex(octets));
        ASSERT_TRUE(contenu) << c.type;
        EXPECT_EQ(contenu->octets, octets) << c.type;
        EXPECT_EQ(contenu->mime, c.mime) << c.type;
        EXPECT_EQ(stockage.lireFichier(sha256Hex(octets)), octets) << c.type;
    }
    EXPECT_EQ(stockage.listerFichiers().size(), 5u);
}

TEST_F(StockageTest, WritingAFileAgainReplacesItsDescriptor) {
    const std::string octets = "%PDF-1.4";
    stockage.ecrireFichier(descripteur(octets, "pdf", "a.pdf"), octets);
    // Same bytes, same hash, so this addresses the same entry: one file remains, under the newer
    // name.
    stockage.ecrireFichier(descripteur(octets, "pdf", "b.pdf"), octets);
    auto fichiers = stockage.listerFichiers();
    ASSERT_EQ(fichiers.size(), 1u);
    EXPECT_EQ(fichiers[0]["nom"], "b.pdf");
    EXPECT_EQ(*stockage.lireDescripteur(sha256Hex(octets)), fichiers[0]);
}

TEST_F(StockageTest, EmptyContentIsStoredAsEmptyBytes) {
    stockage.ecrireFichier(descripteur("", "pdf"), "");
    // The result must hold an empty string; nullopt would mean that no such file is stored, and
    // the comparison would fail.
    EXPECT_EQ(stockage.lireFichier(sha256Hex("")), std::string());
}

TEST_F(StockageTest, AFileWhoseKeyDoesNotMatchItsBytesIsRefused) {
    const std::string octets = "octets";
    // Three ways to break the key: a well-formed hash of other bytes, text that is not a hash, and
    // no hash at all. Each refusal must leave neither a descriptor nor content behind.
    Json faux = descripteur("autres octets", "jpeg");
    Json invalide = descripteur(octets, "jpeg");
    invalide["hash"] = "../../etc/passwd";
    Json sansCle = descripteur(octets, "jpeg");
    sansCle.erase("hash");
    for (const Json& d : {faux, invalide, sansCle}) {
        EXPECT_THROW(stockage.ecrireFichier(d, octets), ErreurStockage) << d;
    }
    EXPECT_TRUE(stockage.listerFichiers().empty());
    EXPECT_FALSE(stockage.lireFichier(sha256Hex("autres octets")));
}

TEST_F(StockageTest, AddressesExistOnlyWhileContentIsStored) {
    const std::string octets = "jpeg";
    const std::string hash = sha256Hex(octets);
    EXPECT_FALSE(stockage.urlFichier(hash));

    stockage.ecrireFichier(descripteur(octets, "jpeg"), octets);
    auto url = stockage.urlFichier(hash);
    ASSERT_TRUE(url);
    // The address is frozen: the page and the host's scheme handler answer it.
    EXPECT_EQ(*url, "fieldleaf://app/f/" + hash);
    // The literal above pins the address itself; this line ties the shared constant to it, so
    // changing either one alone fails the test.
    EXPECT_EQ(*url, std::string(kAdresseFichiers) + hash);
    EXPECT_EQ(stockage.urlFichier(hash), url);

    stockage.effacerFichier(hash);
    EXPECT_FALSE(stockage.urlFichier(hash));
    EXPECT_FALSE(stockage.lireFichier(hash));
    EXPECT_FALSE(stockage.lireDescripteur(hash));
    EXPECT_TRUE(stockage.listerFichiers().empty());
    stockage.effacerFichier(hash);  // already gone: nothing to do
}

TEST_F(StockageTest, ATransactionIsAllOrNothing) {
    try {
        Transaction transaction(stockage);
        stockage.enregistrerNote(Json{{"id", "a"}});
        {
            Transaction interne(stockage);
            stockage.enregistrerNote(Json{{"id", "b"}});
            // Validating the inner transaction is not final. The exception leaves the outer one
            // unvalidated, so "b" is undone together with "a".
            interne.valider();
        }
        throw std::runtime_error("panne");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(stockage.listerNotes().empty());

    {
        Transaction transaction(stockage);
        stockage.enregistrerNote(Json{{"id", "a"}});
        {
            // Here the inner transaction ends without valider. The outer one must remain usable
            // and still commit "a".
            Transaction interne(stockage);
            stockage.enregistrerNote(Json{{"id", "b"}});
        }  // the inner part alone is undone
        transaction.valider();
    }
    auto notes = stockage.listerNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["id"], "a");
}

TEST_F(StockageTest, AFileWriteInsideARolledBackTransactionLeavesNoTrace) {
    const std::string octets = "jpeg";
    {
        Transaction transaction(stockage);
        stockage.ecrireFichier(descripteur(octets, "jpeg"), octets);
        // The pending write is already visible through the store that made it; once the scope ends
        // without valider, the address and the descriptor both go.
        EXPECT_TRUE(stockage.urlFichier(sha256Hex(octets)));
    }
    EXPECT_FALSE(stockage.urlFichier(sha256Hex(octets)));
    EXPECT_TRUE(stockage.listerFichiers().empty());
}

TEST(StockageOuverture, DataSurvivesReopeningWithDurableSettings) {
    test::DossierTemporaire dossier;
    {
        // This subdirectory does not exist yet, so the store has to create it.
        Stockage stockage(dossier.chemin() / "sous-dossier");
        stockage.ouvrir();
        stockage.enregistrerNote(Json{{"id", "n"}, {"titre", "gardée"}});
        stockage.ecrireMeta("appareil", "x");
    }
    // The first store was destroyed with its block, so what is read below comes from disk.
    Stockage stockage(dossier.chemin() / "sous-dossier");
    stockage.ouvrir();
    EXPECT_EQ((*stockage.lireNote("n"))["titre"], "gardée");
    EXPECT_EQ(stockage.lireMeta("appareil"), "x");

    auto fichier = stockage.fichier();
    // Write-ahead logging and user_version are both recorded in the database file, which is why a
    // separate connection can check them.
    EXPECT_EQ(sqlDirect(fichier, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(sqlDirect(fichier, "PRAGMA user_version"), std::to_string(kVersionSchema));
}

// SQLite alone would make the database 0644 (less the umask) and give the
// journals its mode: the store is this user's only, whatever the umask.
TEST(StockageOuverture, TheDatabaseAndItsJournalsAreThisUsersOnly) {
    test::DossierTemporaire dossier;
    // With a zero mask the process removes no permission bits, so the modes checked below have to
    // come from the store. The mask belongs to the whole process and is put back once the files
    // exist.
    const mode_t avant = ::umask(0);
    Stockage stockage(dossier.chemin());
    stockage.ouvrir();
    stockage.enregistrerNote(Json{{"id", "n"}, {"titre", "privée"}});
    ::umask(avant);
    // The store must still be open here: SQLite normally removes the -wal and -shm files when the
    // last connection closes.
    for (const char* fin : {"", "-wal", "-shm"}) {
        const auto chemin = dossier.chemin() / (std::string(kFichierBase) + fin);
        ASSERT_TRUE(std::filesystem::exists(chemin)) << chemin;
        EXPECT_EQ(std::filesystem::status(chemin).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << chemin;
    }
}

TEST(StockageOuverture, AnOlderDatabaseGetsTheMissingCollectionsAndKeepsItsRecords) {
    test::DossierTemporaire dossier;
    auto fichier = dossier.chemin() / std::string(kFichierBase);
    // Lays out a version 1 database by hand, with notes and settings but no tables for folders,
    // files or summaries, so opening has to add those without losing the two rows.
    sqlDirect(fichier,
              "CREATE TABLE notes (id TEXT PRIMARY KEY NOT NULL, valeur TEXT NOT NULL);"
              "CREATE TABLE meta (cle TEXT PRIMARY KEY NOT NULL, valeur TEXT NOT NULL);"
              "INSERT INTO notes VALUES ('n', '{\"id\":\"n\",\"titre\":\"ancienne\"}');"
              "INSERT INTO meta VALUES ('appareil', '\"dev\"');"
              "PRAGMA user_version=1;");

    Stockage stockage(dossier.chemin());
    stockage.ouvrir();
    EXPECT_EQ((*stockage.lireNote("n"))["titre"], "ancienne");
    EXPECT_EQ(stockage.lireMeta("appareil"), "dev");
    stockage.enregistrerDossier(Json{{"id", "d"}});
    // A descriptor with just a hash and a type is enough; size and name are not required.
    stockage.ecrireFichier(Json{{"hash", sha256Hex("x")}, {"type", "png"}}, "x");
    EXPECT_EQ(stockage.listerDossiers().size(), 1u);
    EXPECT_EQ(stockage.listerFichiers().size(), 1u);
    EXPECT_EQ(sqlDirect(fichier, "PRAGMA user_version"), std::to_string(kVersionSchema));
    // Summaries are made for the records that were there.
    ASSERT_EQ(stockage.listerResumes().size(), 1u);
    EXPECT_EQ(stockage.listerResumes()[0].titre, "ancienne");
}

// Words indexed by a program whose search keys kept œ, æ and ß whole are made
// again once, at the first open by this one; not at every open.
TEST(StockageOuverture, DerivedDataOfAnEarlierSearchKeyRuleIsMadeAgainOnce) {
    test::DossierTemporaire dossier;
    auto fichier = dossier.chemin() / std::string(kFichierBase);
    {
        Stockage stockage(dossier.chemin());
        stockage.ouvrir();
        stockage.enregistrerNote(Json{{"id", "n"}, {"titre", "Œuvre"}});
    }
    // The cases run in order on the same file, with a false summary title as the probe. With the
    // version mark in place, opening leaves "périmé" alone, so nothing was rebuilt. With the mark
    // deleted, the title returns to "Œuvre", taken from the record.
    const struct {
        const char* sql;
        const char* titre;
    } cas[] = {
        {"UPDATE resumes_notes SET titre = 'périmé';", "périmé"},
        {"UPDATE resumes_notes SET titre = 'périmé';"
         "DELETE FROM meta WHERE cle = 'version_cles_recherche';",
         "Œuvre"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.sql);
        sqlDirect(fichier, c.sql);
        Stockage stockage(dossier.chemin());
        stockage.ouvrir();
        ASSERT_EQ(stockage.listerResumes().size(), 1u);
        EXPECT_EQ(stockage.listerResumes()[0].titre, c.titre);
        // The mark must be there after both openings: kept in the first case, written again in the
        // second.
        EXPECT_EQ(stockage.lireMeta("version_cles_recherche"), 2);
    }
}

TEST(StockageOuverture, AFileThatIsNotADatabaseFailsWithSqlitesText) {
    test::DossierTemporaire dossier;
    {
        std::ofstream sortie(dossier.chemin() / std::string(kFichierBase), std::ios::binary);
        // The file needs content to be rejected, since SQLite takes an empty file for a new
        // database.
        sortie << std::string(4096, 'x');
    }
    Stockage stockage(dossier.chemin());
    try {
        stockage.ouvrir();
        FAIL() << "opened a file that is not a database";
    } catch (const ErreurStockage& e) {
        EXPECT_STREQ(e.what(), "file is not a database");
        EXPECT_EQ(e.codeSqlite(), SQLITE_NOTADB);
    }
    // A failed opening leaves the store closed, and later calls throw as they do before any
    // opening.
    EXPECT_FALSE(stockage.estOuvert());
    EXPECT_THROW(stockage.listerNotes(), ErreurStockage);
}

TEST(StockageOuverture, ANewerSchemaIsRefusedAndLeftUntouched) {
    test::DossierTemporaire dossier;
    auto fichier = dossier.chemin() / std::string(kFichierBase);
    // One above the version this program knows. The table "autre" makes it a database with content
    // of its own.
    sqlDirect(fichier, "CREATE TABLE autre (x); PRAGMA user_version=" +
                           std::to_string(kVersionSchema + 1) + ";");
    Stockage stockage(dossier.chemin());
    EXPECT_THROW(stockage.ouvrir(), ErreurStockage);
    // A count of 0 shows that the version was checked before any table was created.
    EXPECT_EQ(sqlDirect(fichier, "SELECT count(*) FROM sqlite_schema WHERE name='notes'"), "0");
}

TEST(StockageOuverture, NothingWorksBeforeOpening) {
    test::DossierTemporaire dossier;
    Stockage stockage(dossier.chemin());
    EXPECT_THROW(stockage.lireMeta("x"), ErreurStockage);
    EXPECT_THROW(stockage.enregistrerNote(Json{{"id", "n"}}), ErreurStockage);
}

// The summary the store keeps: the search text lives in the word index.
ResumeNote resumeStocke(const Json& note) {
    ResumeNote resume = resumerNote(note);
    resume.contenu.clear();
    return resume;
}

// Summaries stay in step with the records through every path that writes them.
TEST(ResumesNotes, FollowWritesRemovalsAndRollbacks) {
    test::DossierTemporaire dossier;
    Stockage stockage(dossier.chemin());
    stockage.ouvrir();
    // The empty title and the photo block are deliberate inputs: the summary has to find its title
    // and its picture in the content.
    const Json note = {
        {"id", "n"},
        {"hlc", "000000000000001:00000:dev"},
        {"titre", ""},
        {"statut", "traite"},
        {"dossier_id", "d"},
        {"cree_le", "2025-03-01T08:15:30.123Z"},
        {"modifie_le", "2025-03-02T08:15:30.123Z"},
        {"blocs",
         Json::array({Json{{"id", "c"}, {"type", "photo"}, {"cle", "h1"}},
                      Json{{"id", "t"}, {"type", "texte"}, {"texte", "  Relevé\nsuite"}}})},
        {"contenu", "Relevé"}};
    stockage.enregistrerNote(note);
    ASSERT_TRUE(stockage.lireResume("n"));
    EXPECT_EQ(*stockage.lireResume("n"), resumeStocke(note));
    // With "titre" empty, the summary falls back on the content and keeps "Relevé", without the
    // leading spaces or the second line of the text block.
    EXPECT_EQ(stockage.lireResume("n")->titre, "Relevé");
    EXPECT_EQ(stockage.lireResume("n")->photo, "h1");
    EXPECT_EQ(stockage.tamponNote("n"), "000000000000001:00000:dev");
    // The photo block's key counts as a reference although no file was ever stored under "h1".
    EXPECT_EQ(stockage.fichiersReferences(), std::set<std::string>{"h1"});
    EXPECT_TRUE(stockage.listerTamponsSupprimees().empty());
    Json supprimee = {{"id", "s"}, {"hlc", "h"}, {"supprime", true}};
    stockage.enregistrerNote(supprimee);
    // A note marked "supprime" is still a record, and is listed here with its stamp; effacerNote
    // is what removes it entirely.
    EXPECT_EQ(stockage.listerTamponsSupprimees(), (Stockage::Tampons{{"s", "h"}}));
    stockage.effacerNote("s");

    {
        // Never validated, so the rewrite and the removal are both undone, and the summary must
        // return along with the record.
        Transaction transaction(stockage);
        Json autre = note;
        autre["titre"] = "annulée";
        stockage.enregistrerNote(autre);
        stockage.effacerNote("n");
    }  // rolled back
    EXPECT_EQ(*stockage.lireResume("n"), resumeStocke(note));

    stockage.effacerNote("n");
    EXPECT_EQ(stockage.lireResume("n"), std::nullopt);
    EXPECT_TRUE(stockage.listerResumes().empty());
}

TEST(ResumesNotes, AreMadeAgainWhenTheyDoNotMatchTheRecords) {
    test::DossierTemporaire dossier;
    auto fichier = dossier.chemin() / std::string(kFichierBase);
    {
        Stockage stockage(dossier.chemin());
        stockage.ouvrir();
        stockage.enregistrerNote(Json{{"id", "a"}, {"titre", "A"}});
        stockage.enregistrerNote(Json{{"id", "b"}, {"titre", "B"}});
    }
    // A record changed behind this program's back, one summary lost, and a
    // record that cannot be read.
    sqlDirect(fichier,
              "UPDATE notes SET valeur = '{\"id\":\"a\",\"titre\":\"A2\"}' WHERE id = 'a';"
              "DELETE FROM resumes_notes WHERE id = 'b';"
              "INSERT INTO notes VALUES ('c', 'pas du JSON');");
    Stockage stockage(dossier.chemin());
    stockage.ouvrir();
    const auto resumes = stockage.listerResumes();
    ASSERT_EQ(resumes.size(), 3u);
    EXPECT_EQ(resumes[0].titre, "A2");
    EXPECT_EQ(resumes[1].titre, "B");
    // The unreadable record still gets a summary carrying its id, so one bad row neither blocks
    // the opening nor vanishes from the list. Reading the record itself throws.
    EXPECT_EQ(resumes[2].id, "c");
    EXPECT_THROW(stockage.lireNote("c"), ErreurStockage);
}

TEST(JournalNotes, TellsWhichNotesChangedUntilItNoLongerReachesBack) {
    test::DossierTemporaire dossier;
    Stockage stockage(dossier.chemin());
    stockage.ouvrir();
    // Later checks are relative to these two starting values, so the test does not depend on where
    // the counters begin.
    const std::uint64_t debut = stockage.versionNotes();
    const std::uint64_t dossiers = stockage.versionDossiers();
    stockage.enregistrerNote(Json{{"id", "a"}});
    stockage.enregistrerNote(Json{{"id", "b"}});
    stockage.effacerNote("a");
    // There is one entry per write, oldest first and with repeats: "a" appears for its save and
    // again for its removal. Starting from debut + 2 skips the first two entries and leaves the
    // removal.
    EXPECT_EQ(stockage.notesChangeesDepuis(debut), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(stockage.notesChangeesDepuis(debut + 2), (std::vector<std::string>{"a"}));
    EXPECT_EQ(stockage.notesChangeesDepuis(stockage.versionNotes()), std::vector<std::string>{});
    // An empty list means that nothing changed; nullopt means that the journal cannot answer, here
    // because the version asked about is ahead of the store.
    EXPECT_EQ(stockage.notesChangeesDepuis(stockage.versionNotes() + 1), std::nullopt);
    EXPECT_EQ(stockage.versionDossiers(), dossiers);
    stockage.enregistrerDossier(Json{{"id", "d"}});
    EXPECT_EQ(stockage.versionDossiers(), dossiers + 1);

    // Groups the 5000 writes into one transaction instead of committing each one. It is not
    // validated, so they are undone when the test ends.
    Transaction transaction(stockage);
    for (int i = 0; i < 5000; ++i) stockage.enregistrerNote(Json{{"id", "x"}});
    // So many entries push the starting point out of the journal. It must then say nullopt, not
    // return a partial list that would hide the changes to "a" and "b".
    EXPECT_EQ(stockage.notesChangeesDepuis(debut), std::nullopt);
}

}  // namespace
}  // namespace fieldleaf
