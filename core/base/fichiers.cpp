#include "core/base/fichiers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "core/base/descripteur.hpp"
#include "core/base/erreur.hpp"

namespace fs = std::filesystem;

namespace fieldleaf {

namespace {

[[noreturn]] void echecSysteme(int code) {
    throw Erreur(std::string(codes::kFichier), std::generic_category().message(code));
}

[[noreturn]] void echecSysteme(const std::error_code& code) {
    throw Erreur(std::string(codes::kFichier), code.message());
}

void ecrireTout(int fd, std::string_view octets) {
    std::size_t ecrit = 0;
    while (ecrit < octets.size()) {
        // write may accept only part of the bytes: if 4096 of 10000 are taken, the next turn sends
        // the remaining 5904.
        ssize_t n = ::write(fd, octets.data() + ecrit, octets.size() - ecrit);
        if (n < 0) {
            if (errno == EINTR) continue;
            echecSysteme(errno);
        }
        ecrit += static_cast<std::size_t>(n);
    }
}

// The mode is given to open() and set again with fchmod: open's is narrowed
// by the umask only, and O_TRUNC keeps the mode of a file that was there.
// A file of another account (a shared folder) cannot be narrowed and is
// written as it is.
int ouvrirPrive(const fs::path& chemin, int drapeaux) {
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CLOEXEC | drapeaux, 0600);
    if (fd < 0) echecSysteme(errno);
    ::fchmod(fd, 0600);
    return fd;
}

// A new file where there may be a stale one (or a link): removed first, then
// made with O_EXCL, so a name made again in between fails instead of being used.
int ouvrirNeuf(const fs::path& chemin) {
    if (::unlink(chemin.c_str()) != 0 && errno != ENOENT) echecSysteme(errno);
    return ouvrirPrive(chemin, O_CREAT | O_EXCL | O_NOFOLLOW);
}

void ecrireEtFermer(Descripteur& fd, std::string_view octets) {
    ecrireTout(fd.get(), octets);
    if (::fsync(fd.get()) != 0) echecSysteme(errno);
    if (fd.fermer() != 0) echecSysteme(errno);
}

}  // namespace

fs::path cheminUtf8(std::string_view texte) {
    // The char8_t string is what tells std::filesystem that the bytes are UTF-8.
    return fs::path(std::u8string(texte.begin(), texte.end()));
}

Octets lireFichier(const fs::path& chemin, std::size_t limite) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    Descripteur fd(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0 && errno == ENOENT)
        throw Erreur(std::string(codes::kIntrouvable), std::generic_category().message(ENOENT));
    if (fd.get() < 0) echecSysteme(errno);
    struct stat etat {};
    if (::fstat(fd.get(), &etat) != 0) echecSysteme(errno);
    // A directory, a device or a pipe would block or never end.
    if (!S_ISREG(etat.st_mode))
        throw Erreur(std::string(codes::kPasUnFichier),
                     chemin.filename().string() + " : ce n'est pas un fichier");
    // Only a first estimate, used to refuse early and to size the buffer; the loop below finds the
    // real length.
    const auto taille = static_cast<std::size_t>(etat.st_size);
    if (taille > limite)
        throw Erreur(std::string(codes::kTrop), chemin.filename().string() + " : trop volumineux");
    Octets octets;
    octets.resize(taille);
    std::size_t lu = 0;
    for (;;) {
        if (lu == octets.size()) {
            // The file may have grown since fstat: read on until its end.
            if (octets.size() >= limite) {
                // The buffer is full at the limit, so one more byte is asked for: none means the
                // file fits exactly, one means it is too large.
                char sonde = 0;
                ssize_t n = ::read(fd.get(), &sonde, 1);
                if (n == 0) break;
                if (n > 0)
                    throw Erreur(std::string(codes::kTrop),
                                 chemin.filename().string() + " : trop volumineux");
                if (errno == EINTR) continue;
                echecSysteme(errno);
            }
            // Doubles, from 64 KiB at least, without passing the limit. A file of 10 bytes fills
            // its buffer, grows it to 65536, then reads 0 and stops.
            octets.resize(std::min(limite, std::max<std::size_t>(octets.size() * 2, 65536)));
        }
        ssize_t n = ::read(fd.get(), octets.data() + lu, octets.size() - lu);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            echecSysteme(errno);
        }
        if (n == 0) break;
        lu += static_cast<std::size_t>(n);
    }
    // Cuts off the unused growth, or the tail of a file that shrank since fstat.
    octets.resize(lu);
    return octets;
}

