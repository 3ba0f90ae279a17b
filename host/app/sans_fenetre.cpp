#include <QCoreApplication>
#include <QDir>
#include <iostream>

#include "host/app/application.hpp"
#include "host/app/instance_unique.hpp"
#include "host/lan/hub_lan.hpp"

namespace fieldleaf {

int lancerSansFenetre(int& argc, char** argv, const Options& options) {
    QString donnees;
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
        InstanceUnique instance(donnees);
        if (instance.transmettre(QStringList(), QDir::currentPath()) !=
            InstanceUnique::Issue::Absent) {
            std::cerr << "Fieldleaf tourne déjà sur ce dossier de données ("
                      << donnees.toStdString() << ")." << std::endl;
            return 1;
        }
    }
    return options.port ? executerSansFenetre(donnees.toStdString(), *options.port)
                        : executerSansFenetre(donnees.toStdString());
}

}  // namespace fieldleaf
