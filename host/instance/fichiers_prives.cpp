#include "host/instance/fichiers_prives.hpp"
#include "core/i18n/erreur_traduite.hpp"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace fieldleaf {

namespace {

constexpr mode_t kGroupeEtAutres = 077;
constexpr int kDescripteursOuverts = 32;  // nftw's folders open at once

// One entry of the walk: its group and other bits go, its owner's stay.
int resserrer(const char* chemin, const struct stat* etat, int type, struct FTW*) {
    if (type == FTW_SL || type == FTW_SLN || type == FTW_NS) return 0;
    if ((etat->st_mode & kGroupeEtAutres) == 0) return 0;
    const mode_t mode = etat->st_mode & S_IRWXU;
    // Not through a link: nftw saw no link here, and AT_SYMLINK_NOFOLLOW
    // keeps it so if one was put in its place since. Where the system cannot
    // change a mode that way (no /proc), plain chmod.
    if (::fchmodat(AT_FDCWD, chemin, mode, AT_SYMLINK_NOFOLLOW) != 0 && errno == EOPNOTSUPP)
        ::chmod(chemin, mode);
    return 0;  // an entry of another account stays as it is; the walk goes on
}

}  // namespace

void resserrerDossierDonnees(const std::filesystem::path& dossier) {
    struct stat etat {};
    if (::lstat(dossier.c_str(), &etat) != 0)
        throw i18n::ErreurTraduite("commande.dossierIllisible", {{"dossier", dossier.string()}});
    if (S_ISLNK(etat.st_mode))
        throw i18n::ErreurTraduite("commande.dossierLien", {{"dossier", dossier.string()}});
    if (!S_ISDIR(etat.st_mode))
        throw i18n::ErreurTraduite("commande.dossierPasUnDossier", {{"dossier", dossier.string()}});
    if (etat.st_uid != ::geteuid())
        throw i18n::ErreurTraduite(
            "commande.dossierAutreCompte",
            {{"dossier", dossier.string()}, {"n", std::to_string(etat.st_uid)}});
    // Already private: nobody else can reach what is inside, and the walk
    // (the web engine's cache holds thousands of files) is not made at
    // every start, only once after an earlier version left it open.
    if ((etat.st_mode & kGroupeEtAutres) == 0) return;
    // The folder first (nftw walks down from it): once it is 0700 nobody
    // else can reach what is inside while the rest is changed.
    ::nftw(dossier.c_str(), resserrer, kDescripteursOuverts, FTW_PHYS);
}

}  // namespace fieldleaf
