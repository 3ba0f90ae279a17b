#include <QCoreApplication>
#include <QDir>
#include <iostream>

#include "host/app/application.hpp"
#include "host/app/commandes_ligne.hpp"
#include "host/app/instance_unique.hpp"
#include "host/lan/hub_lan.hpp"

namespace fieldleaf {

int lancerSansFenetre(int& argc, char** argv, const Options& options) {
    QString donnees;
    std::unique_ptr<QLockFile> verrou;
    std::filesystem::path socketCommandes;
    {
        // Only long enough to find a running instance: the LAN hub then owns
        // the process and waits for SIGINT/SIGTERM with no Qt event loop.
        QCoreApplication application(argc, argv);
        try {
            donnees = preparerDossierDonnees(options);
        } catch (const std::exception& e) {
            std::cerr << "Fieldleaf n'a pas pu démarrer : " << e.what() << std::endl;
            return 1;
        }
        // A window on this folder answers on its socket; a headless run
        // holds the lock.
        std::string occupe;
        if (InstanceUnique(donnees).transmettre(QStringList(), QDir::currentPath())) {
            occupe = "le dossier de données " + donnees.toStdString() +
                     " est déjà utilisé par une fenêtre Fieldleaf";
        } else {
            verrou = verrouillerDonnees(donnees, &occupe);
        }
        if (!verrou) {
            std::cerr << "Fieldleaf n'a pas pu démarrer : " << occupe << std::endl;
            return 1;
        }
        socketCommandes = cheminSocketCommandes(donnees).toStdString();
    }
    return executerSansFenetre(donnees.toStdString(), options.port.value_or(kPortSynchro),
                               socketCommandes);
}

}  // namespace fieldleaf
