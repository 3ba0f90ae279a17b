#pragma once

// One running instance per user and data folder. A later launch hands its
// arguments and working directory to the running one over a local socket
// and ends; separate data folders (tests) run side by side.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace fieldleaf {

class InstanceUnique : public QObject {
    Q_OBJECT
  public:
    // `dossierDonnees` should be absolute: its text names the instance.
    explicit InstanceUnique(const QString& dossierDonnees, QObject* parent = nullptr);

    // Local socket name: the user and a hash of the data folder path.
    static QString nomServeur(const QString& dossierDonnees);

    // Hands the launch over to a running instance; false when none runs.
    bool transmettre(const QStringList& arguments, const QString& dossierTravail);

    // Starts answering later launches; removes a socket left by a crash.
    // Returns false with `erreur` set when the name cannot be taken.
    bool ecouter(QString* erreur);

  signals:
    // A later launch's arguments (program path first) and working directory.
    void transmission(const QStringList& arguments, const QString& dossierTravail);

  private:
    void recevoir(class QLocalSocket* socket);

    QString nom_;
    QLocalServer serveur_;
};

}  // namespace fieldleaf
