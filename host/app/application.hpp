#pragma once

// The two ways the program runs: with its window, or as a LAN hub with no
// window (--headless).

#include <QString>

#include "host/app/options.hpp"

namespace fieldleaf {

inline constexpr char kIdentifiantApplication[] = "fr.fieldleaf.pc";

// The data folder (--data, else the per-user one), created, as an absolute
// path. Throws std::runtime_error when it cannot be created.
QString preparerDossierDonnees(const Options& options);

int lancerAvecFenetre(int& argc, char** argv, const Options& options);
int lancerSansFenetre(int& argc, char** argv, const Options& options);

}  // namespace fieldleaf
