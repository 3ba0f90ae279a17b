#include "host/instance/pair_local.hpp"

#include <sys/socket.h>
#include <unistd.h>

namespace fieldleaf {

std::optional<uid_t> utilisateurPair(int fd) {
    ucred pair{};
    socklen_t taille = sizeof pair;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0 || taille != sizeof pair)
        return std::nullopt;
    return pair.uid;
}

bool pairEstNous(int fd) {
    const auto uid = utilisateurPair(fd);
    return uid && *uid == ::geteuid();
}

std::string avisSocketEtrangere(const std::filesystem::path& chemin, std::optional<uid_t> uid) {
    return "la socket " + chemin.string() + " est tenue par " +
           (uid ? "un autre utilisateur (uid " + std::to_string(*uid) + ")"
                : std::string("un processus inconnu"));
}

}  // namespace fieldleaf
