#pragma once

// One running window per user and data folder. A later launch hands its
// arguments and working directory to the running one over a local socket
// in this user's private socket folder (dossier_sockets.hpp) and ends;
// separate data folders (tests) run side by side. Both ends ask the kernel
// who the other is: nothing goes to, or comes from, another user's process.
//
// Qt thread. Failures: the constructor throws std::runtime_error when this
// user has no private socket folder; a socket held by another user is
// refused with the reason (Passation::refusee).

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

    // The socket's path: this user's socket folder and a hash of the user
    // and the data folder.
    static QString cheminServeur(const QString& dossierDonnees);

    enum class Passation {
        aucuneInstance,  // nobody listens: this launch is the instance
        transmise,       // our running window has the arguments
        refusee,         // another user holds the socket: nothing was sent
    };
    // Hands the launch over to a running instance; `erreur` says why when
    // it is refused.
    Passation transmettre(const QStringList& arguments, const QString& dossierTravail,
                          QString* erreur = nullptr);

    // Starts answering later launches; removes a socket left by a crash.
    // Returns false with `erreur` set when the name cannot be taken.
    bool ecouter(QString* erreur);

  signals:
    // A later launch's arguments (program path first) and working directory.
    void transmission(const QStringList& arguments, const QString& dossierTravail);

  private:
    void recevoir(class QLocalSocket* socket);

    QString chemin_;
    QLocalServer serveur_;
};

}  // namespace fieldleaf
