#pragma once

// The data folder and the names derived from it. No Qt: the window, the
// headless mode and the command line all find the same folder and sockets
// (their folder: dossier_sockets.hpp).

#include <filesystem>
#include <optional>
#include <string>

#include "core/i18n/localisation.hpp"

namespace fieldleaf {

inline constexpr char kIdentifiantApplication[] = "fr.fieldleaf.pc";

// The data folder: `choisi` (--data), else the per-user one
// ($XDG_DATA_HOME, else ~/.local/share, then fr.fieldleaf.pc). Created when
// missing (0700), made private again (fichiers_prives.hpp: 0700, its files
// 0600), returned as a canonical path: ./d and /abs/d are one instance.
// Throws std::runtime_error when it cannot be created, or is a link or
// another account's.
std::filesystem::path preparerDossierDonnees(const std::optional<std::filesystem::path>& choisi);

// The folder the former `fieldleaf-hub` program used by default
// (~/.local/share/fieldleaf), when it still holds a store of its own beside
// the per-user folder: its notes are not read by this version, which uses
// one folder for every start-up; the headless start says how to bring them
// in. Nullopt when there is none, or it is the data folder itself.
std::optional<std::filesystem::path> ancienDossierRelais(const std::filesystem::path& donnees);

// The message the headless start prints about it, with the commands that
// merge its notes into `donnees`, in `textes`' language.
std::string avisAncienDossierRelais(const std::filesystem::path& ancien,
                                    const i18n::Localisation& textes = i18n::Localisation("fr"));

// The local sockets' name for this user and data folder: "fieldleaf-" and 24
// hexadecimal digits of a hash of both.
std::string nomInstance(const std::filesystem::path& donnees);

}  // namespace fieldleaf
