#pragma once

// The window's start-up. The headless one is host/instance/sans_fenetre.hpp,
// the command line's commandes_ligne.hpp; all three go through the instance
// (host/instance/instance.hpp).

#include "host/app/options.hpp"
#include "host/instance/dossier_donnees.hpp"

namespace fieldleaf {

int lancerAvecFenetre(int& argc, char** argv, const Options& options);

}  // namespace fieldleaf
