/*
 * Finds the data folder, makes it if missing, and derives the sockets' name from it. The folder is
 * created, then made private, then resolved to its canonical path, which needs an existing folder.
 * That canonical path is what nomInstance should be given, since two spellings of one folder would
 * hash to two names.
 */
#include "host/instance/dossier_donnees.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "core/base/octets.hpp"
#include "core/i18n/erreur_traduite.hpp"
#include "host/instance/fichiers_prives.hpp"

namespace fieldleaf {

namespace {

namespace fs = std::filesystem;

std::string variable(const char* nom) {
    const char* valeur = std::getenv(nom);
    return valeur ? valeur : "";
}

fs::path dossierParDefaut() {
    // A relative XDG_DATA_HOME is not valid and is ignored.
    fs::path base = variable("XDG_DATA_HOME");
    // An unset variable reads as empty, so it takes the same fallback as a relative one; without
    // HOME either, the base is ./.local/share.
    if (base.empty() || base.is_relative()) {
        const std::string maison = variable("HOME");
        base = fs::path(maison.empty() ? "." : maison) / ".local/share";
    }
    return base / kIdentifiantApplication;
}

// Makes every missing folder of `dossier`, the data folder itself private.
void creer(const fs::path& dossier) {
    std::error_code erreur;
    if (fs::is_directory(dossier, erreur)) return;
    // An error here is not checked on its own: with the parent missing, the mkdir below fails and
    // the throw reports it. A mkdir that fails because another start has just made the folder is
    // accepted.
    if (!dossier.parent_path().empty() && dossier.parent_path() != dossier)
        fs::create_directories(dossier.parent_path(), erreur);
    if (::mkdir(dossier.c_str(), 0700) != 0 && !fs::is_directory(dossier, erreur))
        throw i18n::ErreurTraduite("commande.dossierImpossible", {{"dossier", dossier.string()}});
}

}  // namespace

fs::path preparerDossierDonnees(const std::optional<fs::path>& choisi) {
    const fs::path dossier = choisi ? fs::absolute(*choisi) : dossierParDefaut();
    creer(dossier);
    // Before the canonical path: a link given as the folder is refused, not followed.
    resserrerDossierDonnees(dossier);
    std::error_code erreur;
    fs::path canonique = fs::canonical(dossier, erreur);
    if (erreur)
        throw i18n::ErreurTraduite("commande.dossierImpossible", {{"dossier", dossier.string()}});
    return canonique;
}

std::optional<fs::path> ancienDossierRelais(const fs::path& donnees) {
    const std::string maison = variable("HOME");
    if (maison.empty()) return std::nullopt;
    const fs::path ancien = fs::path(maison) / ".local/share/fieldleaf";
    std::error_code erreur;
    // A link is not followed: the old program made a real folder.
    if (!fs::is_regular_file(fs::symlink_status(ancien / "notes-store.sqlite3", erreur)))
        return std::nullopt;
    // When the two cannot be compared, equivalent gives false and the old folder is still
    // reported.
    if (fs::equivalent(ancien, donnees, erreur)) return std::nullopt;
    return ancien;
}

std::string avisAncienDossierRelais(const fs::path& ancien, const i18n::Localisation& textes) {
    const fs::path archive = ancien / "vers-fieldleaf.fieldleaf";
    return textes.traduire("commande.ancienRelais", {{"dossier", ancien.string()}}) +
           "\n  fieldleaf --data " + ancien.string() + " backup " + archive.string() +
           "\n  fieldleaf restore " + archive.string();
}

std::string nomInstance(const fs::path& donnees) {
    std::string utilisateur = variable("USER");
    if (utilisateur.empty()) utilisateur = variable("USERNAME");
    std::string cle = utilisateur;
    // The NUL keeps the two parts apart: without it, user "a" with "/b/c" and user "a/b" with "/c"
    // would hash the same text.
    cle.push_back('\0');
    cle += donnees.string();
    // The name has 34 characters whatever the path's length, which the length check in
    // dossier_sockets.cpp counts on.
    return "fieldleaf-" + sha256Hex(cle).substr(0, 24);
}

}  // namespace fieldleaf
