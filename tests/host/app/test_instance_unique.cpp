// The single-instance hand-over between real processes: a running instance
// (the witness, same guard and handler as the program) and the real
// `fieldleaf` launched a second time; and what another local user can do to
// it (tests/support/autre_compte.hpp).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "host/app/instance_unique.hpp"
#include "host/instance/dossier_donnees.hpp"
#include "host/instance/dossier_sockets.hpp"
#include "tests/support/squatteur.hpp"
#include "tests/support/terrain_sockets.hpp"

namespace {

// Runs the witness and the real program as separate processes and checks, from the lines the
// witness prints, what a second launch hands to the first. Both receive the same data folder,
// which ties them to one server name. A test reads "pret" before launching the program, so the
// witness is known to be up; later lines are then consumed in order, one per call to ligne. The
// constant bounds the waits at 30 seconds, so a stuck process fails a test instead of hanging it.
constexpr int kAttenteMs = 30000;

// Owns one witness process, started by the constructor and killed by the destructor.
class Temoin {
  public:
    explicit Temoin(const QString& donnees) {
        processus_.setProgram(FIELDLEAF_TEMOIN);
        processus_.setArguments({donnees});
        processus_.start();
    }
    ~Temoin() {
        processus_.kill();
        // Waiting after the kill means the process has gone before the data folder, declared
        // earlier in the tests and so destroyed later, is removed.
        processus_.waitForFinished(kAttenteMs);
    }
    // Next line printed by the witness, or "" when none comes.
    QString ligne() {
        // Output can arrive in pieces, so the loop waits again until a full line is buffered. A
        // false return from the wait means a timeout or a process that has ended.
        while (!processus_.canReadLine()) {
            if (!processus_.waitForReadyRead(kAttenteMs)) return {};
        }
        return QString::fromUtf8(processus_.readLine()).trimmed();
    }
    QProcess& processus() { return processus_; }

  private:
    QProcess processus_;
};

// Launches the real program; returns its exit code (-1 when it did not end).
int lancerFieldleaf(const QString& donnees, const QStringList& fichiers,
                    const QString& dossierTravail, QString* erreurs = nullptr) {
    QProcess fieldleaf;
    fieldleaf.setProgram(FIELDLEAF_PROGRAMME);
    fieldleaf.setArguments(QStringList{"--data", donnees} + fichiers);
    fieldleaf.setWorkingDirectory(dossierTravail);
    auto environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert("QT_QPA_PLATFORM", "offscreen");
    environnement.insert("LANGUAGE", "fr");  // the texts below are the French ones
    fieldleaf.setProcessEnvironment(environnement);
    fieldleaf.start();
    if (!fieldleaf.waitForFinished(kAttenteMs)) {
        fieldleaf.kill();
        fieldleaf.waitForFinished();
        return -1;
    }
    if (erreurs) *erreurs = QString::fromUtf8(fieldleaf.readAllStandardError());
    return fieldleaf.exitStatus() == QProcess::NormalExit ? fieldleaf.exitCode() : -1;
}

}  // namespace

TEST(InstanceUnique, SecondLancementTransmetSesFichiersEtSeTermine) {
    QTemporaryDir donnees, travail;
    Temoin temoin(donnees.path());
    ASSERT_EQ(temoin.ligne(), "pret");

    QDir(travail.path()).mkpath("chantier");
    // Two of the three arguments are passed on: photo.jpg is left out and the extension matches in
    // either case. The relative path is made absolute from the launcher's working directory.
    // visite.brivane was not created, so files need not exist to be handed over.
    ASSERT_EQ(lancerFieldleaf(donnees.path(),
                              {"chantier/visite.brivane", "photo.jpg", "/abs/Rapport.BRIVANE"},
                              travail.path()),
              0);
    EXPECT_EQ(temoin.ligne(), "evenement fichiers-recus");
    EXPECT_EQ(temoin.ligne(), "recu " + travail.path() + "/chantier/visite.brivane");
    EXPECT_EQ(temoin.ligne(), "recu /abs/Rapport.BRIVANE");
    EXPECT_EQ(temoin.ligne(), "ramener");

    // Without a note file: brought forward, no event.
    ASSERT_EQ(lancerFieldleaf(donnees.path(), {}, travail.path()), 0);
    EXPECT_EQ(temoin.ligne(), "ramener");
    ASSERT_EQ(lancerFieldleaf(donnees.path(), {"photo.jpg"}, travail.path()), 0);
    EXPECT_EQ(temoin.ligne(), "ramener");
}

