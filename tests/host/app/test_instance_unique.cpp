// The single-instance hand-over between real processes: a running instance
// (the witness, same guard and handler as the program) and the real
// `fieldleaf` launched a second time.

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "host/app/instance_unique.hpp"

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
    fieldleaf.setProcessEnvironment(environnement);
    fieldleaf.start();
    if (!fieldleaf.waitForFinished(kAttenteMs)) {
        fieldleaf.kill();
        fieldleaf.waitForFinished();
        return -1;
    }
    if (erreurs) *erreurs = QString::fromUtf8(fieldleaf.readAllStandardError());
    // exitCode means something only after a normal exit, so a crash also gives -1.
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

TEST(InstanceUnique, UnNomParUtilisateurEtDossierDeDonnees) {
    using fieldleaf::InstanceUnique;
    // Two processes work the name out separately, so equal folders must give equal names.
    EXPECT_EQ(InstanceUnique::nomServeur("/d/a"), InstanceUnique::nomServeur("/d/a"));
    EXPECT_NE(InstanceUnique::nomServeur("/d/a"), InstanceUnique::nomServeur("/d/b"));
    EXPECT_TRUE(InstanceUnique::nomServeur("/d/a").startsWith("fieldleaf-"));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
