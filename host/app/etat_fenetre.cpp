#include "host/app/etat_fenetre.hpp"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QWidget>

namespace fieldleaf {

namespace {

// Beside the notes, not in the user's global settings: per data folder.
QString fichierEtat(const QString& donnees) {
    return QDir(donnees).filePath(QStringLiteral("fenetre.ini"));
}

constexpr char kCle[] = "fenetre/geometrie";

}  // namespace

void restaurerEtatFenetre(QWidget& fenetre, const QString& donnees) {
    QSettings reglages(fichierEtat(donnees), QSettings::IniFormat);
    // A missing file or key gives an invalid QVariant, which converts to an empty array.
    const QByteArray etat = reglages.value(kCle).toByteArray();
    if (!etat.isEmpty()) fenetre.restoreGeometry(etat);
}

void enregistrerEtatFenetre(const QWidget& fenetre, const QString& donnees) {
    QSettings reglages(fichierEtat(donnees), QSettings::IniFormat);
    reglages.setValue(kCle, fenetre.saveGeometry());
    reglages.sync();
    // QSettings writes a new file each time, with the umask's mode: the
    // process's is 077, and this keeps the file private where it is not.
    QFile::setPermissions(reglages.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace fieldleaf
