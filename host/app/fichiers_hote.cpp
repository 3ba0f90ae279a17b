/*
 * Picks the next usable file from the received paths.
 */
#include "host/app/fichiers_hote.hpp"

#include <fstream>
#include <system_error>

#include "host/app/recus.hpp"

namespace fs = std::filesystem;

namespace fieldleaf {

std::optional<fs::path> prochainFichierRecu(Recus& recus) {
    while (auto chemin = recus.prendre()) {
        std::error_code erreur;
        // The error code keeps a vanished path from throwing; the trial open checks read access.
        if (fs::is_regular_file(*chemin, erreur) && std::ifstream(*chemin, std::ios::binary))
            return chemin;
    }
    return std::nullopt;
}

}  // namespace fieldleaf
