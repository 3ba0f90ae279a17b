#include "host/app/commandes_hote.hpp"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLocale>
#include <QUrl>
#include <array>
#include <string_view>
#include <utility>

#include "host/app/recus.hpp"

namespace fieldleaf {

namespace {

constexpr std::string_view kVersion = "1.7.0 (PC)";

constexpr std::array<std::string_view, 13> kCommandes{
    "ecrire_fichier",
    "ouvrir_pdf",
    "prochain_fichier_recu",
    "sauvegarde_auto_ecrire",
    "adresses_locales",
    "synchro_ecouter",
    "dialogue_enregistrer",
    "dialogue_dossier",
    "dialogue_fichiers",
    "ouvrir_url",
    "imprimer",
    "version",
    "langues_systeme",
};

std::string texte(const Json& arguments, const char* nom) {
    auto valeur = arguments.find(nom);
    if (valeur == arguments.end() || !valeur->is_string())
        throw ErreurCommande(std::string("argument manquant : ") + nom);
    return valeur->get<std::string>();
}

Octets depuisBase64(const std::string& texte) {
    auto decode = QByteArray::fromBase64Encoding(QByteArray::fromStdString(texte),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!decode) throw ErreurCommande("base64 invalide");
    return Octets(decode.decoded.begin(), decode.decoded.end());
}

std::string versBase64(const Octets& octets) {
    QByteArray brut(reinterpret_cast<const char*>(octets.data()),
                    static_cast<qsizetype>(octets.size()));
    return brut.toBase64().toStdString();
}

QString chemin(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

void ouvrirFichier(const std::filesystem::path& fichier) {
    // The viewer runs on its own; QDesktopServices only says whether it started.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(chemin(fichier))))
        throw ErreurCommande("aucune application ne peut ouvrir " + fichier.filename().string());
}

void ouvrirUrl(const std::string& adresse) {
    QUrl url(QString::fromStdString(adresse), QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    // Only addresses a browser or mail program handles: a page must not get
    // local files or other programs started through this command.
    if (!url.isValid() || (schema != "http" && schema != "https" && schema != "mailto"))
        throw ErreurCommande("adresse refusée : " + adresse);
    if (!QDesktopServices::openUrl(url))
        throw ErreurCommande("aucune application ne peut ouvrir " + adresse);
}

Json listeTextes(const QStringList& liste) {
    Json resultat = Json::array();
    for (const QString& element : liste) resultat.push_back(element.toStdString());
    return resultat;
}

}  // namespace

CommandesHote::CommandesHote(ServicesCommandes services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

bool CommandesHote::connait(const std::string& commande) {
    for (std::string_view nom : kCommandes)
        if (nom == commande) return true;
    return false;
}

void CommandesHote::avecOctets(const Json& arguments, Hote::Fin fin,
                               std::function<void(Octets)> suite) {
    if (arguments.contains("base64")) {
        suite(depuisBase64(texte(arguments, "base64")));
        return;
    }
    std::string hash = texte(arguments, "hash");
    // Lives as long as the engine that calls back.
    services_.lireStocke(hash, [this, hash, fin, suite](std::optional<Octets> octets) {
        QMetaObject::invokeMethod(
            this,
            [hash, fin, suite, octets = std::move(octets)]() mutable {
                if (!octets) {
                    fin(false, "fichier introuvable : " + hash);
                    return;
                }
                try {
                    suite(std::move(*octets));
                } catch (const std::exception& e) {
                    fin(false, std::string(e.what()));
                }
            },
            Qt::QueuedConnection);
    });
}

void CommandesHote::executer(const std::string& commande, const Json& arguments, Hote::Fin fin) {
    try {
        if (commande == "ecrire_fichier") {
            std::filesystem::path cible = texte(arguments, "chemin");
            avecOctets(arguments, fin, [cible, fin](Octets octets) {
                ecrireFichier(cible, octets);
                fin(true, nullptr);
            });
        } else if (commande == "ouvrir_pdf") {
            std::string nom = arguments.value("nom", "");
            avecOctets(arguments, fin, [nom, fin](Octets octets) {
                ouvrirFichier(ecrirePdf(dossierPdf(), nom, octets));
                fin(true, nullptr);
            });
        } else if (commande == "prochain_fichier_recu") {
            auto fichier = prochainFichierRecu(*services_.recus);
            if (!fichier) {
                fin(true, nullptr);
            } else {
                fin(true, Json{{"chemin", fichier->first.string()},
                               {"base64", versBase64(fichier->second)}});
            }
        } else if (commande == "sauvegarde_auto_ecrire") {
            std::string dossier = texte(arguments, "dossier");
            std::string nom = texte(arguments, "nom");
            sauvegardeAutoEcrire(dossier, nom, depuisBase64(texte(arguments, "base64")));
            fin(true, nullptr);
        } else if (commande == "adresses_locales") {
            fin(true,
                services_.adressesLocales ? Json(services_.adressesLocales()) : Json::array());
        } else if (commande == "synchro_ecouter") {
            if (!services_.synchroEcouter)
                throw ErreurCommande("le partage sur le réseau local n'est pas disponible");
            services_.synchroEcouter(texte(arguments, "id"));
            fin(true, nullptr);
        } else if (commande == "dialogue_enregistrer") {
            dialogueEnregistrer(arguments, fin);
        } else if (commande == "dialogue_dossier") {
            dialogueDossier(fin);
        } else if (commande == "dialogue_fichiers") {
            dialogueFichiers(arguments, fin);
        } else if (commande == "ouvrir_url") {
            ouvrirUrl(texte(arguments, "url"));
            fin(true, nullptr);
        } else if (commande == "imprimer") {
            services_.imprimer([fin] { fin(true, nullptr); });
        } else if (commande == "version") {
            fin(true, std::string(kVersion));
        } else if (commande == "langues_systeme") {
            fin(true, listeTextes(QLocale::system().uiLanguages()));
        } else {
            fin(false, "commande inconnue : " + commande);
        }
    } catch (const std::exception& e) {
        fin(false, std::string(e.what()));
    }
}

// Opens a save or folder dialog whose answer is one path, or null when cancelled.
static void ouvrirPourUnChemin(QFileDialog* dialogue, QObject* contexte, Hote::Fin fin) {
    QObject::connect(dialogue, &QFileDialog::finished, contexte, [dialogue, fin](int resultat) {
        QStringList choix = dialogue->selectedFiles();
        if (resultat == QDialog::Accepted && !choix.isEmpty())
            fin(true, choix.first().toStdString());
        else
            fin(true, nullptr);
    });
    dialogue->open();
}

void CommandesHote::dialogueEnregistrer(const Json& arguments, Hote::Fin fin) {
    auto* dialogue = new QFileDialog(services_.fenetre);
    dialogue->setAttribute(Qt::WA_DeleteOnClose);
    dialogue->setAcceptMode(QFileDialog::AcceptSave);
    dialogue->setFileMode(QFileDialog::AnyFile);
    dialogue->selectFile(QString::fromStdString(arguments.value("nom", "")));
    ouvrirPourUnChemin(dialogue, this, std::move(fin));
}

void CommandesHote::dialogueDossier(Hote::Fin fin) {
    auto* dialogue = new QFileDialog(services_.fenetre);
    dialogue->setAttribute(Qt::WA_DeleteOnClose);
    dialogue->setFileMode(QFileDialog::Directory);
    dialogue->setOption(QFileDialog::ShowDirsOnly);
    ouvrirPourUnChemin(dialogue, this, std::move(fin));
}

void CommandesHote::dialogueFichiers(const Json& arguments, Hote::Fin fin) {
    const std::string filtre = arguments.value("filtre", "tous");
    QStringList filtres;
    if (filtre == "photos")
        filtres << "Images (*.jpg *.jpeg *.png *.gif *.webp *.bmp *.heic *.heif *.tif *.tiff)";
    else if (filtre == "pdf")
        filtres << "Documents PDF (*.pdf)";
    else if (filtre == "ifc")
        filtres << "Maquettes IFC (*.ifc)";
    else if (filtre != "tous")
        throw ErreurCommande("filtre inconnu : " + filtre);
    filtres << "Tous les fichiers (*)";

    auto* dialogue = new QFileDialog(services_.fenetre);
    dialogue->setAttribute(Qt::WA_DeleteOnClose);
    dialogue->setNameFilters(filtres);
    dialogue->setFileMode(arguments.value("plusieurs", false) ? QFileDialog::ExistingFiles
                                                              : QFileDialog::ExistingFile);
    connect(dialogue, &QFileDialog::finished, this, [dialogue, fin](int resultat) {
        fin(true,
            resultat == QDialog::Accepted ? listeTextes(dialogue->selectedFiles()) : Json::array());
    });
    dialogue->open();
}

}  // namespace fieldleaf
