#include "core/pont/accords_chemins.hpp"

#include <optional>
#include <system_error>

#include "core/base/erreur.hpp"

namespace fs = std::filesystem;

namespace fieldleaf {

namespace {

// The path as the system would reach it; none for a relative or an
// unresolvable one (a loop of links, a component too long…).
std::optional<fs::path> resolu(const fs::path& chemin) {
    if (chemin.empty() || !chemin.is_absolute()) return std::nullopt;
    std::error_code erreur;
    fs::path p = fs::weakly_canonical(chemin, erreur);
    if (erreur) return std::nullopt;
    // "/a/b/" names the folder b, never a file to write.
    if (!p.has_filename()) return std::nullopt;
    return p;
}

}  // namespace

void AccordsChemins::accorderFichier(const fs::path& fichier) {
    if (auto p = resolu(fichier)) {
        std::lock_guard garde(verrou_);
        fichiers_.insert(std::move(*p));
    }
}

void AccordsChemins::accorderDossier(const fs::path& dossier) {
    // A folder given with its final separator is the same folder.
    if (auto p = resolu(dossier.has_filename() ? dossier : dossier.parent_path())) {
        std::lock_guard garde(verrou_);
        dossiers_.insert(std::move(*p));
    }
}

bool AccordsChemins::autoriseEcriture(const fs::path& chemin) const {
    auto p = resolu(chemin);
    if (!p) return false;
    std::lock_guard garde(verrou_);
    return fichiers_.contains(*p) || dossiers_.contains(p->parent_path());
}

bool AccordsChemins::dossierAccorde(const fs::path& dossier) const {
    auto p = resolu(dossier.has_filename() ? dossier : dossier.parent_path());
    if (!p) return false;
    std::lock_guard garde(verrou_);
    return dossiers_.contains(*p);
}

void exigerEcriture(const AccordsChemins* accords, const fs::path& chemin) {
    if (accords && !accords->autoriseEcriture(chemin))
        throw Erreur(std::string(codes::kRefuse), "chemin non autorisé : " + chemin.string());
}

}  // namespace fieldleaf
