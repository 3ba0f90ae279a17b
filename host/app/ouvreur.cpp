#include "host/app/ouvreur.hpp"

#include <QDesktopServices>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include "host/app/masque_enfants.hpp"

namespace fieldleaf {

namespace {

// Starts `programme` and reports its outcome once (see the header). The
// process object has no parent and is deleted only once the program ended:
// a QProcess destroyed while its program runs would kill it, and one still
// running when the host quits is simply left to it.
void lancerSurveille(const QString& programme, const QString& cible, IssueOuverture issue) {
    auto* processus = new QProcess;
    processus->setProgram(programme);
    processus->setArguments({cible});
    processus->setStandardInputFile(QProcess::nullDevice());
    processus->setStandardOutputFile(QProcess::nullDevice());
    processus->setStandardErrorFile(QProcess::nullDevice());
    donnerMasqueUtilisateur(*processus, true);

    auto attente = std::make_shared<IssueOuverture>(std::move(issue));
    const auto dire = [attente](bool ouvert) {
        if (!*attente) return;
        const IssueOuverture f = std::move(*attente);
        *attente = nullptr;
        f(ouvert);
    };
    auto* delai = new QTimer(processus);
    delai->setSingleShot(true);
    delai->setTimerType(Qt::PreciseTimer);
    QObject::connect(delai, &QTimer::timeout, [dire] { dire(true); });
    QObject::connect(processus, &QProcess::finished,
                     [processus, dire](int code, QProcess::ExitStatus statut) {
                         dire(statut == QProcess::NormalExit && code == 0);
                         processus->deleteLater();
                     });
    QObject::connect(processus, &QProcess::errorOccurred,
                     [processus, dire](QProcess::ProcessError erreur) {
                         if (erreur != QProcess::FailedToStart) return;  // finished follows
                         dire(false);
                         processus->deleteLater();
                     });
    processus->start();
    delai->start(kDelaiOuvreur);
}

}  // namespace

void OuvreurSysteme::ouvrir(const QString& cible, IssueOuverture issue) const {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    // Qt's own opener runs xdg-open too, but with the host's output and
    // without telling whether it found a program.
    lancerSurveille(QStringLiteral("xdg-open"), cible, std::move(issue));
#else
    const QUrl url =
        cible.contains(QStringLiteral("://")) || cible.startsWith(QStringLiteral("mailto:"))
            ? QUrl(cible)
            : QUrl::fromLocalFile(cible);
    const bool ouvert = QDesktopServices::openUrl(url);
    if (issue) issue(ouvert);
#endif
}

void OuvreurProgramme::ouvrir(const QString& cible, IssueOuverture issue) const {
    lancerSurveille(programme_, cible, std::move(issue));
}

const Ouvreur& ouvreurDeLEnvironnement() {
    static const std::unique_ptr<Ouvreur> ouvreur = []() -> std::unique_ptr<Ouvreur> {
        const QString programme = qEnvironmentVariable("FIELDLEAF_OUVREUR");
        if (!programme.isEmpty()) return std::make_unique<OuvreurProgramme>(programme);
        return std::make_unique<OuvreurSysteme>();
    }();
    return *ouvreur;
}

}  // namespace fieldleaf
