#include "host/app/pdf_ouverts.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/base/descripteur.hpp"
#include "core/base/fichiers.hpp"
#include "core/exchange/fichier_note.hpp"
#include "host/app/fichiers_hote.hpp"

namespace fs = std::filesystem;

namespace fieldleaf {

namespace {

constexpr mode_t kDroitsDesAutres = S_IRWXG | S_IRWXO;
constexpr std::string_view kEntetePdf = "%PDF-";
constexpr std::string_view kExtensionPdf = ".pdf";
constexpr std::string_view kSuffixePartiel = ".partiel";

[[noreturn]] void echecFichier(const std::string& texte) {
    throw ErreurCommande(std::string(codes::kFichier), texte);
}

[[noreturn]] void echecSysteme(int code, const fs::path& chemin) {
    echecFichier(chemin.string() + " : " + std::generic_category().message(code));
}

[[noreturn]] void dossierRefuse(const fs::path& chemin, std::string_view raison) {
    echecFichier("dossier des PDF refusé : " + chemin.string() + " " + std::string(raison));
}

// The private folder and its path, as two parts: a base the user named
// (XDG_RUNTIME_DIR, XDG_CACHE_HOME, the home's .cache) and our own folders
// under it.
struct Emplacement {
    fs::path base;
    std::vector<std::string> sousDossiers;
    fs::path chemin() const {
        fs::path resultat = base;
        for (const auto& nom : sousDossiers) resultat /= nom;
        return resultat;
    }
};

bool absolu(const char* valeur) {
    return valeur && valeur[0] == '/';
}

// The runtime folder when it is what systemd makes: ours, no one else's way in.
std::optional<fs::path> dossierExecution() {
    const char* valeur = std::getenv("XDG_RUNTIME_DIR");
    if (!absolu(valeur)) return std::nullopt;
    struct stat etat {};
    if (::stat(valeur, &etat) != 0 || !S_ISDIR(etat.st_mode) || etat.st_uid != ::geteuid() ||
        (etat.st_mode & kDroitsDesAutres) != 0)
        return std::nullopt;
    return fs::path(valeur);
}

fs::path dossierCache() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); absolu(cache)) return cache;
    if (const char* maison = std::getenv("HOME"); absolu(maison))
        return fs::path(maison) / ".cache";
    if (const passwd* compte = ::getpwuid(::geteuid()); compte && absolu(compte->pw_dir))
        return fs::path(compte->pw_dir) / ".cache";
    echecFichier("dossier des PDF introuvable : ni XDG_CACHE_HOME, ni dossier personnel");
}

Emplacement emplacement() {
    if (auto execution = dossierExecution()) return {*execution, {"fieldleaf"}};
    return {dossierCache(), {"fieldleaf", "pdf"}};
}

// The base and its missing parents, made 0700 (a fresh ~/.cache is the
// user's alone too).
void creerBase(const fs::path& base) {
    fs::path partiel;
    for (const auto& composant : base) {
        partiel /= composant;
        if (::mkdir(partiel.c_str(), 0700) != 0 && errno != EEXIST) echecSysteme(errno, partiel);
    }
}

// The base is the user's setting, so a link there is followed; but no other
// user may rename what is in it: ours or root's, and not writable by others
// unless sticky (as /tmp). Writable by our own primary group is ours too:
// where each user has a group of their own, umask 002 makes ~/.cache 0775.
Descripteur ouvrirBase(const fs::path& base, bool creer) {
    if (creer) creerBase(base);
    Descripteur fd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT && !creer) return fd;
        echecSysteme(errno, base);
    }
    struct stat etat {};
    if (::fstat(fd.get(), &etat) != 0) echecSysteme(errno, base);
    if (etat.st_uid != ::geteuid() && etat.st_uid != 0)
        dossierRefuse(base, "appartient à un autre utilisateur");
    const bool groupeAnous = etat.st_uid == ::geteuid() && etat.st_gid == ::getegid();
    const mode_t ecritureAutres = groupeAnous ? S_IWOTH : (S_IWGRP | S_IWOTH);
    if ((etat.st_mode & ecritureAutres) != 0 && (etat.st_mode & S_ISVTX) == 0)
        dossierRefuse(base, "est modifiable par d'autres utilisateurs");
    return fd;
}

