#pragma once

// The command line's commands (import, export-note, export-word, export-pdf,
// backup, restore) as the desktop program runs them: handed to the instance
// that holds the data folder when one runs, carried out in this process
// otherwise.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "core/model/record.hpp"
#include "core/pont/ligne_commande.hpp"
#include "host/app/options.hpp"

namespace fieldleaf {

// The socket that running instances answer commands on, per user and data folder.
QString cheminSocketCommandes(const QString& donnees);

// Runs `options.commande`; prints its output or one line on stderr; returns
// the exit code (0 done, 1 failed).
int lancerCommande(int& argc, char** argv, const Options& options);

// The window's listener for later command-line launches. `appeler` runs a
// core operation as the page's calls do; its answer may come on any thread.
// `imprimer` prints a layout to a PDF file (export-pdf), on the Qt thread,
// and calls back with an empty text or the reason of its failure.
class ServeurCommandes : public QObject {
    Q_OBJECT
  public:
    using Appeler = std::function<void(std::string operation, Json arguments,
                                       std::function<void(bool ok, Json valeur)> fin)>;
    using ImprimerPdf =
        std::function<void(std::string html, std::string langue, std::filesystem::path sortie,
                           std::function<void(std::string erreur)> fin)>;
    ServeurCommandes(QString chemin, Appeler appeler, ImprimerPdf imprimer = nullptr,
                     QObject* parent = nullptr);
    ~ServeurCommandes() override;
    bool ecouter(QString* erreur);

  private:
    void recevoir(class QLocalSocket* socket);
    void executer(const RequeteLigne& requete, std::function<void(const ReponseLigne&)> repondre);

    QString chemin_;
    Appeler appeler_;
    ImprimerPdf imprimer_;
    QLocalServer serveur_;
};

}  // namespace fieldleaf
