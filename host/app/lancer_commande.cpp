// The command line's side: hand the command to the running instance, or run
// it here on an instance of this process. Only export-pdf run here needs Qt
// (an off-screen web engine prints the layout).

#include <QApplication>
#include <QWebEngineProfile>
#include <future>
#include <iostream>
#include <optional>

#include "core/i18n/erreur_traduite.hpp"
#include "host/app/actifs.hpp"
#include "host/app/commandes_ligne.hpp"
#include "host/app/impression_pdf.hpp"
#include "host/app/pouvoirs_page.hpp"
#include "host/app/schema_app.hpp"
#include "host/instance/client_commandes.hpp"
#include "host/instance/dossier_donnees.hpp"
#include "host/instance/dossier_sockets.hpp"
#include "host/instance/instance.hpp"
#include "host/instance/masque_fichiers.hpp"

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

// A command may be the very first use of a data folder: the instance then
// adds the tutorial as the window or --headless would.
OptionsInstance optionsIci(const std::filesystem::path& donnees) {
    OptionsInstance o;
    o.donnees = donnees;
    o.proprietaire = Proprietaire::commande;
    o.langues = i18n::languesSysteme();
    // One command and no phones: one worker is enough.
    o.filsTravail = 1;
    return o;
}

// export-pdf with no running instance: the layout from the store, printed by
// an off-screen page whose scheme serves the UI's stylesheet and the stored
// pictures, as the window's does.
ReponseLigne imprimerIci(QApplication& application, Instance& instance,
                         const RequeteLigne& requete) {
    SchemaApp schema(actifsEmbarques(), [&instance](std::string hash, auto rappel) {
        instance.lireContenu(std::move(hash), std::move(rappel));
    });
    ReponseLigne reponse;
    {
        QWebEngineProfile profil;  // off the record: nothing of this run stays on disk
        profil.installUrlSchemeHandler(kSchema, &schema);
        limiterPouvoirsPage(profil);
        bool fini = false;
        instance.executerCommande(
            requete,
            [&](std::string html, std::string langue, std::filesystem::path sortie,
                std::function<void(std::string)> fin) {
                QMetaObject::invokeMethod(
                    &application,
                    [&profil, html = std::move(html), langue = std::move(langue),
                     sortie = std::move(sortie), fin = std::move(fin)]() mutable {
                        imprimerEnPdf(&profil, html, langue, sortie, std::move(fin));
                    },
                    Qt::QueuedConnection);
            },
            [&](const ReponseLigne& r) {
                QMetaObject::invokeMethod(
                    &application,
                    [&, r] {
                        reponse = r;
                        fini = true;
                        application.quit();
                    },
                    Qt::QueuedConnection);
            });
        while (!fini) application.exec();
        // The page goes before its profile.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return reponse;
}

// With no private socket folder no instance of ours can listen (each needs
// one to start), so the command runs here, nothing sent anywhere; the data
// folder's lock still says if something else holds it.
std::optional<std::filesystem::path> socketCommandes(const std::filesystem::path& donnees) {
    try {
        return cheminSocketCommandes(donnees);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

int lancerImpression(int& argc, char** argv, const RequeteLigne& requete,
                     const std::filesystem::path& donnees) {
    // Scripts and scheduled jobs often run with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    enregistrerSchema();  // before QApplication, as the web engine requires
    QApplication application(argc, argv);
    Instance instance(optionsIci(donnees));
    return afficher(imprimerIci(application, instance, requete));
}

}  // namespace

int lancerCommande(int& argc, char** argv, const Options& options) {
    // Before any file and thread: a store made by a command, and what the web
    // engine prints, are private even where a writer sets no mode of its own.
    masquerFichiersNouveaux();
    try {
        const RequeteLigne requete{*options.commande, std::filesystem::current_path()};
        const std::filesystem::path donnees = preparerDossierDonnees(options.donnees);
        if (auto socket = socketCommandes(donnees)) {
            if (auto reponse =
                    transmettreCommande(*socket, requete.commande, requete.dossierTravail))
                return afficher(*reponse);
        }
        if (commandeImprimee(requete.commande))
            return lancerImpression(argc, argv, requete, donnees);
        Instance instance(optionsIci(donnees));
        std::promise<ReponseLigne> reponse;
        instance.executerCommande(requete, nullptr,
                                  [&reponse](const ReponseLigne& r) { reponse.set_value(r); });
        return afficher(reponse.get_future().get());
    } catch (const std::exception& e) {
        // Before the store answers: the environment's language.
        return afficher(
            {false, i18n::texteErreur(e, i18n::Localisation(i18n::langueInterface("auto")))});
    }
}

}  // namespace fieldleaf
