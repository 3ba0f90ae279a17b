#include "host/app/programme.hpp"

#include <QDir>
#include <QIcon>
#include <QPixmap>

#include "core/base/fichiers.hpp"
#include "core/i18n/localisation.hpp"
#include "core/pont/aiguilleur.hpp"
#include "core/pont/operations.hpp"
#include "host/app/actifs.hpp"
#include "host/app/avancement_ouverture.hpp"
#include "host/app/fichiers_hote.hpp"
#include "host/app/impression_pdf.hpp"
#include "host/app/pdf_ouverts.hpp"
#include "host/app/pouvoirs_page.hpp"
#include "host/lan/hub_lan.hpp"
#include "host/lan/interfaces.hpp"

namespace fieldleaf {

namespace {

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

}  // namespace

Programme::~Programme() {
    fenetre.reset();
    profil.reset();
    instance.reset();
    // Last: prints posted meanwhile are dropped with it, unrun.
    contexteQt.reset();
}

// Every name the page may call, once: the host's commands on their lane,
// the core's operations through the core's dispatcher, which prepares on
// the worker lane and executes on the engine itself. The page's calls carry
// the grants, so that its writing operations reach only chosen paths; the
// command socket's requests, the user's own, carry none.
void Programme::enregistrerOperations() {
    hote->brancherTravail([this](std::function<void()> tache) {
        instance->aiguilleur().travailler(std::move(tache));
    });
    for (const CommandeHote& c : CommandesHote::table()) {
        hote->enregistrer(std::string(c.nom), c.voie,
                          [this, executer = c.executer](Json arguments, Hote::Fin fin) {
                              (commandes.get()->*executer)(arguments, std::move(fin));
                          });
    }
    for (const Operation& o : operationsCore()) {
        hote->enregistrer(std::string(o.nom), Voie::moteur,
                          [this, nom = std::string(o.nom)](Json arguments, Hote::Fin fin) {
                              instance->aiguilleur().appeler(nom, std::move(arguments),
                                                             std::move(fin), accords);
                          });
    }
}

void Programme::construire(const QString& donnees, const Options& options) {
    hote = std::make_unique<Hote>();
    OptionsInstance o;
    o.donnees = donnees.toStdString();
    o.proprietaire = Proprietaire::fenetre;
    o.langues = i18n::languesSysteme();  // as the page will be given them
    o.port = options.port;
    o.pendantOuverture = AvancementOuverture();
    instance = std::make_unique<Instance>(std::move(o));
    // Queued now, it runs while the web view starts, and the first list
    // the page asks for finds the summaries read and the keys made.
    instance->aiguilleur().preparerVues();
    // PDFs opened more than a day ago: their viewer is long done with them.
    instance->aiguilleur().travailler([] { nettoyerPdfAnciens(std::chrono::system_clock::now()); });

    // Repository changes arrive on the engine thread, often in bursts:
    // one event is pending at most until the Qt thread sends it.
    instance->surChangement([this] {
        if (changementEnAttente.exchange(true)) return;
        QMetaObject::invokeMethod(
            hote.get(),
            [this] {
                changementEnAttente = false;
                hote->emettre(QStringLiteral("changement"));
            },
            Qt::QueuedConnection);
    });

    apercus = std::make_unique<ApercusPdf>(
        cheminUtf8(QDir(donnees).filePath(QStringLiteral("apercus")).toStdString()),
        [this](std::string hash, auto rappel) {
            instance->lireOctets(std::move(hash), std::move(rappel));
        },
        [this](std::function<void()> tache) {
            instance->aiguilleur().travailler(std::move(tache));
        });
    schema = std::make_unique<SchemaApp>(
        actifsEmbarques(),
        [this](std::string hash, auto rappel) {
            instance->lireContenu(std::move(hash), std::move(rappel));
        },
        [this](std::string hash, SchemaApp::RappelContenu rappel) {
            apercus->servir(hash, [rappel](std::optional<std::string> png) {
                if (!png) return rappel(std::nullopt);
                rappel(ContenuServi{std::move(*png), "image/png"});
            });
        });
    // The page's own storage lives in the data folder too, so that one
    // --data folder holds everything of an installation.
    // Made here 0700 (the engine would make them with the umask's mode).
    const QString web = QDir(donnees).filePath(QStringLiteral("web"));
    const QString cache = QDir(donnees).filePath(QStringLiteral("web/cache"));
    try {
        creerDossierPrive(cheminUtf8(web.toStdString()));
        creerDossierPrive(cheminUtf8(cache.toStdString()));
    } catch (const std::exception&) {
        // The engine makes them, or keeps its data in memory.
    }
    profil = std::make_unique<QWebEngineProfile>(QStringLiteral("fieldleaf"));
    profil->setPersistentStoragePath(web);
    profil->setCachePath(cache);
    profil->installUrlSchemeHandler(kSchema, schema.get());
    limiterPouvoirsPage(*profil);

    fenetre = std::make_unique<FenetrePrincipale>(profil.get(), hote.get());
    fenetre->setWindowIcon(iconeFenetre());

    ServicesCommandes services;
    services.recus = &recus;
    try {
        accords->accorderDossier(dossierPdf());
    } catch (const std::exception&) {
        // No home to keep opened PDFs in: opening one will say so.
    }
    services.accords = accords;
    // The dialogs are modal to the window, as the bridge says.
    services.fenetre = fenetre.get();
    services.lireStocke = [this](std::string hash, auto rappel) {
        instance->lireOctets(std::move(hash), std::move(rappel));
    };
    services.travailler = [this](std::function<void()> tache) {
        instance->aiguilleur().travailler(std::move(tache));
    };
    services.adressesLocales = [] { return fieldleaf::adressesLocales(); };
    services.synchroEcouter = [this](const std::string& id) { instance->hub().ecouter(id); };
    services.imprimer = [this](std::function<void()> fini) { fenetre->imprimer(std::move(fini)); };
    // The note menu's PDF: the same off-screen printing as export-pdf.
    services.imprimerPdf = [this](const std::string& html, const std::string& langue,
                                  const std::filesystem::path& sortie,
                                  std::function<void(std::string)> fin) {
        imprimerEnPdf(profil.get(), html, langue, sortie, std::move(fin));
    };
    services.fermeturePrete = [this] {
        if (fenetre) fenetre->pageSauvee();
    };
    services.emettre = [this](const QString& nom, const Json& donnees) {
        hote->emettre(nom, donnees);
    };
    services.reglageLangue = [this](std::function<void(std::string)> rappel) {
        instance->aiguilleur().appeler(
            "lireMeta", Json{{"cle", "langue"}, {"defaut", "auto"}},
            [rappel](bool ok, Json valeur) {
                rappel(ok && valeur.is_string() ? valeur.get<std::string>() : "auto");
            });
    };
    commandes = std::make_unique<CommandesHote>(std::move(services));
    enregistrerOperations();

    // Later command-line launches (import, backup…) run through the same
    // lanes as the page's calls; export-pdf is printed by the web engine,
    // on the Qt thread.
    contexteQt = std::make_unique<QObject>();
    QObject* contexte = contexteQt.get();
    try {
        instance->ecouterCommandes([this, contexte](std::string html, std::string langue,
                                                    std::filesystem::path sortie,
                                                    std::function<void(std::string)> fin) {
            QMetaObject::invokeMethod(
                contexte,
                [this, html = std::move(html), langue = std::move(langue),
                 sortie = std::move(sortie), fin = std::move(fin)]() mutable {
                    if (!profil) return fin("la fenêtre de Fieldleaf se ferme");
                    imprimerEnPdf(profil.get(), html, langue, sortie, std::move(fin));
                },
                Qt::QueuedConnection);
        });
    } catch (const std::exception& e) {
        qWarning("commandes en ligne indisponibles : %s", e.what());
    }
}

}  // namespace fieldleaf
