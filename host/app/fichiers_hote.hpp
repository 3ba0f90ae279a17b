#pragma once

// The file work behind the host commands, with no Qt: written and tested on
// plain folders. Failures throw ErreurCommande (an Erreur with its code)
// whose text is what the bridge documents.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/erreur.hpp"
#include "core/base/octets.hpp"

namespace fieldleaf {

class Recus;

class ErreurCommande : public Erreur {
  public:
    using Erreur::Erreur;
};

inline constexpr std::string_view kDossierIntrouvable = "dossier introuvable";
inline constexpr std::string_view kNomInvalide = "nom invalide";
inline constexpr std::size_t kSauvegardesGardees = 5;

// Whether `nom` is an automatic backup: "Fieldleaf-sauvegarde-" … ".fieldleaf",
// case included.
bool estNomSauvegarde(std::string_view nom);

// The folder where PDFs are opened from: <temporary folder>/fieldleaf.
std::filesystem::path dossierPdf();

// Writes the bytes to `dossier`/<file-name part of nom, or "document.pdf">,
// creating the folder, and returns the written path. Never leaves `dossier`.
std::filesystem::path ecrirePdf(const std::filesystem::path& dossier, std::string_view nom,
                                std::string_view octets);

// Takes paths from the front of the queue until one names a readable regular
// file; none when the queue runs out. Other paths are dropped. The file is
// read later, by whoever imports it.
std::optional<std::filesystem::path> prochainFichierRecu(Recus& recus);

// Writes one backup atomically (a hidden ".<nom>.partiel" renamed over the
// name) and keeps the five greatest backup names of the folder. The folder
// ("dossier introuvable") and the name ("nom invalide") are checked before
// anything is written.
void sauvegardeAutoEcrire(const std::filesystem::path& dossier, std::string_view nom,
                          std::string_view octets);

}  // namespace fieldleaf
