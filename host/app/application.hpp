#pragma once

// The two ways the program runs: with its window, or as a LAN hub with no
// window (--headless).

#include <QLockFile>
#include <QString>
#include <memory>
#include <string>

#include "host/app/options.hpp"

namespace fieldleaf {

inline constexpr char kIdentifiantApplication[] = "fr.fieldleaf.pc";

// The data folder (--data, else the per-user one), created, as an absolute
// path. Throws std::runtime_error when it cannot be created.
QString preparerDossierDonnees(const Options& options);

// Held by the instance that owns the data folder, with or without a window,
// so that two engines never open one store. nullptr (and `erreur`) when
// another process holds it.
std::unique_ptr<QLockFile> verrouillerDonnees(const QString& donnees, std::string* erreur);

int lancerAvecFenetre(int& argc, char** argv, const Options& options);
int lancerSansFenetre(int& argc, char** argv, const Options& options);

}  // namespace fieldleaf
