#pragma once

// The commands the host runs itself: files, dialogs, the opener, printing and
// the LAN listener's start. One table names each command's lane: the Qt
// thread for what shows a window or touches Qt's objects, the worker lane
// for file work. Everything else the page calls is a core operation
// (core/pont/operations.hpp).
//
// Failures carry a code (core/base/erreur.hpp) and the texts the bridge
// documents ("dossier introuvable", the system's own description…).
//
// The page writes files only where the user pointed: the path a save dialog
// answered, the files directly in a folder a folder dialog answered (the
// grants, ServicesCommandes::accords); `ecrire_fichier` and `imprimer_pdf`
// anywhere else fail with "refuse" ("chemin non autorisé : <chemin>").

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/octets.hpp"
#include "core/pont/accords_chemins.hpp"
#include "core/pont/operations.hpp"
#include "host/app/hote.hpp"

class QWidget;

namespace fieldleaf {

class Recus;

struct ServicesCommandes {
    Recus* recus = nullptr;
    QWidget* fenetre = nullptr;  // parent of the dialogs
    // What the save and folder dialogs granted: `ecrire_fichier` writes only
    // there. None: anywhere (tests of other commands).
    std::shared_ptr<AccordsChemins> accords;
    // Bytes stored under a hash, read on the engine; calls back from the
    // engine thread with none when nothing is stored there.
    std::function<void(std::string hash, std::function<void(std::optional<Octets>)>)> lireStocke;
    // Runs a task on the worker lane.
    std::function<void(std::function<void()>)> travailler;
    std::function<std::vector<std::string>()> adressesLocales;
    // Starts the LAN listener; throws with the system's text on failure.
    std::function<void(const std::string& id)> synchroEcouter;
    // Shows the print dialog and prints the page; calls `fini` when closed.
    std::function<void(std::function<void()> fini)> imprimer;
    // Prints a print layout to a PDF file as export-pdf does (impression_pdf.hpp);
    // `fin` gets an empty text, or the failure's. Qt thread.
    std::function<void(const std::string& html, const std::string& langue,
                       const std::filesystem::path& sortie, std::function<void(std::string)> fin)>
        imprimerPdf;
    // The page stored what was typed after the "fermeture" event.
    std::function<void()> fermeturePrete;
    // Sends an event to the page; Qt thread only.
    std::function<void(const QString& nom, const Json& donnees)> emettre;
    // Calls back, from any thread, with the `langue` setting as stored
    // ("auto" when unset or unreadable). Absent: the system's language.
    std::function<void(std::function<void(std::string)>)> reglageLangue;
};

class CommandesHote;

struct CommandeHote {
    std::string_view nom;
    Voie voie;  // Voie::qt or Voie::travail
    void (CommandesHote::*executer)(const Json& arguments, Hote::Fin fin);
};

class CommandesHote : public QObject {
    Q_OBJECT
  public:
    explicit CommandesHote(ServicesCommandes services, QObject* parent = nullptr);

    static std::span<const CommandeHote> table();

    void ecrireFichier(const Json& arguments, Hote::Fin fin);
    void ouvrirPdf(const Json& arguments, Hote::Fin fin);
    void decrireFichiers(const Json& arguments, Hote::Fin fin);
    void prochainFichierRecu(const Json& arguments, Hote::Fin fin);
    void adressesLocales(const Json& arguments, Hote::Fin fin);
    void synchroEcouter(const Json& arguments, Hote::Fin fin);
    void dialogueEnregistrer(const Json& arguments, Hote::Fin fin);
    void dialogueDossier(const Json& arguments, Hote::Fin fin);
    void dialogueFichiers(const Json& arguments, Hote::Fin fin);
    void ouvrirUrl(const Json& arguments, Hote::Fin fin);
    void imprimer(const Json& arguments, Hote::Fin fin);
    void imprimerPdf(const Json& arguments, Hote::Fin fin);
    void version(const Json& arguments, Hote::Fin fin);
    void langueInterface(const Json& arguments, Hote::Fin fin);
    void fermeturePrete(const Json& arguments, Hote::Fin fin);
    // Updates (maj_commandes.cpp).
    void majVerifier(const Json& arguments, Hote::Fin fin);
    void majInstaller(const Json& arguments, Hote::Fin fin);

  private:
    // Calls `suite` on the worker lane with the bytes given inline (`base64`)
    // or stored (`hash`); a failure of `suite` answers the call.
    void avecOctets(const Json& arguments, Hote::Fin fin, std::function<void(Octets)> suite);
    // Calls `suite` on the Qt thread with the interface's language: the
    // `langue` setting, else the system's (the dialogs' filter names).
    void avecLangue(std::function<void(const std::string& langue)> suite);

    ServicesCommandes services_;
};

}  // namespace fieldleaf