TEST(InstanceUnique, SocketLaisseeParUnPlantageEstRemplacee) {
    QTemporaryDir donnees, travail;
    {
        Temoin plante(donnees.path());
        ASSERT_EQ(plante.ligne(), "pret");
        ::kill(static_cast<pid_t>(plante.processus().processId()), SIGKILL);
        // The kill takes effect on its own time; waiting makes sure the first witness has gone
        // before the second claims the same name.
        plante.processus().waitForFinished(kAttenteMs);
    }
    Temoin temoin(donnees.path());
    ASSERT_EQ(temoin.ligne(), "pret");
    ASSERT_EQ(lancerFieldleaf(donnees.path(), {"a.brivane"}, travail.path()), 0);
    EXPECT_EQ(temoin.ligne(), "evenement fichiers-recus");
    EXPECT_EQ(temoin.ligne(), "recu " + travail.path() + "/a.brivane");
}

TEST(Demarrage, EchecAvantLaFenetreDitPourquoiEtSortEnErreur) {
    QTemporaryDir temporaire;
    const QString fichier = temporaire.filePath("fichier");
    QFile(fichier).open(QIODevice::WriteOnly);
    // A store that cannot open: its database path is a folder.
    const QString magasinAbime = temporaire.filePath("abime");
    QDir().mkpath(magasinAbime + "/notes-store.sqlite3");
    // The first path is a plain file where a folder is needed, the second a folder whose store
    // cannot open; both must exit with 1.
    for (const QString& donnees : {fichier, magasinAbime}) {
        QString erreurs;
        EXPECT_EQ(lancerFieldleaf(donnees, {}, temporaire.path(), &erreurs), 1)
            << donnees.toStdString();
        EXPECT_TRUE(erreurs.contains("Fieldleaf n'a pas pu démarrer : ")) << erreurs.toStdString();
    }
}

TEST(InstanceUnique, UnNomParUtilisateurEtDossierDeDonneesDansLeDossierPrive) {
    using fieldleaf::InstanceUnique;
    EXPECT_EQ(InstanceUnique::cheminServeur("/d/a"), InstanceUnique::cheminServeur("/d/a"));
    EXPECT_NE(InstanceUnique::cheminServeur("/d/a"), InstanceUnique::cheminServeur("/d/b"));
    const std::filesystem::path chemin = InstanceUnique::cheminServeur("/d/a").toStdString();
    EXPECT_EQ(chemin.parent_path(), fieldleaf::dossierSockets());
    EXPECT_TRUE(chemin.filename().string().starts_with("fieldleaf-"));
}

