/*
 * Runs the page's host commands through a table that pairs each name with a lane and a member
 * function. A handler reads its JSON arguments, does its work or starts it, and answers through
 * `fin`. Bad arguments are thrown as ErreurCommande while the handler is still on the stack; a
 * failure found later, in a callback, has to go through `fin(false, ...)` instead. Two helpers
 * carry work between threads: avecOctets obtains the bytes for file commands, and avecLangue
 * obtains the language before a dialog is built. Save and folder dialogs record grants that the
 * writing commands then check.
 */
#include "host/app/commandes_hote.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "core/base/fichiers.hpp"
#include "core/base/version.hpp"
#include "core/i18n/localisation.hpp"
#include "core/pont/aiguilleur.hpp"
#include "host/app/adresses_externes.hpp"
#include "host/app/fichiers_hote.hpp"
#include "host/app/filtres_dialogue.hpp"
#include "host/app/ouvreur.hpp"
#include "host/app/pdf_ouverts.hpp"
#include "host/app/recus.hpp"

namespace fieldleaf {

namespace {

using C = CommandesHote;

// Adding a command: its entry here, its handler, its line in doc/bridge.md,
// its use in the page's platform adapter (ui/src/common/plateforme.ts).
constexpr CommandeHote kCommandes[] = {
    {"ecrire_fichier", Voie::travail, &C::ecrireFichier},
    {"ouvrir_pdf", Voie::travail, &C::ouvrirPdf},
    {"decrire_fichiers", Voie::travail, &C::decrireFichiers},
    {"prochain_fichier_recu", Voie::qt, &C::prochainFichierRecu},
    {"adresses_locales", Voie::travail, &C::adressesLocales},
    {"synchro_ecouter", Voie::travail, &C::synchroEcouter},
    {"dialogue_enregistrer", Voie::qt, &C::dialogueEnregistrer},
    {"dialogue_dossier", Voie::qt, &C::dialogueDossier},
    {"dialogue_fichiers", Voie::qt, &C::dialogueFichiers},
    {"ouvrir_url", Voie::qt, &C::ouvrirUrl},
    {"imprimer", Voie::qt, &C::imprimer},
    {"imprimer_pdf", Voie::qt, &C::imprimerPdf},
    {"version", Voie::qt, &C::version},
    {"langue_interface", Voie::qt, &C::langueInterface},
    {"fermeture_prete", Voie::qt, &C::fermeturePrete},
    {"maj_verifier", Voie::travail, &C::majVerifier},
    {"maj_installer", Voie::travail, &C::majInstaller},
};

// Returns a required text argument. A missing key and a value of another type fail alike, with the
// argument's name in the message; an empty text passes.
std::string texte(const Json& arguments, const char* nom) {
    auto valeur = arguments.find(nom);
    if (valeur == arguments.end() || !valeur->is_string())
        throw ErreurCommande(std::string(codes::kArgument),
                             std::string("argument manquant : ") + nom);
    return valeur->get<std::string>();
}

// Turns a failed decoding into a command error, so the continuation never runs on partial bytes.
Octets base64Strict(const std::string& texte) {
    auto octets = depuisBase64(texte);
    if (!octets) throw ErreurCommande(std::string(codes::kBase64), "base64 invalide");
    return std::move(*octets);
}

// Starts from an explicit array because a default Json is null: an empty list reaches the page as
// [].
Json listeTextes(const QStringList& liste) {
    Json resultat = Json::array();
    for (const QString& element : liste) resultat.push_back(element.toStdString());
    return resultat;
}

// Opens a save or folder dialog whose answer is one path, or null when
// cancelled; `accorder` is given the chosen path before the page hears it.
void ouvrirPourUnChemin(QFileDialog* dialogue, QObject* contexte, Hote::Fin fin,
                        std::function<void(const std::filesystem::path&)> accorder) {
    // `contexte` ties the connection to the command object: once that is destroyed, the dialog's
    // end no longer calls back. The signal comes for both acceptance and cancelling, so one
    // handler answers both.
    QObject::connect(dialogue, &QFileDialog::finished, contexte,
                     [dialogue, fin, accorder](int resultat) {
                         QStringList choix = dialogue->selectedFiles();
                         // Cancelling is a success with null, not an error. An accepted dialog
                         // with no selection is treated the same way, which also protects
                         // `first()` below.
                         if (resultat != QDialog::Accepted || choix.isEmpty())
                             return fin(true, nullptr);
                         const std::string chemin = choix.first().toStdString();
                         // The grant must come before the answer: the page may send its write as
                         // soon as it has the path, and exigerEcriture would refuse a path not yet
                         // granted.
                         accorder(cheminUtf8(chemin));
                         fin(true, chemin);
                     });
    // Returns at once, without a nested event loop; the answer leaves later from the handler
    // above.
    dialogue->open();
}

}  // namespace

CommandesHote::CommandesHote(ServicesCommandes services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {}

// The span views a constant array of static duration, so it stays valid for the whole run. Its
// entries are member pointers and need an instance to be called on.
std::span<const CommandeHote> CommandesHote::table() {
    return kCommandes;
}

// Inline bytes win when both arguments are given. In that case `suite` runs at once on the
// caller's thread and its exceptions reach the caller directly; with a hash, this function returns
// before anything has been read.
void CommandesHote::avecOctets(const Json& arguments, Hote::Fin fin,
                               std::function<void(Octets)> suite) {
    if (arguments.contains("base64")) {
        suite(base64Strict(texte(arguments, "base64")));
        return;
    }
    std::string hash = texte(arguments, "hash");
    services_.lireStocke(hash, [this, hash, fin, suite](std::optional<Octets> octets) {
        // Back from the engine: the file work goes to the worker lane.
        services_.travailler([hash, fin, suite, octets = std::move(octets)]() mutable {
            if (!octets) {
                fin(false, Json{{"code", codes::kIntrouvable},
                                {"message", "fichier introuvable : " + hash}});
                return;
            }
            // The handler has returned long ago here, so nobody above would turn an exception into
            // an answer. It is caught and sent through `fin`, or the page would wait for ever.
            try {
                suite(std::move(*octets));
            } catch (...) {
                fin(false, reponseErreur(std::current_exception()));
            }
        });
    });
}

// Without a settings service `suite` runs before this returns; with one it runs later. Callers
// must therefore capture by value whatever they need from their arguments.
void CommandesHote::avecLangue(std::function<void(const std::string& langue)> suite) {
    auto resoudre = [suite](const std::string& choix) { suite(i18n::langueInterface(choix)); };
    if (!services_.reglageLangue) return resoudre("auto");
    // The setting is read on the engine; the dialog opens on the Qt thread.
    services_.reglageLangue([this, resoudre](std::string choix) {
        // Queued on this object: the call runs in its thread, and is dropped if the object is
        // destroyed first.
        QMetaObject::invokeMethod(
            this, [resoudre, choix = std::move(choix)] { resoudre(choix); }, Qt::QueuedConnection);
    });
}

void CommandesHote::ecrireFichier(const Json& arguments, Hote::Fin fin) {
    const auto cible = cheminUtf8(texte(arguments, "chemin"));
    // Before the bytes are read: a refused path costs nothing.
    exigerEcriture(services_.accords.get(), cible);
    avecOctets(arguments, fin, [cible, fin](Octets octets) {
        // The namespace is needed: the member of the same name would hide the free function. A
        // throw here skips the success answer below.
        fieldleaf::ecrireFichier(cible, octets);
        fin(true, nullptr);
    });
}

void CommandesHote::ouvrirPdf(const Json& arguments, Hote::Fin fin) {
    std::string nom = arguments.value("nom", "");
    avecOctets(arguments, fin, [this, nom, fin](Octets octets) {
        const auto fichier = ecrirePdf(nom, octets);
        // Back to the Qt thread, which watches the opener: the answer comes
        // when it ended, or once it ran a few seconds (the viewer is up).
        QMetaObject::invokeMethod(
            this,
            [this, fichier, fin] {
                const QString chemin = QString::fromStdString(fichier.string());
                // The outcome may come seconds later: not after the window went.
                ouvreurDeLEnvironnement().ouvrir(
                    chemin, [garde = QPointer(this), fichier, fin](bool ouvert) {
                        // When the command object is gone the outcome is dropped and `fin` is not
                        // called.
                        if (!garde) return;
                        if (ouvert)
                            fin(true, nullptr);
                        else
                            fin(false, Json{{"code", "application"},
                                            {"message", "aucune application ne peut ouvrir " +
                                                            fichier.filename().string()}});
                    });
            },
            Qt::QueuedConnection);
    });
}

void CommandesHote::decrireFichiers(const Json& arguments, Hote::Fin fin) {
    auto chemins = arguments.find("chemins");
    if (chemins == arguments.end() || !chemins->is_array())
        throw ErreurCommande(std::string(codes::kArgument), "argument manquant : chemins");
    // By name only, as a browser's file picker reports it: the content is the
    // core's to judge when it reads the file.
    const QMimeDatabase types;
    Json resultat = Json::array();
    for (const Json& element : *chemins) {
        // One wrong element fails the whole call; no partial list is sent, since the answer leaves
        // only after the loop.
        if (!element.is_string())
            throw ErreurCommande(std::string(codes::kArgument),
                                 "chemins : liste de textes attendue");
        const std::string chemin = element.get<std::string>();
        const QString qchemin = QString::fromStdString(chemin);
        const QMimeType type = types.mimeTypeForFile(qchemin, QMimeDatabase::MatchExtension);
        // With an error code, a file that is missing or cannot be measured gives a null size
        // instead of an exception that would lose the other entries.
        std::error_code erreur;
        const auto taille = std::filesystem::file_size(cheminUtf8(chemin), erreur);
        // For example /tmp/plan.pdf of 1200 bytes gives the name plan.pdf, the size 1200 and the
        // type application/pdf. An extension the database does not know gives an empty type rather
        // than the generic default.
        resultat.push_back({{"chemin", chemin},
                            {"nom", QFileInfo(qchemin).fileName().toStdString()},
                            {"taille", erreur ? Json(nullptr) : Json(taille)},
                            {"type", type.isDefault() ? "" : type.name().toStdString()}});
    }
    fin(true, resultat);
}

void CommandesHote::prochainFichierRecu(const Json&, Hote::Fin fin) {
    // Each call answers at most one path, and null when there is none to give.
    auto chemin = fieldleaf::prochainFichierRecu(*services_.recus);
    fin(true, chemin ? Json{{"chemin", chemin->string()}} : Json(nullptr));
}

void CommandesHote::adressesLocales(const Json&, Hote::Fin fin) {
    // Without the service the answer is an empty list, not a failure.
    fin(true, services_.adressesLocales ? Json(services_.adressesLocales()) : Json::array());
}

void CommandesHote::synchroEcouter(const Json& arguments, Hote::Fin fin) {
    if (!services_.synchroEcouter)
        throw ErreurCommande("reseau", "le partage sur le réseau local n'est pas disponible");
    try {
        services_.synchroEcouter(texte(arguments, "id"));
    } catch (const std::system_error& e) {
        // The page gets the system's description alone, under the network code, without the text
        // the exception adds around it.
        throw ErreurCommande("reseau", e.code().message());
    }
    fin(true, nullptr);
}

void CommandesHote::dialogueEnregistrer(const Json& arguments, Hote::Fin fin) {
    // Copied out now: the dialog is built in a continuation that may run after `arguments` is
    // gone.
    const std::string nom = arguments.value("nom", "");
    avecLangue([this, nom, fin](const std::string& langue) {
        auto* dialogue = new QFileDialog(services_.fenetre);
        // Nothing here keeps the pointer: the dialog deletes itself once closed.
        dialogue->setAttribute(Qt::WA_DeleteOnClose);
        dialogue->setAcceptMode(QFileDialog::AcceptSave);
        dialogue->setFileMode(QFileDialog::AnyFile);
        // A Word document or a model is offered as one, and keeps its
        // extension if the user drops it.
        if (auto filtre = filtreEnregistrement(nom, langue)) {
            dialogue->setNameFilter(QString::fromStdString(filtre->filtre));
            dialogue->setDefaultSuffix(QString::fromStdString(filtre->suffixe));
        }
        dialogue->selectFile(QString::fromStdString(nom));
        dialogue->setWindowTitle(QString::fromStdString(titreDialogue("enregistrer", langue)));
        // The grants are captured as a shared pointer, so they live as long as the handler. With
        // none set there is nothing to record.
        ouvrirPourUnChemin(dialogue, this, fin, [accords = services_.accords](const auto& p) {
            if (accords) accords->accorderFichier(p);
        });
    });
}

void CommandesHote::dialogueDossier(const Json&, Hote::Fin fin) {
    avecLangue([this, fin](const std::string& langue) {
        auto* dialogue = new QFileDialog(services_.fenetre);
        dialogue->setAttribute(Qt::WA_DeleteOnClose);
        dialogue->setFileMode(QFileDialog::Directory);
        dialogue->setOption(QFileDialog::ShowDirsOnly);
        dialogue->setWindowTitle(QString::fromStdString(titreDialogue("dossier", langue)));
        // Grants the folder, where the save dialog grants a single file.
        ouvrirPourUnChemin(dialogue, this, fin, [accords = services_.accords](const auto& p) {
            if (accords) accords->accorderDossier(p);
        });
    });
}

void CommandesHote::dialogueFichiers(const Json& arguments, Hote::Fin fin) {
    const std::string filtre = arguments.value("filtre", "tous");
    // Called only for its exception, so the language does not matter. Here the error still reaches
    // the caller; inside the continuation it might not.
    filtresOuverture(filtre, "fr");  // an unknown filter fails before anything opens
    const bool plusieurs = arguments.value("plusieurs", false);
    avecLangue([this, filtre, plusieurs, fin](const std::string& langue) {
        QStringList filtres;
        for (const std::string& f : filtresOuverture(filtre, langue))
            filtres << QString::fromStdString(f);
        auto* dialogue = new QFileDialog(services_.fenetre);
        dialogue->setAttribute(Qt::WA_DeleteOnClose);
        dialogue->setNameFilters(filtres);
        dialogue->setFileMode(plusieurs ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialogue->setWindowTitle(QString::fromStdString(titreDialogue("ouvrir", langue)));
        connect(dialogue, &QFileDialog::finished, this, [dialogue, fin](int resultat) {
            // Cancelling gives an empty array, where the other dialogs give null. No write grant
            // is recorded for files chosen here.
            fin(true, resultat == QDialog::Accepted ? listeTextes(dialogue->selectedFiles())
                                                    : Json::array());
        });
        dialogue->open();
    });
}

void CommandesHote::ouvrirUrl(const Json& arguments, Hote::Fin fin) {
    const std::string adresse = texte(arguments, "url");
    const std::optional<QString> cible = adresseAOuvrir(adresse);
    if (!cible) throw ErreurCommande("adresse", "adresse refusée : " + adresse);
    // What is opened is the result of adresseAOuvrir, not the page's own text, which serves only
    // for the message.
    ouvreurDeLEnvironnement().ouvrir(*cible, [garde = QPointer(this), adresse, fin](bool ouvert) {
        if (!garde) return;
        if (ouvert)
            fin(true, nullptr);
        else
            fin(false, Json{{"code", "application"},
                            {"message", "aucune application ne peut ouvrir " + adresse}});
    });
}

void CommandesHote::imprimer(const Json&, Hote::Fin fin) {
    // The callback carries no outcome, so the page hears success whether the user printed or
    // cancelled.
    services_.imprimer([fin] { fin(true, nullptr); });
}

void CommandesHote::imprimerPdf(const Json& arguments, Hote::Fin fin) {
    const auto cible = cheminUtf8(texte(arguments, "chemin"));
    // The grant is checked before the other arguments are read: a refused path fails first, and no
    // printing starts.
    exigerEcriture(services_.accords.get(), cible);
    const std::string html = texte(arguments, "html");
    const std::string langue = arguments.value("langue", std::string("fr"));
    // It becomes the print page's lang attribute: one of the interface's codes only.
    const auto& langues = i18n::languesDisponibles();
    // The comparison is exact, so a code differing in case or carrying a region fails unless
    // listed as such.
    if (std::find(langues.begin(), langues.end(), langue) == langues.end())
        throw ErreurCommande(std::string(codes::kArgument), "langue inconnue : " + langue);
    if (!services_.imprimerPdf) throw ErreurCommande("fichier", "pas de moteur web pour imprimer");
    services_.imprimerPdf(html, langue, cible, [fin](std::string erreur) {
        // The printing service reports by text: empty means the file was made, anything else
        // becomes the error message.
        if (erreur.empty()) return fin(true, nullptr);
        fin(false, Json{{"code", "fichier"}, {"message", erreur}});
    });
}

void CommandesHote::fermeturePrete(const Json&, Hote::Fin fin) {
    // Answered first: the window may be gone once the service has run.
    fin(true, nullptr);
    if (services_.fermeturePrete) services_.fermeturePrete();
}

void CommandesHote::version(const Json&, Hote::Fin fin) {
    fin(true, std::string(kVersionAffichee));
}

void CommandesHote::langueInterface(const Json& arguments, Hote::Fin fin) {
    const auto choix = arguments.find("choix");
    // Resolves the choice the page passes, not the stored setting as avecLangue does. An absent
    // choice counts as "auto".
    fin(true, i18n::langueInterface(choix != arguments.end() ? *choix : Json("auto")));
}

}  // namespace fieldleaf
