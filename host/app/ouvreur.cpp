#include "host/app/ouvreur.hpp"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "host/app/masque_enfants.hpp"

namespace fieldleaf {

bool demarrerDetache(const QString& programme, const QStringList& arguments) {
    QProcess processus;
    processus.setProgram(programme);
    processus.setArguments(arguments);
    processus.setStandardInputFile(QProcess::nullDevice());
    processus.setStandardOutputFile(QProcess::nullDevice());
    processus.setStandardErrorFile(QProcess::nullDevice());
    return demarrerDetacheAvecMasqueUtilisateur(processus);
}

bool OuvreurSysteme::ouvrir(const QString& cible) const {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    // Qt's own opener runs xdg-open too, but with the host's output.
    return demarrerDetache(QStringLiteral("xdg-open"), {cible});
#else
    const QUrl url =
        cible.contains(QStringLiteral("://")) || cible.startsWith(QStringLiteral("mailto:"))
            ? QUrl(cible)
            : QUrl::fromLocalFile(cible);
    return QDesktopServices::openUrl(url);
#endif
}

bool OuvreurProgramme::ouvrir(const QString& cible) const {
    return demarrerDetache(programme_, {cible});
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
