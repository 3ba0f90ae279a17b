#pragma once

// The data folder's lock: one instance per folder, with or without a window,
// so that two engines never open one store. An flock on "fieldleaf.lock" in
// the folder (0600), held as long as the object lives and released by the
// system when the process dies; the file keeps the holder's process id and
// kind, so that a refused start says who holds the folder.

#include <filesystem>
#include <stdexcept>

#include "core/i18n/erreur_traduite.hpp"

namespace fieldleaf {

// A start that cannot go on, told in the user's language.
class ErreurDemarrage : public i18n::ErreurTraduite {
  public:
    using i18n::ErreurTraduite::ErreurTraduite;
};

enum class Proprietaire { fenetre, relais, commande };

class VerrouDonnees {
  public:
    // Takes the lock; throws ErreurDemarrage ("le dossier de données … est
    // déjà utilisé par …") when another process holds it, std::system_error
    // when the file cannot be opened (a link is never followed).
    VerrouDonnees(const std::filesystem::path& donnees, Proprietaire proprietaire);
    ~VerrouDonnees();
    VerrouDonnees(const VerrouDonnees&) = delete;
    VerrouDonnees& operator=(const VerrouDonnees&) = delete;

  private:
    int descripteur_ = -1;
};

}  // namespace fieldleaf
