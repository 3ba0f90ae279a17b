/*
 * Writes PDFs and automatic backups into a given folder and picks the next usable file from a
 * queue of received paths. Both writers pass the supplied name through partieNomFichier() before
 * joining it to the folder; when that yields nothing, a PDF takes a fixed name while a backup is
 * refused.
 */
#include "host/app/fichiers_hote.hpp"

#include <fstream>
#include <system_error>

#include "core/base/fichiers.hpp"
#include "host/app/recus.hpp"

namespace fs = std::filesystem;

namespace fieldleaf {

namespace {

constexpr std::string_view kPrefixeSauvegarde = "Fieldleaf-sauvegarde-";
constexpr std::string_view kSuffixeSauvegarde = ".fieldleaf";

}  // namespace

bool estNomSauvegarde(std::string_view nom) {
    return nom.size() > 20 && nom.starts_with(kPrefixeSauvegarde) &&
           nom.ends_with(kSuffixeSauvegarde);
}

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
        // Opening the file is the test for readability; the error_code overload turns a failed
        // lookup into false instead of an exception.
        if (fs::is_regular_file(*chemin, erreur) && std::ifstream(*chemin, std::ios::binary))
            return chemin;
    }
    return std::nullopt;
}

void sauvegardeAutoEcrire(const fs::path& dossier, std::string_view nom, std::string_view octets) {
    std::error_code erreur;
    if (dossier.empty() || !fs::is_directory(dossier, erreur))
        throw ErreurCommande("dossier", std::string(kDossierIntrouvable));
    std::optional<std::string> fichier = partieNomFichier(nom);
    if (!fichier) throw ErreurCommande("nom", std::string(kNomInvalide));
    ecrireFichierAtomique(dossier / *fichier, octets);
    // Runs after the write, so a write that throws removes no older backup. With five present, a
    // sixth leads to the smallest name being dropped.
    garderLesPlusGrands(dossier, kSauvegardesGardees, estNomSauvegarde);
}

}  // namespace fieldleaf
