#include "host/app/maj_installateur.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "core/base/erreur.hpp"
#include "host/app/masque_enfants.hpp"

namespace fieldleaf {

namespace {

// The package manager may take minutes (dependencies, triggers); an
// installer still running after this is stopped.
constexpr int kDelaiInstallationMs = 30 * 60 * 1000;

[[noreturn]] void echec(const std::string& detail) {
    throw Erreur(std::string(kCodeInstallation), detail);
}

}  // namespace

InstallateurLinux::InstallateurLinux(QStringList commande)
    : commande_(std::move(commande)), programme_(QCoreApplication::applicationFilePath()) {
    if (commande_.isEmpty()) commande_ = commandeParDefaut();
    // Once the package replaced the file, the system names it "… (deleted)".
    programme_.remove(QStringLiteral(" (deleted)"));
}

QStringList InstallateurLinux::commandeParDefaut() {
    return {QStringLiteral("pkexec"), QStringLiteral("apt-get"), QStringLiteral("install"),
            QStringLiteral("-y"), QStringLiteral("{paquet}")};
}

std::string InstallateurLinux::versionDuPaquet(const std::filesystem::path& paquet) {
    QProcess processus;
    processus.start(
        QStringLiteral("dpkg-deb"),
        {QStringLiteral("-f"), QString::fromStdString(paquet.string()), QStringLiteral("Version")});
    if (!processus.waitForStarted() || !processus.waitForFinished(60'000) ||
        processus.exitStatus() != QProcess::NormalExit || processus.exitCode() != 0)
        echec("dpkg-deb n'a pas pu lire la version du paquet : " +
              processus.readAllStandardError().trimmed().toStdString());
    return processus.readAllStandardOutput().trimmed().toStdString();
}

void InstallateurLinux::installer(const std::filesystem::path& paquet, FinInstallation fin) {
    QStringList arguments = commande_;
    const QString programme = arguments.takeFirst();
    const QString chemin = QString::fromStdString(paquet.string());
    for (QString& argument : arguments)
        if (argument == QStringLiteral("{paquet}")) argument = chemin;

    // The process lives on this thread; its signals end the installation.
    // `fin` runs once: a crash raises errorOccurred then finished.
    auto* processus = new QProcess;
    processus->setProcessChannelMode(QProcess::MergedChannels);
    // The package manager and its scripts make system files: not with our 077.
    donnerMasqueUtilisateur(*processus);
    auto delai = std::make_shared<bool>(false);
    auto terminer = [processus, fin = std::move(fin)](std::exception_ptr erreur) mutable {
        if (!fin) return;
        processus->disconnect();
        processus->deleteLater();
        auto rappel = std::move(fin);
        fin = nullptr;
        rappel(std::move(erreur));
    };
    auto terminerPartage = std::make_shared<decltype(terminer)>(std::move(terminer));
    const std::string nom = programme.toStdString();
    auto erreur = [nom](const std::string& detail) {
        return std::make_exception_ptr(Erreur(std::string(kCodeInstallation), nom + detail));
    };

    QObject::connect(
        processus, &QProcess::errorOccurred, processus,
        [processus, terminerPartage, erreur](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                (*terminerPartage)(erreur(" : " + processus->errorString().toStdString()));
        });
    QObject::connect(
        processus, &QProcess::finished, processus,
        [processus, terminerPartage, erreur, delai](int code, QProcess::ExitStatus statut) {
            if (*delai) return (*terminerPartage)(erreur(" : délai dépassé"));
            if (statut != QProcess::NormalExit || code != 0) {
                // The installer's last words are what the log needs.
                const QByteArray sortie = processus->readAll().right(2000);
                return (*terminerPartage)(
                    erreur(" a échoué (" + std::to_string(code) + ") : " + sortie.toStdString()));
            }
            (*terminerPartage)(nullptr);
        });
    auto* minuterie = new QTimer(processus);
    minuterie->setSingleShot(true);
    QObject::connect(minuterie, &QTimer::timeout, processus, [processus, delai] {
        *delai = true;
        processus->kill();
    });
    minuterie->start(kDelaiInstallationMs);
    processus->start(programme, arguments);
}

void InstallateurLinux::relancer() {
    // The new process must not find this one still running, or it would hand
    // its arguments over and end.
    lancerApres(QCoreApplication::applicationPid(), programme_,
                QCoreApplication::arguments().mid(1));
}

void InstallateurLinux::lancerApres(qint64 pid, const QString& programme,
                                    const QStringList& arguments) {
    // A shell waits for the id to go, then starts the program. The path and
    // arguments are the shell's own arguments, never part of its script.
    QStringList script{
        QStringLiteral("-c"),
        QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; shift; exec \"$@\""),
        QStringLiteral("fieldleaf-relance"), QString::number(pid), programme};
    script << arguments;
    QProcess relance;
    relance.setProgram(QStringLiteral("/bin/sh"));
    relance.setArguments(script);
    // The new program then keeps the user's umask for what it starts.
    if (!demarrerDetacheAvecMasqueUtilisateur(relance))
        echec("le programme n'a pas pu être relancé");
}

void installerEtAttendre(InstallateurPlateforme& installateur,
                         const std::filesystem::path& paquet) {
    QEventLoop boucle;
    std::exception_ptr resultat;
    bool fini = false;
    installateur.installer(paquet, [&](std::exception_ptr erreur) {
        resultat = std::move(erreur);
        fini = true;
        boucle.quit();
    });
    if (!fini) boucle.exec();
    if (resultat) std::rethrow_exception(resultat);
}

std::unique_ptr<InstallateurPlateforme> creerInstallateurPlateforme() {
    // A deployment or a test may install differently (a prefix, a wrapper).
    const QString reglage = qEnvironmentVariable("FIELDLEAF_INSTALLATEUR_MAJ");
    return std::make_unique<InstallateurLinux>(QProcess::splitCommand(reglage));
}

}  // namespace fieldleaf
