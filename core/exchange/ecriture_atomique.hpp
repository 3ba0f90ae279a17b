#pragma once

// A file written in place of another without ever showing a part of itself:
// the writer fills ".<name>.partiel" beside the target; valider() flushes it
// to disk, renames it over the target and flushes the folder. Dropped without
// valider() (a failure, a full disk), the partial file is removed and the
// target is as it was. The partial file is created at once, 0600, so the
// target is this user's only; the constructor throws Erreur "fichier" when it
// cannot be.

#include <filesystem>

namespace fieldleaf::echange {

class EcritureAtomique {
  public:
    explicit EcritureAtomique(std::filesystem::path cible);
    ~EcritureAtomique();
    EcritureAtomique(const EcritureAtomique&) = delete;
    EcritureAtomique& operator=(const EcritureAtomique&) = delete;

    const std::filesystem::path& partiel() const { return partiel_; }
    // Throws Erreur "fichier" with the system's description; the partial file
    // is then removed.
    void valider();

  private:
    std::filesystem::path cible_;
    std::filesystem::path partiel_;
    bool fait_ = false;
};

}  // namespace fieldleaf::echange
