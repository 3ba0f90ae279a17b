/*
 * Reads a socket peer's uid from the kernel, compares it with our effective uid and words the
 * refusal.
 */
#include "host/instance/pair_local.hpp"

#include <sys/socket.h>
#include <unistd.h>

namespace fieldleaf {

std::optional<uid_t> utilisateurPair(int fd) {
    ucred pair{};
    socklen_t taille = sizeof pair;
    // A short answer would leave zeroed fields in the struct, and uid 0 reads as root.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0 || taille != sizeof pair)
        return std::nullopt;
    return pair.uid;
}

bool pairEstNous(int fd) {
    const auto uid = utilisateurPair(fd);
    // An unreadable uid counts as a stranger's: the answer is false.
    return uid && *uid == ::geteuid();
}

std::string avisSocketEtrangere(const std::filesystem::path& chemin, std::optional<uid_t> uid,
                                const i18n::Localisation& textes) {
    if (!uid) return textes.traduire("commande.socketInconnu", {{"nom", chemin.string()}});
    return textes.traduire("commande.socketAutreUtilisateur",
                           {{"nom", chemin.string()}, {"n", std::to_string(*uid)}});
}

}  // namespace fieldleaf
