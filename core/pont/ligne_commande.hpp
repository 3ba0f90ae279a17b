#pragma once

// The program's commands for scripts and scheduled jobs:
//   import FICHIER.brivane        prints the new note's id
//   export-note NOTE_ID SORTIE.brivane
//   backup SORTIE.fieldleaf
//   restore FICHIER.fieldleaf     prints how many notes and folders were restored
//   export-word NOTE_ID SORTIE.docx
//   export-pdf NOTE_ID SORTIE.pdf  the print layout, printed by the host's web engine
//   code                          prints the LAN pairing code (made when there is none)
//   list [--json]                 prints the notes not deleted, one a line (lignes_liste.hpp)
// Each is one core operation. The same request runs in this process when no
// instance holds the data folder, or is handed to the running one (window or
// LAN hub) over its local socket as one line of JSON each way.

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/i18n/erreur_traduite.hpp"
#include "core/model/record.hpp"

namespace fieldleaf {

struct CommandeLigne {
    std::string verbe;
    std::vector<std::string> arguments;  // files as given, relative ones included
};

// Words that make no command; told in the user's language (commande.*).
class ErreurCommandeLigne : public i18n::ErreurTraduite {
  public:
    using i18n::ErreurTraduite::ErreurTraduite;
};

// The command that `mots` (the words after the options) starts with; nullopt
// when the first word is no command (note files for the window). Throws
// ErreurCommandeLigne when a command has the wrong number of words.
std::optional<CommandeLigne> lireCommandeLigne(const std::vector<std::string>& mots);

// One line per command, for --help.
std::string aideCommandesLigne();

// The operation and its arguments, files made absolute against `dossierTravail`.
// `langue` is the interface language of the documents the exports write.
struct AppelLigne {
    std::string operation;
    Json arguments;
};
AppelLigne appelDeCommande(const CommandeLigne& commande,
                           const std::filesystem::path& dossierTravail,
                           const std::string& langue = "fr");

// Whether the command writes a document in the interface language (its
// arguments then need `langue`).
bool commandeLocalisee(const CommandeLigne& commande);

// export-pdf: its operation only lays the note out; the PDF is printed by a
// web engine, which only the desktop program has (not the headless hub).
bool commandeImprimee(const CommandeLigne& commande);
// Where export-pdf writes, made absolute against `dossierTravail`.
std::filesystem::path sortieDeCommande(const CommandeLigne& commande,
                                       const std::filesystem::path& dossierTravail);

// What the command prints: its output on success, one line on failure.
struct ReponseLigne {
    bool ok = false;
    std::string texte;
};
// `resultat` is the operation's answer, or {code, message} when `ok` is false;
// a failure is told in `langue`.
ReponseLigne reponseDeCommande(const CommandeLigne& commande, bool ok, const Json& resultat,
                               const std::string& langue = "fr");

// The language of a command's documents and messages: the `langue` setting
// as `appeler` reads it ("lireMeta"), else `langues` (the system's preferred
// languages of whoever typed the command), else English
// (i18n::langueInterface). A setting that cannot be read counts as "auto".
std::string langueDeCommande(const std::function<Json(const std::string&, Json)>& appeler,
                             const std::vector<std::string>& langues);

// Runs the command through `appeler`, which calls an operation and throws on
// failure (Erreur with its code). A printed command fails here: the caller
// that has a web engine runs it itself. The setting is read (langueDeCommande)
// only when the command writes a document or fails.
ReponseLigne executerCommandeLigne(
    const CommandeLigne& commande, const std::filesystem::path& dossierTravail,
    const std::function<Json(const std::string&, Json)>& appeler,
    const std::vector<std::string>& langues = i18n::languesSysteme());

// The line sent to a running instance, and its reading there (nullopt for a
// line that is not a command request). The request carries the system
// languages of the command's side, so the running instance answers and
// writes in the language the command line would use itself.
std::string requeteLigne(const CommandeLigne& commande, const std::filesystem::path& dossierTravail,
                         const std::vector<std::string>& langues = i18n::languesSysteme());
struct RequeteLigne {
    CommandeLigne commande;
    std::filesystem::path dossierTravail;
    // The command side's preferred languages; a request without them (an
    // older program's) takes this process's.
    std::vector<std::string> langues = i18n::languesSysteme();
};
std::optional<RequeteLigne> lireRequeteLigne(std::string_view ligne);

std::string reponseEnLigne(const ReponseLigne& reponse);
// A broken or missing answer counts as a failure with its reason, in `langue`.
ReponseLigne lireReponseLigne(std::string_view ligne, const std::string& langue = "fr");

}  // namespace fieldleaf
