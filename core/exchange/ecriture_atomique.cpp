#include "core/exchange/ecriture_atomique.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/base/erreur.hpp"
#include "core/base/fichiers.hpp"

namespace fs = std::filesystem;

namespace fieldleaf::echange {

namespace {

[[noreturn]] void echec(int code) {
    throw Erreur(std::string(codes::kFichier), std::generic_category().message(code));
}

void synchroniser(const fs::path& chemin, int drapeaux) {
    const int fd = ::open(chemin.c_str(), drapeaux | O_CLOEXEC);
    if (fd < 0) echec(errno);
    const int rc = ::fsync(fd);
    // Kept before close(), which may overwrite errno.
    const int code = errno;
    ::close(fd);
    if (rc != 0) echec(code);
}

}  // namespace

EcritureAtomique::EcritureAtomique(fs::path cible)
    : cible_(std::move(cible)),
      partiel_(cible_.parent_path() / ("." + cible_.filename().string() + ".partiel")) {
    // Made here, 0600: the writers (minizip, streams) open it again and keep
    // its mode, and the rename gives that mode to the target.
    creerFichierPrive(partiel_);
}

EcritureAtomique::~EcritureAtomique() {
    if (fait_) return;
    std::error_code ignore;
    fs::remove(partiel_, ignore);
}

void EcritureAtomique::valider() {
    // The data must be on disk before the rename, or a power cut could leave the target's name on
    // incomplete content.
    synchroniser(partiel_, O_RDONLY);
    if (::rename(partiel_.c_str(), cible_.c_str()) != 0) echec(errno);
    fait_ = true;
    // The rename reaches the disk with the folder's entry; a folder that
    // cannot be flushed still holds the whole file.
    const fs::path dossier = cible_.has_parent_path() ? cible_.parent_path() : fs::path(".");
    try {
        synchroniser(dossier, O_RDONLY | O_DIRECTORY);
    } catch (const Erreur&) {
    }
}

}  // namespace fieldleaf::echange
