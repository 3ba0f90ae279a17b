#pragma once

// The command line's side of the command socket: hands a request to the
// instance that holds the data folder (window or --headless) and waits for
// its answer, however long a backup of a large store takes. Nothing is sent
// before the kernel says that the listening end is this user's own process:
// a socket held by anyone else is a failure, never a hand-over.

#include <filesystem>
#include <optional>

#include "core/pont/ligne_commande.hpp"

namespace fieldleaf {

// nullopt when no instance listens on `chemin`; a peer of another user is a
// failure that says so (avisSocketEtrangere), with nothing sent; a broken or
// missing answer is a failure with its reason (lireReponseLigne).
std::optional<ReponseLigne> transmettreCommande(const std::filesystem::path& chemin,
                                                const CommandeLigne& commande,
                                                const std::filesystem::path& dossierTravail);

}  // namespace fieldleaf
