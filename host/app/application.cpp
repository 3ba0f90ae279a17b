#include "host/app/application.hpp"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QSessionManager>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <atomic>
#include <iostream>
#include <memory>

#include "core/base/fichiers.hpp"
#include "core/base/version.hpp"
#include "core/pont/operations.hpp"
#include "host/app/actifs.hpp"
#include "host/app/apercus_pdf.hpp"
#include "host/app/avancement_ouverture.hpp"
#include "host/app/commandes_hote.hpp"
#include "host/app/commandes_ligne.hpp"
#include "host/app/etat_fenetre.hpp"
#include "host/app/fenetre_principale.hpp"
#include "host/app/hote.hpp"
#include "host/app/impression_pdf.hpp"
#include "host/app/instance_unique.hpp"
#include "host/app/moteur_hote.hpp"
#include "host/app/recus.hpp"
#include "host/app/schema_app.hpp"
#include "host/app/signaux.hpp"
#include "host/app/transmission.hpp"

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
    std::cerr << "Fieldleaf n'a pas pu démarrer : " << erreur << std::endl;
}

QIcon iconeFenetre() {
    QIcon icone;
    for (const char* chemin : {"/icons/icon-32.png", "/icons/icon-192.png"}) {
        if (auto octets = lireActif(actifsEmbarques(), chemin)) {
            QPixmap image;
            if (image.loadFromData(reinterpret_cast<const uchar*>(octets->data()),
                                   static_cast<uint>(octets->size())))
                icone.addPixmap(image);
        }
    }
    return icone;
}

// Everything the window needs, destroyed in an order where nothing calls into
// an object already gone: the window first, then the engine (its thread ends,
// so no answer is posted any more), then the bridge.
struct Programme {
    Recus recus;
    std::unique_ptr<Hote> hote;
    std::unique_ptr<CommandesHote> commandes;
    std::unique_ptr<ApercusPdf> apercus;
    std::unique_ptr<SchemaApp> schema;
    std::unique_ptr<QWebEngineProfile> profil;
    std::unique_ptr<MoteurHote> moteur;
    std::unique_ptr<FenetrePrincipale> fenetre;
    // Destroyed after the engine (reset first below): no answer reaches it once gone.
    std::unique_ptr<ServeurCommandes> commandesLigne;
    std::atomic<bool> changementEnAttente{false};

    ~Programme() {
        fenetre.reset();
        profil.reset();
        moteur.reset();
    }

    // Every name the page may call, once: the host's commands on their lane,
    // the core's operations through the core's dispatcher, which prepares on
    // the worker lane and executes on the engine itself.
    void enregistrerOperations() {
        hote->brancherTravail(
            [this](std::function<void()> tache) { moteur->travailler(std::move(tache)); });
        for (const CommandeHote& c : CommandesHote::table()) {
            hote->enregistrer(std::string(c.nom), c.voie,
                              [this, executer = c.executer](Json arguments, Hote::Fin fin) {
                                  (commandes.get()->*executer)(arguments, std::move(fin));
                              });
        }
        for (const Operation& o : operationsCore()) {
            hote->enregistrer(std::string(o.nom), Voie::moteur,
                              [this, nom = std::string(o.nom)](Json arguments, Hote::Fin fin) {
                                  moteur->appeler(nom, std::move(arguments), std::move(fin));
                              });
        }
    }

