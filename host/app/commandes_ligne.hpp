#pragma once

// The command line's commands (import, export-note, backup, restore) as the
// desktop program runs them: handed to the instance that holds the data
// folder when one runs, carried out in this process otherwise.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "core/model/record.hpp"
#include "host/app/options.hpp"

namespace fieldleaf {

// The socket that running instances answer commands on, per user and data folder.
QString cheminSocketCommandes(const QString& donnees);

// Runs `options.commande`; prints its output or one line on stderr; returns
// the exit code (0 done, 1 failed).
int lancerCommande(int& argc, char** argv, const Options& options);

// The window's listener for later command-line launches. `appeler` runs a
// core operation as the page's calls do; its answer may come on any thread.
class ServeurCommandes : public QObject {
    Q_OBJECT
  public:
    using Appeler = std::function<void(std::string operation, Json arguments,
                                       std::function<void(bool ok, Json valeur)> fin)>;
    ServeurCommandes(QString chemin, Appeler appeler, QObject* parent = nullptr);
    ~ServeurCommandes() override;
    bool ecouter(QString* erreur);

  private:
    void recevoir(class QLocalSocket* socket);

    QString chemin_;
    Appeler appeler_;
    QLocalServer serveur_;
};

}  // namespace fieldleaf
