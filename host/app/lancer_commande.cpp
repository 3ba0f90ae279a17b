// The command line's side: hand the command to the running instance, or run
// it here. Apart from the window's listener, so that what links the listener
// does not pull in the program's start-up.

#include "host/app/commandes_ligne.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QWebEngineProfile>
#include <iostream>

#include "core/base/erreur.hpp"
#include "core/model/horloge.hpp"
#include "core/pont/ligne_commande.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/moteur.hpp"
#include "core/tutorial/tutoriel.hpp"
#include "host/app/actifs.hpp"
#include "host/app/application.hpp"
#include "host/app/impression_pdf.hpp"
#include "host/app/schema_app.hpp"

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

// A command may be the very first use of a data folder: the store it opens
// then gets the tutorial as the window or the hub would give it, or the
// first window opened later would find the store no longer new and show none.
void ouvrirDepot(Depot& depot) {
    depot.ouvrir();
    try {
        tutoriel::exempleAuDemarrage(depot, tutoriel::languesEnvironnement());
    } catch (const std::exception& e) {
        std::cerr << "note d'exemple : " << e.what() << std::endl;
    }
}

ReponseLigne executerIci(const QString& donnees, const CommandeLigne& commande) {
    HorlogeSysteme horloge;
    Moteur moteur(donnees.toStdString(), horloge);
    return moteur
        .executer([&](Depot& depot) {
            ouvrirDepot(depot);
            return executerCommandeLigne(commande, QDir::currentPath().toStdString(),
                                         [&depot](const std::string& operation, Json arguments) {
                                             return appeler(depot, operation, std::move(arguments));
                                         });
        })
        .get();
}

// The print layout, in the language of the user's setting.
struct MiseEnPage {
    std::string langue;
    std::string html;
};

MiseEnPage lireMiseEnPage(Moteur& moteur, const CommandeLigne& commande) {
    return moteur
        .executer([&](Depot& depot) {
            ouvrirDepot(depot);
            const std::string langue = langueCommande(
                appeler(depot, "lireMeta", Json{{"cle", "langue"}, {"defaut", "auto"}}),
                langueEnvironnement());
            AppelLigne appel = appelDeCommande(commande, QDir::currentPath().toStdString(), langue);
            Json mise = appeler(depot, appel.operation, std::move(appel.arguments));
            return MiseEnPage{langue, mise.value("html", "")};
        })
        .get();
}

// export-pdf with no running instance: the layout from the store, printed by
// an off-screen page whose scheme serves the UI's stylesheet and the stored
// pictures, as the window's does.
ReponseLigne imprimerIci(QApplication& application, const QString& donnees,
                         const CommandeLigne& commande) {
    HorlogeSysteme horloge;
    Moteur moteur(donnees.toStdString(), horloge);
    MiseEnPage mise;
    try {
        mise = lireMiseEnPage(moteur, commande);
    } catch (...) {
        DescriptionErreur e = decrireErreur(std::current_exception());
        return reponseDeCommande(commande, false, Json{{"code", e.code}, {"message", e.message}});
    }
    SchemaApp schema(
        actifsEmbarques(), [&moteur](std::string hash, SchemaApp::RappelContenu rappel) {
            moteur.poster([hash = std::move(hash), rappel = std::move(rappel)](Depot& depot) {
                std::optional<ContenuServi> servi;
                try {
                    if (auto contenu = depot.lireContenu(hash))
                        servi = ContenuServi{std::move(contenu->octets),
                                             contenu->mime.value_or("application/octet-stream")};
                } catch (const std::exception&) {
                    // Printed as a missing picture.
                }
                rappel(std::move(servi));
            });
        });
    std::string erreur;
    {
        QWebEngineProfile profil;  // off the record: nothing of this run stays on disk
        profil.installUrlSchemeHandler(kSchema, &schema);
        bool fini = false;
        imprimerEnPdf(&profil, mise.html, mise.langue,
                      sortieDeCommande(commande, QDir::currentPath().toStdString()),
                      [&](std::string e) {
                          erreur = std::move(e);
                          fini = true;
                          application.quit();
                      });
        if (!fini) application.exec();
        // The page goes before its profile.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (erreur.empty()) return reponseDeCommande(commande, true, Json::object());
    return reponseDeCommande(commande, false, Json{{"code", "fichier"}, {"message", erreur}});
}

int lancerImpression(int& argc, char** argv, const Options& options) {
    const CommandeLigne& commande = *options.commande;
    // Scripts and scheduled jobs often run with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    enregistrerSchema();  // before QApplication, as the web engine requires
    QApplication application(argc, argv);
    try {
        const QString donnees = preparerDossierDonnees(options);
        if (auto reponse = transmettre(cheminSocketCommandes(donnees), commande))
            return afficher(*reponse);
        std::string occupe;
        auto verrou = verrouillerDonnees(donnees, &occupe);
        if (!verrou) return afficher({false, occupe});
        return afficher(imprimerIci(application, donnees, commande));
    } catch (const std::exception& e) {
        return afficher({false, e.what()});
    }
}

}  // namespace

int lancerCommande(int& argc, char** argv, const Options& options) {
    if (commandeImprimee(*options.commande)) return lancerImpression(argc, argv, options);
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