    void construire(const QString& donnees, const Options& options) {
        hote = std::make_unique<Hote>();
        moteur = std::make_unique<MoteurHote>(donnees.toStdString(), options.port,
                                              AvancementOuverture());

        // Repository changes arrive on the engine thread, often in bursts:
        // one event is pending at most until the Qt thread sends it.
        moteur->surChangement([this] {
            if (changementEnAttente.exchange(true)) return;
            QMetaObject::invokeMethod(
                hote.get(),
                [this] {
                    changementEnAttente = false;
                    hote->emettre(QStringLiteral("changement"));
                },
                Qt::QueuedConnection);
        });

        ServicesCommandes services;
        services.recus = &recus;
        services.lireStocke = [this](std::string hash, auto rappel) {
            moteur->lireOctets(std::move(hash), std::move(rappel));
        };
        services.travailler = [this](std::function<void()> tache) {
            moteur->travailler(std::move(tache));
        };
        services.adressesLocales = [this] { return moteur->adressesLocales(); };
        services.synchroEcouter = [this](const std::string& id) { moteur->synchroEcouter(id); };
        services.imprimer = [this](std::function<void()> fini) {
            fenetre->imprimer(std::move(fini));
        };
        services.fermeturePrete = [this] {
            if (fenetre) fenetre->pageSauvee();
        };
        services.emettre = [this](const QString& nom, const Json& donnees) {
            hote->emettre(nom, donnees);
        };
        services.reglageLangue = [this](std::function<void(std::string)> rappel) {
            moteur->appeler(
                "lireMeta", Json{{"cle", "langue"}, {"defaut", "auto"}},
                [rappel](bool ok, Json valeur) {
                    rappel(ok && valeur.is_string() ? valeur.get<std::string>() : "auto");
                });
        };
        commandes = std::make_unique<CommandesHote>(std::move(services));
        enregistrerOperations();

        apercus = std::make_unique<ApercusPdf>(
            cheminUtf8(QDir(donnees).filePath(QStringLiteral("apercus")).toStdString()),
            [this](std::string hash, auto rappel) {
                moteur->lireOctets(std::move(hash), std::move(rappel));
            },
            [this](std::function<void()> tache) { moteur->travailler(std::move(tache)); });
        schema = std::make_unique<SchemaApp>(
            actifsEmbarques(),
            [this](std::string hash, auto rappel) {
                moteur->lireContenu(std::move(hash), std::move(rappel));
            },
            [this](std::string hash, SchemaApp::RappelContenu rappel) {
                apercus->servir(hash, [rappel](std::optional<std::string> png) {
                    if (!png) return rappel(std::nullopt);
                    rappel(ContenuServi{std::move(*png), "image/png"});
                });
            });
        // The page's own storage lives in the data folder too, so that one
        // --data folder holds everything of an installation.
        profil = std::make_unique<QWebEngineProfile>(QStringLiteral("fieldleaf"));
        profil->setPersistentStoragePath(QDir(donnees).filePath(QStringLiteral("web")));
        profil->setCachePath(QDir(donnees).filePath(QStringLiteral("web/cache")));
        profil->installUrlSchemeHandler(kSchema, schema.get());

        fenetre = std::make_unique<FenetrePrincipale>(profil.get(), hote.get());
        fenetre->setWindowIcon(iconeFenetre());

        // Later command-line launches (import, backup…) run here, through
        // the same dispatcher as the page's calls.
        commandesLigne = std::make_unique<ServeurCommandes>(
            cheminSocketCommandes(donnees),
            [this](std::string operation, Json arguments, Hote::Fin fin) {
                moteur->appeler(operation, std::move(arguments), std::move(fin));
            },
            [this](std::string html, std::string langue, std::filesystem::path sortie,
                   std::function<void(std::string)> fin) {
                imprimerEnPdf(profil.get(), html, langue, sortie, std::move(fin));
            });
        QString erreur;
        if (!commandesLigne->ecouter(&erreur))
            qWarning("commandes en ligne indisponibles : %s", qPrintable(erreur));
    }
};

}  // namespace

QString preparerDossierDonnees(const Options& options) {
    QString dossier =
        options.donnees
            ? QString::fromStdString(options.donnees->string())
            : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                  .filePath(QString::fromLatin1(kIdentifiantApplication));
    if (!QDir().mkpath(dossier))
        throw std::runtime_error("dossier de données impossible à créer : " +
                                 dossier.toStdString());
    // The canonical path names the single instance: ./d and /abs/d are one.
    return QDir(dossier).canonicalPath();
}

std::unique_ptr<QLockFile> verrouillerDonnees(const QString& donnees, std::string* erreur) {
    auto verrou =
        std::make_unique<QLockFile>(QDir(donnees).filePath(QStringLiteral("fieldleaf.lock")));
    verrou->setStaleLockTime(0);  // only a dead owner frees it
    if (verrou->tryLock(0)) return verrou;
    qint64 pid = 0;
    verrou->getLockInfo(&pid, nullptr, nullptr);
    if (erreur)
        *erreur = "le dossier de données " + donnees.toStdString() +
                  " est déjà utilisé par Fieldleaf (processus " + std::to_string(pid) + ")";
    return nullptr;
}

int lancerAvecFenetre(int& argc, char** argv, const Options& options) {
    // 1. Note files named on the command line.
    const auto initiaux = fichiersRecus(options.arguments);

    enregistrerSchema();  // before QApplication, as the web engine requires
    QApplication application(argc, argv);
    poserIdentite();

    QString donnees;
    try {
        donnees = preparerDossierDonnees(options);
    } catch (const std::exception& e) {
        echecDemarrage(e.what());
        return 1;
    }

    // 2. Single instance: a later launch hands over and ends.
    InstanceUnique instance(donnees);
    if (instance.transmettre(enQt(options.arguments), QDir::currentPath())) return 0;
    QString erreur;
    if (!instance.ecouter(&erreur)) {
        echecDemarrage("instance unique : " + erreur.toStdString());
        return 1;
    }
    std::string occupe;
    auto verrou = verrouillerDonnees(donnees, &occupe);
    if (!verrou) {
        echecDemarrage(occupe);
        return 1;
    }

    // 3-6. Host state, commands, engine, window.
    Programme programme;
    programme.recus.ajouter(initiaux);
    try {
        programme.construire(donnees, options);
    } catch (const std::exception& e) {
        echecDemarrage(e.what());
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