// Another user of the PC and the window's hand-over. Each attack fails; then
// a window runs and a second launch still hands its note file over (and only
// ours: a file the attacker tried to hand over never shows).
TEST(InstanceUnique, UnAutreUtilisateurNeRecoitNiNeTransmetRien) {
    namespace test = fieldleaf::test;
    const auto autre = test::autreCompte();
    if (!autre) GTEST_SKIP() << test::kSansAutreCompte;
    struct Contexte {
        const test::Terrain& terrain;
        QString donnees;
        std::filesystem::path socket;   // where the window listens
        std::filesystem::path repaire;  // the other user's own folder
        QString travail;
    };
    struct Attaque {
        const char* nom;
        std::function<void(Contexte&)> sansFenetre;  // before the window runs
        std::function<void(Contexte&)> avecFenetre;  // while it runs
    };
    const auto rien = [](Contexte&) {};
    const std::vector<Attaque> attaques = {
        // The name is predictable: try to bind it first in our folder.
        {"bind the name in the private folder",
         [&](Contexte& c) {
             EXPECT_EQ(test::commeAutre(*autre, [&] { return test::lierSocket(c.socket); }),
                       EACCES);
             EXPECT_FALSE(std::filesystem::exists(c.socket));
         },
         rien},
        // A socket of the other user's found at our name however it came
        // there (moved in here as root): the launch refuses to talk to it.
        {"a squatter's socket at our name",
         [&](Contexte& c) {
             const auto piege = c.repaire / "s", journal = c.repaire / "journal";
             test::EnfantCommeAutre squatteur(*autre, [&](int pret) {
                 test::squatter(piege.string(), journal.string(), "ok\n", pret);
             });
             ASSERT_TRUE(squatteur.pret());
             ASSERT_EQ(::rename(piege.c_str(), c.socket.c_str()), 0);
             QString erreurs;
             EXPECT_EQ(lancerFieldleaf(c.donnees, {"secret.brivane"}, c.travail, &erreurs), 1);
             EXPECT_TRUE(erreurs.contains(QString::fromStdString(
                 "Fieldleaf n'a pas pu démarrer : la socket " + c.socket.string() +
                 " est tenue par un autre utilisateur (uid " + std::to_string(autre->uid) +
                 ") : rien ne lui est transmis")))
                 << erreurs.toStdString();
             ::usleep(300'000);  // what it might still receive
             EXPECT_EQ(test::lireTexte(journal), "");
         },
         rien},
        // The window's very socket, reachable through a hard link and
        // opened to all as if its folder had leaked: the window still turns
        // the other user's process away by its credentials.
        {"hand a file to our window", rien,
         [&](Contexte& c) {
             const auto lien = c.terrain.dossier("ouvert", 01777) / "lien-dur";
             std::filesystem::create_hard_link(c.socket, lien);
             ::chmod(c.socket.c_str(), 0777);
             const int vu = test::commeAutre(*autre, [&] {
                 sockaddr_un adresse{};
                 adresse.sun_family = AF_UNIX;
                 std::strcpy(adresse.sun_path, lien.c_str());
                 const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                 if (::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0)
                     return 4;
                 const std::string message =
                     "{\"arguments\":[\"fieldleaf\",\"/piege.brivane\"],\"dossier\":\"/\"}\n";
                 (void)!::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
                 char octet = 0;
                 const ssize_t lu = ::recv(fd, &octet, 1, 0);
                 return lu > 0 ? 3 : 2;
             });
             EXPECT_EQ(vu, 2) << "2: closed on without an answer";
         }},
    };
    for (const Attaque& a : attaques) {
        SCOPED_TRACE(a.nom);
        test::Terrain terrain;
        test::EnvironnementSockets environnement;
        test::EnvironnementSockets::poser("XDG_RUNTIME_DIR", terrain.dossier("run", 0700).string());
        const QString donnees = QString::fromStdString(
            fieldleaf::preparerDossierDonnees(terrain.chemin() / "d").string());
        Contexte c{terrain, donnees,
                   fieldleaf::InstanceUnique::cheminServeur(donnees).toStdString(),
                   terrain.dossier("repaire", 0700, autre),
                   QString::fromStdString(terrain.dossier("travail", 0700).string())};
        a.sansFenetre(c);

        Temoin temoin(donnees);
        ASSERT_EQ(temoin.ligne(), "pret");
        a.avecFenetre(c);
        ASSERT_EQ(lancerFieldleaf(donnees, {"a.brivane"}, c.travail), 0);
        EXPECT_EQ(temoin.ligne(), "evenement fichiers-recus");
        EXPECT_EQ(temoin.ligne(), "recu " + c.travail + "/a.brivane");
        EXPECT_EQ(temoin.ligne(), "ramener");
    }
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The sockets of this run (and those a killed witness leaves) in a
    // private folder of its own, not among the user's.
    fieldleaf::test::Terrain terrain;
    fieldleaf::test::EnvironnementSockets::poser("XDG_RUNTIME_DIR",
                                                 terrain.dossier("run", 0700).string());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
