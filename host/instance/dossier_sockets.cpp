#include "host/instance/dossier_sockets.hpp"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "host/instance/dossier_donnees.hpp"

namespace fieldleaf {

namespace {

namespace fs = std::filesystem;

constexpr char kSuffixeCommandes[] = "-commandes";

// The longest name put in the folder (the command socket's); the server's
// provisional ".fieldleaf-XXXXXX/s" is shorter.
constexpr std::size_t kNomLePlusLong =
    sizeof("fieldleaf-") - 1 + 24 + sizeof(kSuffixeCommandes) - 1;

// The socket's path and its NUL must fit in sun_path.
bool tropLong(const fs::path& dossier) {
    return dossier.string().size() + 1 + kNomLePlusLong + 1 > sizeof(sockaddr_un{}.sun_path);
}

std::string variableSockets(const char* nom) {
    const char* valeur = std::getenv(nom);
    return valeur ? valeur : "";
}

// Each missing folder of `dossier` made 0700 (create_directories would
// leave them as the umask says).
void creerPrive(const fs::path& dossier) {
    fs::path partiel;
    for (const fs::path& morceau : dossier) {
        partiel /= morceau;
        if (::mkdir(partiel.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

}  // namespace

std::optional<std::string> refusDossierSockets(const fs::path& dossier) {
    if (dossier.empty()) return "non défini";
    if (dossier.is_relative()) return "chemin relatif";
    if (tropLong(dossier)) return "chemin trop long pour une socket";
    struct stat s {};
    if (::lstat(dossier.c_str(), &s) != 0) return std::strerror(errno);
    if (S_ISLNK(s.st_mode)) return "c'est un lien";
    if (!S_ISDIR(s.st_mode)) return "ce n'est pas un dossier";
    if (s.st_uid != ::geteuid())
        return "appartient à un autre utilisateur (uid " + std::to_string(s.st_uid) + ")";
    if ((s.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(s.st_mode & 07777));
        return std::string("ouvert au groupe ou aux autres (mode ") + mode + ")";
    }
    return std::nullopt;
}

fs::path dossierSockets() {
    std::vector<std::string> refus;
    auto essayer = [&refus](const fs::path& dossier) {
        auto raison = refusDossierSockets(dossier);
        if (raison) refus.push_back(dossier.string() + " : " + *raison);
        return !raison;
    };

    const fs::path execution = variableSockets("XDG_RUNTIME_DIR");
    // Unset is the usual case outside a desktop session: not worth a reason.
    if (!execution.empty() && essayer(execution)) return execution;

    fs::path cache = variableSockets("XDG_CACHE_HOME");
    if (cache.empty() || cache.is_relative()) {
        const std::string maison = variableSockets("HOME");
        cache = maison.empty() ? fs::path() : fs::path(maison) / ".cache";
    }
    if (!cache.empty()) {
        const fs::path prive = cache.lexically_normal() / "fieldleaf" / "sockets";
        if (prive.is_absolute() && !tropLong(prive)) creerPrive(prive);
        if (essayer(prive)) return prive;
    }

    fs::path temporaire = variableSockets("TMPDIR");
    if (temporaire.empty() || temporaire.is_relative()) temporaire = "/tmp";
    const fs::path partage =
        temporaire.lexically_normal() / ("fieldleaf-" + std::to_string(::geteuid()));
    // Only the last folder is made: the shared one above it is not ours.
    ::mkdir(partage.c_str(), 0700);
    if (essayer(partage)) return partage;

    std::string message = "aucun dossier privé pour les sockets de Fieldleaf";
    for (const std::string& r : refus) message += "\n  " + r;
    throw std::runtime_error(message);
}

fs::path cheminSocketCommandes(const fs::path& donnees) {
    return dossierSockets() / (nomInstance(donnees) + kSuffixeCommandes);
}

fs::path cheminSocketFenetre(const fs::path& donnees) {
    return dossierSockets() / nomInstance(donnees);
}

}  // namespace fieldleaf
