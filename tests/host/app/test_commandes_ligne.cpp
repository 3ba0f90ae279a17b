// The command line on the real program: each command alone on a data folder,
// failures with one line and nothing stored, a command carried out by the
// headless hub that holds the folder, and another local user's socket that
// gets nothing (tests/support/autre_compte.hpp).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>

#include "core/pont/ligne_commande.hpp"
#include "host/instance/dossier_donnees.hpp"
#include "host/instance/dossier_sockets.hpp"
#include "tests/host/app/lancement_programme.hpp"
#include "tests/host/app/relais_essai.hpp"
#include "tests/support/squatteur.hpp"
#include "tests/support/terrain_sockets.hpp"

namespace {

// Limits each single wait, not a whole test.
constexpr int kAttenteMs = 60000;

using fieldleaf::test::Sortie;

// Runs the program; `langue` replaces the locale variables (none given:
// French, the language the texts below are in).
Sortie lancer(const QStringList& arguments, const QString& dossierTravail = QDir::tempPath(),
              const std::vector<std::pair<QString, QString>>& langue = {{"LANGUAGE", "fr"}}) {
    return fieldleaf::test::lancerProgramme(arguments,
                                            {.dossierTravail = dossierTravail, .langue = langue});
}

// A note file of one text card, written by Python's zipfile as another
// program would.
void ecrireNoteBrivane(const QString& chemin, const QString& titre) {
    const QString script = QStringLiteral(
        "import json, sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr('note.json', json.dumps({'format': 'brivane', 'version': 2,\n"
        "        'titre': sys.argv[2], 'blocs': [{'id': 'a', 'type': 'texte', 'texte': "
        "'dalle'}]}))\n");
    QProcess python;
    // The path and title travel as arguments, read as sys.argv[1] and [2], so they need no quoting
    // inside the script.
    python.start("python3", {"-c", script, chemin, titre});
    // ASSERT macros need a function returning void, and a failure leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(python.waitForFinished(kAttenteMs));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

// The -t option makes unzip read each member and check its CRC without extracting. A missing unzip
// also counts as false.
bool archiveSaine(const QString& chemin) {
    QProcess unzip;
    unzip.start("unzip", {"-tq", chemin});
    return unzip.waitForFinished(kAttenteMs) && unzip.exitCode() == 0;
}

unsigned mode(const QString& chemin) {
    struct stat etat {};
    return ::stat(chemin.toLocal8Bit().constData(), &etat) == 0 ? etat.st_mode & 07777 : 0;
}

TEST(CommandesLigne, ImporterExporterSauvegarderRestaurerSansFenetre) {
    QTemporaryDir donnees, travail;
    const QString d = donnees.path(), t = travail.path();
    ecrireNoteBrivane(t + "/visite.brivane", "Visite");

    Sortie import = lancer({"--data", d, "import", "visite.brivane"}, t);
    ASSERT_EQ(import.code, 0) << import.erreurs.toStdString();
    const QString id = import.sortie;
    EXPECT_EQ(id.size(), 36) << id.toStdString();
    // The command was the folder's first use: the store holds the tutorial.
    Sortie tutoriel = lancer(
        {"--data", d, "export-note", "e9e7e000-0000-4000-8000-000000000001", "t.brivane"}, t);
    EXPECT_EQ(tutoriel.code, 0) << tutoriel.erreurs.toStdString();

    Sortie exporte = lancer({"--data", d, "export-note", id, "sortie/../copie.brivane"}, t);
    ASSERT_EQ(exporte.code, 0) << exporte.erreurs.toStdString();
    EXPECT_TRUE(archiveSaine(t + "/copie.brivane"));
    Sortie reimport = lancer({"--data", d, "import", t + "/copie.brivane"});
    ASSERT_EQ(reimport.code, 0) << reimport.erreurs.toStdString();
    EXPECT_NE(reimport.sortie, id);

    ASSERT_EQ(lancer({"--data", d, "backup", t + "/s.fieldleaf"}).code, 0);
    EXPECT_TRUE(archiveSaine(t + "/s.fieldleaf"));
    // Into an empty store: both notes come; a second time nothing is new.
    QTemporaryDir autre;
    Sortie restaure = lancer({"--data", autre.path(), "restore", t + "/s.fieldleaf"});
    ASSERT_EQ(restaure.code, 0) << restaure.erreurs.toStdString();
    EXPECT_EQ(restaure.sortie, "2");
    EXPECT_EQ(lancer({"--data", autre.path(), "restore", t + "/s.fieldleaf"}).sortie, "0");
    EXPECT_EQ(lancer({"--data", autre.path(), "export-note", id, t + "/x.brivane"}).code, 0);

    // What the commands wrote and the folder they made are this user's only.
    const std::pair<QString, unsigned> modes[] = {
        {t + "/copie.brivane", 0600},
        {t + "/s.fieldleaf", 0600},
        {t + "/x.brivane", 0600},
        {d, 0700},
        {d + "/notes-store.sqlite3", 0600},
        {d + "/fieldleaf.lock", 0600},
        {autre.path() + "/notes-store.sqlite3", 0600},
    };
    for (const auto& [chemin, attendu] : modes)
        EXPECT_EQ(mode(chemin), attendu) << chemin.toStdString() << " " << std::oct << mode(chemin);
}

// `code` prints the pairing code, the same one each time, and the same
// whether it is asked of the folder or of the hub that holds it.
TEST(CommandesLigne, CodeDonneLeCodeDAppairage) {
    QTemporaryDir donnees;
    const Sortie premier = lancer({"--data", donnees.path(), "code"});
    ASSERT_EQ(premier.code, 0) << premier.erreurs.toStdString();
    EXPECT_TRUE(QRegularExpression("^[A-Z2-9]{8}$").match(premier.sortie).hasMatch())
        << premier.sortie.toStdString();
    EXPECT_EQ(lancer({"--data", donnees.path(), "code"}).sortie, premier.sortie);
    EXPECT_TRUE(lancer({"--help"}).sortie.contains("fieldleaf [--data DOSSIER] code"));
}

TEST(CommandesLigne, UnEchecDitPourquoiEnUneLigneEtNeStockeRien) {
    QTemporaryDir donnees, travail;
    const QString d = donnees.path(), t = travail.path();
    QFile texte(t + "/notes.txt");
    ASSERT_TRUE(texte.open(QIODevice::WriteOnly));
    texte.write("pas une archive");
    texte.close();
    // This backup of a folder without notes is a sound archive, used below as the wrong kind of
    // file for import.
    ASSERT_EQ(lancer({"--data", d, "backup", t + "/vide.fieldleaf"}).code, 0);

    struct Cas {
        QStringList arguments;
        int code;
        QString attendu;
    };
    // Code 1 is a command that failed, 2 a command line that is incomplete. The empty text for the
    // absent file matches any message, so that case checks only the code and the silent standard
    // output.
    const std::vector<Cas> cas = {
        {{"import", t + "/notes.txt"}, 1, "n'est pas une note .brivane lisible"},
        {{"import", t + "/absent.brivane"}, 1, ""},
        {{"import", t + "/vide.fieldleaf"}, 1, "fieldleaf restore"},
        {{"restore", t + "/notes.txt"}, 1, "n'est pas une sauvegarde Fieldleaf lisible"},
        {{"export-note", "inconnue", t + "/n.brivane"}, 1, "note introuvable : inconnue"},
        {{"import"}, 2, "usage"},
    };
    for (const Cas& c : cas) {
        Sortie s = lancer(QStringList{"--data", d} + c.arguments);
        EXPECT_EQ(s.code, c.code) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(s.erreurs.contains(c.attendu)) << s.erreurs.toStdString();
        // Results go to standard output and reasons to the error stream, so a script reading an id
        // gets nothing after a failure.
        EXPECT_TRUE(s.sortie.isEmpty()) << s.sortie.toStdString();
    }
    // The export of an unknown note must not leave an empty or partial file behind.
    EXPECT_FALSE(QFile::exists(t + "/n.brivane"));
    // Still nothing stored: the backup holds no note.
    ASSERT_EQ(lancer({"--data", d, "backup", t + "/apres.fieldleaf"}).code, 0);
    QTemporaryDir vide;
    EXPECT_EQ(lancer({"--data", vide.path(), "restore", t + "/apres.fieldleaf"}).sortie, "0");

    Sortie aide = lancer({"--help"});
    EXPECT_EQ(aide.code, 0);
    for (const char* verbe : {"import", "export-note", "backup", "restore"})
        EXPECT_TRUE(aide.sortie.contains(verbe)) << verbe;
}

// One language rule: the `langue` setting, else LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG in order, else English; for the messages as for the
// documents the exports write.
TEST(CommandesLigne, LaLangueDuReglageSinonDuSysteme) {
    QTemporaryDir donnees, travail, regle;
    const QString d = donnees.path(), t = travail.path();
    ecrireNoteBrivane(t + "/visite.brivane", "Visite");
    const QString id = lancer({"--data", d, "import", "visite.brivane"}, t).sortie;
    ASSERT_EQ(id.size(), 36) << id.toStdString();
    ASSERT_EQ(lancer({"--data", regle.path(), "code"}).code, 0);
    QProcess sqlite;
    sqlite.start("python3",
                 {"-c",
                  "import sqlite3, sys\n"
                  "c = sqlite3.connect(sys.argv[1])\n"
                  "c.execute(\"INSERT OR REPLACE INTO meta VALUES ('langue', '\\\"fr\\\"')\")\n"
                  "c.commit()\n",
                  regle.path() + "/notes-store.sqlite3"});
    ASSERT_TRUE(sqlite.waitForFinished(kAttenteMs));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();

    struct Cas {
        std::vector<std::pair<QString, QString>> variables;
        QString dossier;
        QString langueWord;
        QString absente;  // export-note of a note that does not exist
    };
    const std::vector<Cas> cas = {
        {{{"LANG", "C.UTF-8"}}, d, "en-GB", "note not found: inconnue"},
        {{{"LANG", "de_DE.UTF-8"}}, d, "de-DE", "Notiz nicht gefunden: inconnue"},
        {{{"LANGUAGE", "es:fr"}, {"LANG", "de_DE.UTF-8"}},
         d,
         "es-ES",
         "nota no encontrada: inconnue"},
        {{{"LANGUAGE", "es:fr"}, {"LC_ALL", "de_DE.UTF-8"}},
         regle.path(),
         "fr-FR",
         "note introuvable : inconnue"},
    };
    for (const Cas& c : cas) {
        const std::string nom = c.langueWord.toStdString();
        const QString note = c.dossier == d ? id : "e9e7e000-0000-4000-8000-000000000001";
        const Sortie word = lancer(
            {"--data", c.dossier, "export-word", note, c.langueWord + ".docx"}, t, c.variables);
        ASSERT_EQ(word.code, 0) << nom << " " << word.erreurs.toStdString();
        QProcess unzip;
        unzip.start("unzip", {"-p", t + "/" + c.langueWord + ".docx", "word/styles.xml"});
        ASSERT_TRUE(unzip.waitForFinished(kAttenteMs));
        EXPECT_TRUE(unzip.readAllStandardOutput().contains("w:lang w:val=\"" +
                                                           c.langueWord.toUtf8() + "\""))
            << nom;
        const Sortie absente =
            lancer({"--data", c.dossier, "export-note", "inconnue", "n.brivane"}, t, c.variables);
        EXPECT_EQ(absente.code, 1) << nom;
        EXPECT_EQ(absente.erreurs, "fieldleaf : " + c.absente) << nom;
    }
    // Options are read before any store: the environment's language.
    EXPECT_TRUE(lancer({"--data", d, "import"}, t, {{"LANG", "de_DE.UTF-8"}})
                    .erreurs.startsWith("fieldleaf : Aufruf: fieldleaf [--data DOSSIER] import"));
    EXPECT_TRUE(lancer({"--port", "x"}, t, {{"LANG", "C.UTF-8"}})
                    .erreurs.contains("--port expects a port number"));
}

using fieldleaf::test::demarrerRelais;

TEST(CommandesLigne, LeRelaisQuiTientLeDossierExecuteLaCommande) {
    QTemporaryDir donnees, travail;
    const QString d = donnees.path(), t = travail.path();
    ecrireNoteBrivane(t + "/visite.brivane", "Visite");

    QProcess relais;
    const QByteArray annonce = demarrerRelais(relais, d);
    ASSERT_TRUE(annonce.contains("code")) << relais.readAllStandardError().toStdString();
    // Not on a terminal: the code is not printed, the command gives it.
    Sortie code = lancer({"--data", d, "code"});
    EXPECT_EQ(code.code, 0) << code.erreurs.toStdString();
    EXPECT_EQ(code.sortie.size(), 8);
    EXPECT_FALSE(annonce.contains(code.sortie.toUtf8()));

    // The hub holds the folder's lock: only the hub itself can have stored it.
    Sortie import = lancer({"--data", d, "import", t + "/visite.brivane"});
    EXPECT_EQ(import.code, 0) << import.erreurs.toStdString();
    EXPECT_EQ(import.sortie.size(), 36);
    // A Word document needs no web engine; a PDF does, which the hub has not.
    Sortie word = lancer({"--data", d, "export-word", import.sortie, t + "/n.docx"});
    EXPECT_EQ(word.code, 0) << word.erreurs.toStdString();
    EXPECT_TRUE(archiveSaine(t + "/n.docx"));
    Sortie pdf = lancer({"--data", d, "export-pdf", import.sortie, t + "/n.pdf"});
    EXPECT_EQ(pdf.code, 1);
    EXPECT_TRUE(pdf.erreurs.contains("--headless")) << pdf.erreurs.toStdString();
    EXPECT_FALSE(QFile::exists(t + "/n.pdf"));

    relais.terminate();
    ASSERT_TRUE(relais.waitForFinished(kAttenteMs));
    EXPECT_EQ(lancer({"--data", d, "export-note", import.sortie, t + "/n.brivane"}).code, 0);
}

// Another user of the PC and the command socket. Each attack fails without
// a byte of ours reaching the other user, no command says it succeeded
// having done nothing, and a backup is written afterwards: here once the
// squatter is gone, then handed to the headless hub holding the folder.
TEST(CommandesLigne, UneSocketDUnAutreUtilisateurNeRecoitRienEtLaCommandeEchoue) {
    namespace fs = std::filesystem;
    namespace test = fieldleaf::test;
    const auto autre = test::autreCompte();
    if (!autre) GTEST_SKIP() << test::kSansAutreCompte;
    test::Terrain terrain;
    test::EnvironnementSockets environnement;
    const fs::path execution = terrain.dossier("run", 0700);
    test::EnvironnementSockets::poser("XDG_RUNTIME_DIR", execution.string());
    const QString d =
        QString::fromStdString(fieldleaf::preparerDossierDonnees(terrain.chemin() / "d").string());
    const QString t = QString::fromStdString(terrain.dossier("travail", 0700).string());
    const fs::path socket = fieldleaf::cheminSocketCommandes(d.toStdString());
    const fs::path repaire = terrain.dossier("repaire", 0700, autre);
    ecrireNoteBrivane(t + "/visite.brivane", "Visite");
    const Sortie import = lancer({"--data", d, "import", t + "/visite.brivane"});
    ASSERT_EQ(import.code, 0) << import.erreurs.toStdString();
    ASSERT_EQ(lancer({"--data", d, "backup", t + "/base.fieldleaf"}).code, 0);

    struct Attaque {
        const char* nom;
        std::function<void()> attaquer;
    };
    const std::vector<Attaque> attaques = {
        // The name is predictable: try to bind it first in our folder.
        {"bind the name in the private folder",
         [&] {
             EXPECT_EQ(test::commeAutre(*autre, [&] { return test::lierSocket(socket); }), EACCES);
             EXPECT_FALSE(fs::exists(socket));
         }},
        // A socket of the other user's found at our name however it came
        // there (moved in here as root), answering "done" to anything.
        {"a squatter's socket at our name",
         [&] {
             const fs::path piege = repaire / "s", journal = repaire / "journal";
             test::EnfantCommeAutre squatteur(*autre, [&](int pret) {
                 test::squatter(piege.string(), journal.string(),
                                fieldleaf::reponseEnLigne({true, "0"}), pret);
             });
             ASSERT_TRUE(squatteur.pret());
             ASSERT_EQ(::rename(piege.c_str(), socket.c_str()), 0);
             const QString refus = QString::fromStdString(
                 "fieldleaf : la socket " + socket.string() +
                 " est tenue par un autre utilisateur (uid " + std::to_string(autre->uid) +
                 ") : la commande ne lui est pas envoyée");
             const std::vector<std::pair<QStringList, QString>> commandes = {
                 {{"backup", t + "/vole.fieldleaf"}, t + "/vole.fieldleaf"},
                 {{"restore", t + "/base.fieldleaf"}, ""},
                 {{"export-note", import.sortie, t + "/n.brivane"}, t + "/n.brivane"},
                 {{"export-word", import.sortie, t + "/n.docx"}, t + "/n.docx"},
                 {{"import", t + "/visite.brivane"}, ""},
             };
             for (const auto& [arguments, sortie] : commandes) {
                 const Sortie s = lancer(QStringList{"--data", d} + arguments, t);
                 EXPECT_EQ(s.code, 1) << arguments.join(' ').toStdString();
                 EXPECT_EQ(s.erreurs.toStdString(), refus.toStdString());
                 EXPECT_TRUE(s.sortie.isEmpty()) << s.sortie.toStdString();
                 if (!sortie.isEmpty()) {
                     EXPECT_FALSE(QFile::exists(sortie));
                 }
             }
             ::usleep(300'000);  // what it might still receive
             EXPECT_EQ(test::lireTexte(journal), "");
         }},
        // The last fallback folder has a name known to all: made first by
        // the other user, it is refused, and with no private folder left
        // the command runs here, sending nothing.
        {"make the last fallback folder first",
         [&] {
             test::EnvironnementSockets garde;
             test::EnvironnementSockets::poser("XDG_RUNTIME_DIR", std::nullopt);
             test::EnvironnementSockets::poser("XDG_CACHE_HOME", std::nullopt);
             test::EnvironnementSockets::poser(
                 "HOME", terrain.dossier(std::string(70, 'h'), 0700).string());
             const fs::path tmp = terrain.dossier("tmp", 01777);
             test::EnvironnementSockets::poser("TMPDIR", tmp.string());
             const fs::path piege = tmp / ("fieldleaf-" + std::to_string(::geteuid()));
             ASSERT_EQ(test::commeAutre(*autre, [&] { return ::mkdir(piege.c_str(), 0777); }), 0);
             const Sortie s = lancer({"--data", d, "backup", t + "/ici.fieldleaf"});
             EXPECT_EQ(s.code, 0) << s.erreurs.toStdString();
             EXPECT_TRUE(archiveSaine(t + "/ici.fieldleaf"));
             EXPECT_TRUE(fs::is_empty(piege));
         }},
    };
    int n = 0;
    for (const Attaque& a : attaques) {
        SCOPED_TRACE(a.nom);
        a.attaquer();
        const QString apres = t + "/apres-" + QString::number(++n) + ".fieldleaf";
        const Sortie s = lancer({"--data", d, "backup", apres});
        EXPECT_EQ(s.code, 0) << s.erreurs.toStdString();
        EXPECT_TRUE(archiveSaine(apres));
    }

    // The hub holding the folder answers in the private folder.
    QProcess relais;
    const QByteArray annonce = demarrerRelais(relais, d);
    ASSERT_TRUE(annonce.contains("code")) << relais.readAllStandardError().toStdString();
    EXPECT_EQ(test::modeDe(socket) & 0777, 0600u);
    EXPECT_EQ(socket.parent_path(), execution);
    const Sortie s = lancer({"--data", d, "backup", t + "/par-le-relais.fieldleaf"});
    EXPECT_EQ(s.code, 0) << s.erreurs.toStdString();
    EXPECT_TRUE(archiveSaine(t + "/par-le-relais.fieldleaf"));
    relais.terminate();
    ASSERT_TRUE(relais.waitForFinished(kAttenteMs));
}

}  // namespace
