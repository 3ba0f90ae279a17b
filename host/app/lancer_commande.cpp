// The command line's side: hand the command to the running instance, or run
// it here. Apart from the window's listener, so that what links the listener
// does not pull in the program's start-up.

#include "host/app/commandes_ligne.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <iostream>

#include "core/model/horloge.hpp"
#include "core/pont/ligne_commande.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/moteur.hpp"
#include "host/app/application.hpp"

namespace fieldleaf {

namespace {

int afficher(const ReponseLigne& reponse) {
    if (reponse.ok) {
        if (!reponse.texte.empty()) std::cout << reponse.texte << std::endl;
        return 0;
    }
    std::cerr << "fieldleaf : " << reponse.texte << std::endl;
    return 1;
}

// The running instance carries it out; nullopt when none answers.
std::optional<ReponseLigne> transmettre(const QString& chemin, const CommandeLigne& commande) {
    QLocalSocket socket;
    socket.connectToServer(chemin);
    if (!socket.waitForConnected(5000)) return std::nullopt;
    socket.write(
        QByteArray::fromStdString(requeteLigne(commande, QDir::currentPath().toStdString())));
    socket.flush();
    // A backup of a large store takes a while: wait for the answer, not a timer.
    QByteArray reponse;
    while (!reponse.contains('\n') && socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(-1)) reponse += socket.readAll();
    }
    reponse += socket.readAll();
    return lireReponseLigne(reponse.toStdString());
}

ReponseLigne executerIci(const QString& donnees, const CommandeLigne& commande) {
    HorlogeSysteme horloge;
    Moteur moteur(donnees.toStdString(), horloge);
    return moteur
        .executer([&](Depot& depot) {
            depot.ouvrir();
            return executerCommandeLigne(commande, QDir::currentPath().toStdString(),
                                         [&depot](const std::string& operation, Json arguments) {
                                             return appeler(depot, operation, std::move(arguments));
                                         });
        })
        .get();
}

}  // namespace

int lancerCommande(int& argc, char** argv, const Options& options) {
    QCoreApplication application(argc, argv);
    const CommandeLigne& commande = *options.commande;
    try {
        const QString donnees = preparerDossierDonnees(options);
        if (auto reponse = transmettre(cheminSocketCommandes(donnees), commande))
            return afficher(*reponse);
        std::string occupe;
        auto verrou = verrouillerDonnees(donnees, &occupe);
        if (!verrou) return afficher({false, occupe});
        return afficher(executerIci(donnees, commande));
    } catch (const std::exception& e) {
        return afficher({false, e.what()});
    }
}

}  // namespace fieldleaf
