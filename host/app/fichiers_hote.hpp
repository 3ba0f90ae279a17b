#pragma once

// The file work behind the host commands, with no Qt: written and tested on
// plain folders. Failures throw ErreurCommande whose text is what the page
// receives as the rejection.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fieldleaf {

class Recus;

using Octets = std::vector<unsigned char>;

class ErreurCommande : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kDossierIntrouvable = "dossier introuvable";
inline constexpr std::string_view kNomInvalide = "nom invalide";
inline constexpr std::size_t kSauvegardesGardees = 5;

// The last component of `nom` read as a path, '\\' and '/' both separators,
// trailing separators ignored; none when it is empty, a bare root, "." or "..".
std::optional<std::string> partieNomFichier(std::string_view nom);

// Whether `nom` is an automatic backup: "Fieldleaf-sauvegarde-" … ".fieldleaf",
// case included.
bool estNomSauvegarde(std::string_view nom);

// Creates or replaces the file with exactly these bytes (flushed to disk).
void ecrireFichier(const std::filesystem::path& chemin, const Octets& donnees);

// Whole content of a file, or none when it cannot be read.
std::optional<Octets> lireFichier(const std::filesystem::path& chemin);

// The folder where PDFs are opened from: <temporary folder>/fieldleaf.
std::filesystem::path dossierPdf();

// Writes the bytes to `dossier`/<file-name part of nom, or "document.pdf">,
// creating the folder, and returns the written path. Never leaves `dossier`.
std::filesystem::path ecrirePdf(const std::filesystem::path& dossier, std::string_view nom,
                                const Octets& donnees);

// Takes paths from the front of the queue until one is readable; none when the
// queue runs out. Unreadable paths are dropped.
std::optional<std::pair<std::filesystem::path, Octets>> prochainFichierRecu(Recus& recus);

// Writes one backup through a hidden ".<nom>.partiel" file then renames it,
// and keeps the five greatest backup names of the folder.
void sauvegardeAutoEcrire(const std::filesystem::path& dossier, std::string_view nom,
                          const Octets& donnees);

}  // namespace fieldleaf