// One of our folders, relative to its parent's descriptor so that nothing can
// be swapped between the check and the use: a real folder (a link is
// refused), ours; rights that let others in are taken back.
Descripteur ouvrirSousDossier(int parent, const std::string& nom, const fs::path& chemin,
                              bool creer) {
    if (creer && ::mkdirat(parent, nom.c_str(), 0700) != 0 && errno != EEXIST)
        echecSysteme(errno, chemin);
    Descripteur fd(::openat(parent, nom.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        const int code = errno;
        if (code == ENOENT && !creer) return fd;
        struct stat etat {};
        if (::fstatat(parent, nom.c_str(), &etat, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(etat.st_mode)) dossierRefuse(chemin, "est un lien");
            if (!S_ISDIR(etat.st_mode)) dossierRefuse(chemin, "n'est pas un dossier");
        }
        echecSysteme(code, chemin);
    }
    struct stat etat {};
    if (::fstat(fd.get(), &etat) != 0) echecSysteme(errno, chemin);
    if (etat.st_uid != ::geteuid()) dossierRefuse(chemin, "appartient à un autre utilisateur");
    if ((etat.st_mode & kDroitsDesAutres) != 0 && ::fchmod(fd.get(), 0700) != 0)
        echecSysteme(errno, chemin);
    return fd;
}

// The folder's descriptor; none when it is missing and `creer` is false.
Descripteur ouvrirDossierPrive(const Emplacement& lieu, bool creer) {
    Descripteur fd = ouvrirBase(lieu.base, creer);
    fs::path chemin = lieu.base;
    for (const auto& nom : lieu.sousDossiers) {
        if (fd.get() < 0) return fd;
        chemin /= nom;
        fd = ouvrirSousDossier(fd.get(), nom, chemin, creer);
    }
    return fd;
}

void ecrireTout(int fd, std::string_view octets, const fs::path& chemin) {
    std::size_t ecrit = 0;
    while (ecrit < octets.size()) {
        const ssize_t n = ::write(fd, octets.data() + ecrit, octets.size() - ecrit);
        if (n < 0) {
            if (errno == EINTR) continue;
            echecSysteme(errno, chemin);
        }
        ecrit += static_cast<std::size_t>(n);
    }
}

// A name no one else can have taken: the folder is ours, and O_EXCL says so.
std::string nomPartiel() {
    static std::atomic<unsigned> compteur{0};
    thread_local std::mt19937_64 alea{std::random_device{}()};
    return "." + std::to_string(::getpid()) + "-" + std::to_string(compteur++) + "-" +
           std::to_string(alea()) + std::string(kSuffixePartiel);
}

// Written fresh (O_EXCL, O_NOFOLLOW, 0600), flushed, then renamed over the
// name: a link or file already there is replaced, never written through.
void ecrireDans(int dossier, const fs::path& cheminDossier, const std::string& nom,
                std::string_view octets) {
    std::string partiel;
    Descripteur fd;
    for (int essai = 0; fd.get() < 0; ++essai) {
        partiel = nomPartiel();
        fd = Descripteur(::openat(dossier, partiel.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0 && (errno != EEXIST || essai == 8))
            echecSysteme(errno, cheminDossier / nom);
    }
    try {
        ecrireTout(fd.get(), octets, cheminDossier / nom);
        if (::fsync(fd.get()) != 0 || fd.fermer() != 0) echecSysteme(errno, cheminDossier / nom);
        if (::renameat(dossier, partiel.c_str(), dossier, nom.c_str()) != 0)
            echecSysteme(errno, cheminDossier / nom);
    } catch (...) {
        ::unlinkat(dossier, partiel.c_str(), 0);
        throw;
    }
    ::fsync(dossier);
}

}  // namespace

fs::path dossierPdf() {
    return emplacement().chemin();
}

std::string nomPdf(std::string_view nom) {
    const std::string partie = partieNomFichier(nom).value_or("");
    std::string resultat = echange::nomFichierNote(partie, "document");
    constexpr std::string_view kExtensionNote = ".brivane";
    resultat.resize(resultat.size() - kExtensionNote.size());
    // "x.desktop" becomes "x.desktop.pdf" rather than "x.pdf": the viewer is
    // chosen by the last extension, and the user still sees the card's name.
    if (!ascii::finitParSansCasse(resultat, kExtensionPdf)) resultat += kExtensionPdf;
    return resultat;
}

fs::path ecrirePdf(std::string_view nom, std::string_view octets) {
    // Before any file work: a card whose bytes are not a PDF writes nothing.
    if (octets.substr(0, kEntetePdf.size()) != kEntetePdf)
        throw ErreurCommande(std::string(codes::kPasUnPdf),
                             std::string(nom) + " : ce n'est pas un PDF");
    const Emplacement lieu = emplacement();
    const Descripteur dossier = ouvrirDossierPrive(lieu, true);
    const std::string fichier = nomPdf(nom);
    ecrireDans(dossier.get(), lieu.chemin(), fichier, octets);
    return lieu.chemin() / fichier;
}

std::size_t nettoyerPdfAnciens(std::chrono::system_clock::time_point maintenant,
                               std::chrono::seconds age) {
    Descripteur dossier;
    try {
        dossier = ouvrirDossierPrive(emplacement(), false);
    } catch (const Erreur&) {
        return 0;  // a folder we would not write into is not ours to empty
    }
    if (dossier.get() < 0) return 0;
    DIR* liste = ::fdopendir(::dup(dossier.get()));
    if (!liste) return 0;
    const auto limite = std::chrono::system_clock::to_time_t(maintenant - age);
    std::size_t retires = 0;
    while (const dirent* entree = ::readdir(liste)) {
        const std::string_view nom = entree->d_name;
        if (!ascii::finitParSansCasse(nom, kExtensionPdf) &&
            !ascii::finitParSansCasse(nom, kSuffixePartiel))
            continue;
        struct stat etat {};
        if (::fstatat(dossier.get(), entree->d_name, &etat, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(etat.st_mode) || etat.st_mtime >= limite)
            continue;
        if (::unlinkat(dossier.get(), entree->d_name, 0) == 0) ++retires;
    }
    ::closedir(liste);
    return retires;
}

}  // namespace fieldleaf
