#include "host/app/fichiers_hote.hpp"

#include <fstream>
#include <system_error>

#include "core/base/fichiers.hpp"
#include "host/app/recus.hpp"

namespace fs = std::filesystem;

namespace fieldleaf {

fs::path dossierPdf() {
    return fs::temp_directory_path() / "fieldleaf";
}

fs::path ecrirePdf(const fs::path& dossier, std::string_view nom, std::string_view octets) {
    std::error_code erreur;
    fs::create_directories(dossier, erreur);
    if (erreur) throw ErreurCommande(std::string(codes::kFichier), erreur.message());
    fs::path chemin = dossier / partieNomFichier(nom).value_or("document.pdf");
    ecrireFichier(chemin, octets);
    return chemin;
}

std::optional<fs::path> prochainFichierRecu(Recus& recus) {
    while (auto chemin = recus.prendre()) {
        std::error_code erreur;
        if (fs::is_regular_file(*chemin, erreur) && std::ifstream(*chemin, std::ios::binary))
            return chemin;
    }
    return std::nullopt;
}

}  // namespace fieldleaf
