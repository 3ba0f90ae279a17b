#include "host/app/application.hpp"

#include <QApplication>
#include <QDir>
#include <QSessionManager>
#include <iostream>
#include <memory>

#include "core/base/version.hpp"
#include "core/i18n/erreur_traduite.hpp"
#include "host/app/etat_fenetre.hpp"
#include "host/app/instance_unique.hpp"
#include "host/app/programme.hpp"
#include "host/app/schema_app.hpp"
#include "host/app/signaux.hpp"
#include "host/app/transmission.hpp"
#include "host/instance/masque_fichiers.hpp"

namespace fieldleaf {

namespace {

void poserIdentite() {
    QCoreApplication::setApplicationName(QStringLiteral("Fieldleaf"));
    QCoreApplication::setApplicationVersion(
        QString::fromLatin1(kVersion.data(), static_cast<int>(kVersion.size())));
    QCoreApplication::setOrganizationName(QStringLiteral("fieldleaf"));
    // Ties the window to the installed desktop entry (task bar icon, Wayland app id).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kIdentifiantApplication));
}

QStringList enQt(const std::vector<std::string>& textes) {
    QStringList liste;
    for (const auto& texte : textes) liste << QString::fromStdString(texte);
    return liste;
}

void echecDemarrage(const std::string& erreur) {
    const i18n::Localisation textes(i18n::langueInterface("auto"));
    std::cerr << textes.traduire("commande.demarrageImpossible", {{"detail", erreur}}) << std::endl;
}

void echecDemarrage(const std::exception& e) {
    echecDemarrage(i18n::texteErreur(e, i18n::Localisation(i18n::langueInterface("auto"))));
}

}  // namespace

int lancerAvecFenetre(int& argc, char** argv, const Options& options) {
    // Before any file and thread: what Qt and the web engine make in the data
    // folder with no mode of ours is private too (the writers set theirs).
    masquerFichiersNouveaux();
    // 1. Note files named on the command line.
    const auto initiaux = fichiersRecus(options.arguments);

    enregistrerSchema();  // before QApplication, as the web engine requires
    QApplication application(argc, argv);
    poserIdentite();

    QString donnees;
    std::unique_ptr<InstanceUnique> unique;
    try {
        donnees = QString::fromStdString(preparerDossierDonnees(options.donnees).string());
        unique = std::make_unique<InstanceUnique>(donnees);
    } catch (const std::exception& e) {
        echecDemarrage(e);
        return 1;
    }
    InstanceUnique& instance = *unique;

    // 2. Single instance: a later launch hands over and ends. A socket held
    // by another user is neither talked to nor replaced: say so and stop.
    QString erreur;
    switch (instance.transmettre(enQt(options.arguments), QDir::currentPath(), &erreur)) {
        case InstanceUnique::Passation::transmise:
            return 0;
        case InstanceUnique::Passation::refusee:
            echecDemarrage(erreur.toStdString());
            return 1;
        case InstanceUnique::Passation::aucuneInstance:
            break;
    }
    if (!instance.ecouter(&erreur)) {
        echecDemarrage("instance unique : " + erreur.toStdString());
        return 1;
    }

    // 3-6. The instance (the folder's lock, the store, the lanes), host
    // state, commands, window.
    Programme programme;
    programme.recus.ajouter(initiaux);
    try {
        programme.construire(donnees, options);
    } catch (const std::exception& e) {
        echecDemarrage(e);
        return 1;
    }
    QObject::connect(&instance, &InstanceUnique::transmission, &application,
                     [&programme](const QStringList& arguments, const QString& dossierTravail) {
                         recevoirTransmission(
                             programme.recus, arguments, dossierTravail,
                             [&] { programme.hote->emettre(QStringLiteral("fichiers-recus")); },
                             [&] { programme.fenetre->ramener(); });
                     });
    programme.fenetre->charger();
    restaurerEtatFenetre(*programme.fenetre, donnees);
    QObject::connect(
        programme.fenetre.get(), &FenetrePrincipale::fermee, &application,
        [&programme, donnees] { enregistrerEtatFenetre(*programme.fenetre, donnees); });
    programme.fenetre->show();
    // A signal closes the window as the user would: the page stores first.
    quitterSurSignal([&programme] { programme.fenetre->close(); });
    // At the session's end the window closes too, typing stored, before the
    // session manager goes on.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                     [&programme](QSessionManager&) { programme.fenetre->fermerEtAttendre(); });

    // 7. Until the window is closed.
    return application.exec();
}

}  // namespace fieldleaf