void ecrireFichier(const fs::path& chemin, std::string_view octets) {
    Descripteur fd(ouvrirPrive(chemin, O_CREAT | O_TRUNC));
    ecrireEtFermer(fd, octets);
}

void creerFichierPrive(const fs::path& chemin) {
    Descripteur fd(ouvrirNeuf(chemin));
    if (fd.fermer() != 0) echecSysteme(errno);
}

void garderFichierPrive(const fs::path& chemin) {
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == ELOOP) return;
        echecSysteme(errno);
    }
    Descripteur garde(fd);
    ::fchmod(fd, 0600);
}

void creerDossierPrive(const fs::path& chemin) {
    std::error_code erreur;
    if (fs::is_directory(fs::symlink_status(chemin, erreur))) return;
    if (chemin.has_parent_path() && chemin.parent_path() != chemin) {
        fs::create_directories(chemin.parent_path(), erreur);
        if (erreur) echecSysteme(erreur);
    }
    if (::mkdir(chemin.c_str(), 0700) != 0 && errno != EEXIST) echecSysteme(errno);
}

void ecrireFichierAtomique(const fs::path& chemin, std::string_view octets) {
    const fs::path partiel = chemin.parent_path() / ("." + chemin.filename().string() + ".partiel");
    std::error_code ignore;
    try {
        Descripteur fd(ouvrirNeuf(partiel));
        ecrireEtFermer(fd, octets);
    } catch (...) {
        fs::remove(partiel, ignore);
        throw;
    }
    if (::rename(partiel.c_str(), chemin.c_str()) != 0) {
        int code = errno;
        fs::remove(partiel, ignore);
        echecSysteme(code);
    }
    // The rename itself reaches the disk with the folder's entry.
    const fs::path dossier = chemin.has_parent_path() ? chemin.parent_path() : fs::path(".");
    Descripteur fd(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

void garderLesPlusGrands(const fs::path& dossier, std::size_t nombre,
                         const std::function<bool(std::string_view nom)>& retenir) {
    std::error_code erreur;
    std::vector<std::string> noms;
    fs::directory_iterator entree(dossier, erreur);
    if (erreur) echecSysteme(erreur);
    for (; entree != fs::directory_iterator(); entree.increment(erreur)) {
        std::string nom = entree->path().filename().string();
        if (retenir(nom)) noms.push_back(std::move(nom));
    }
    // A failed increment ends the loop, so this test stops a partial listing from deciding what to
    // remove.
    if (erreur) echecSysteme(erreur);
    // All entries share the folder, so ordering by name is ordering by path;
    // std::string compares bytes as unsigned char.
    std::sort(noms.begin(), noms.end());
    // Written as a sum because the size minus nombre would wrap round when there are fewer names.
    // Five names with nombre = 3 remove indexes 0 and 1, the smallest.
    for (std::size_t i = 0; i + nombre < noms.size(); ++i) {
        fs::remove(dossier / noms[i], erreur);  // a file that stays is not an error
    }
}

std::optional<std::string> partieNomFichier(std::string_view nom) {
    std::string_view reste = nom;
    while (!reste.empty()) {
        // Walks back from the end past empty and "." components: "a/b/./" tries "", then ".", then
        // returns "b". A ".." met on the way gives none.
        std::size_t separateur = reste.find_last_of("\\/");
        std::string_view composant =
            separateur == std::string_view::npos ? reste : reste.substr(separateur + 1);
        if (!composant.empty() && composant != ".") {
            if (composant == "..") return std::nullopt;
            return std::string(composant);
        }
        if (separateur == std::string_view::npos) break;
        reste = reste.substr(0, separateur);
    }
    return std::nullopt;
}

}  // namespace fieldleaf
