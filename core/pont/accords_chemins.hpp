#pragma once

// Where the page may have files written: the paths the user chose in the
// host's dialogs this session. A save dialog grants the exact file it
// answered; a folder dialog grants the files directly in that folder (not
// those of its sub-folders). The window host fills one table and hands it
// to the page's calls; callers that act on the user's own command (the
// command line, tests) pass none, and may write anywhere.
//
// Paths are compared once made absolute and resolved through the links that
// exist (std::filesystem::weakly_canonical), so "..", "." and a linked
// folder cannot lead a granted name elsewhere. A relative path is never
// granted: its meaning would depend on the program's working folder.
//
// Thread-safe: the Qt thread grants, the worker lane checks.

#include <filesystem>
#include <mutex>
#include <set>

namespace fieldleaf {

class AccordsChemins {
  public:
    void accorderFichier(const std::filesystem::path& fichier);
    void accorderDossier(const std::filesystem::path& dossier);

    // Whether a file may be written at `chemin`: a granted file, or a direct
    // child of a granted folder.
    bool autoriseEcriture(const std::filesystem::path& chemin) const;
    // Whether `dossier` itself was granted as a folder (the automatic
    // backups' folder must be one the user chose).
    bool dossierAccorde(const std::filesystem::path& dossier) const;

  private:
    mutable std::mutex verrou_;
    std::set<std::filesystem::path> fichiers_;
    std::set<std::filesystem::path> dossiers_;
};

// Throws Erreur "refuse" ("chemin non autorisé : <chemin>") when `accords`
// is given and does not let a file be written at `chemin`.
void exigerEcriture(const AccordsChemins* accords, const std::filesystem::path& chemin);

}  // namespace fieldleaf
