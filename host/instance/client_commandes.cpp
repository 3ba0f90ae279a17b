/*
 * Hands one command to the running instance over a Unix socket and blocks until its one-line
 * answer comes. The order is fixed: connect, check who listens, send, read. An empty result means
 * that no connection was made; after that, each outcome is a ReponseLigne.
 */
#include "host/instance/client_commandes.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/base/descripteur.hpp"
#include "host/instance/pair_local.hpp"

namespace fieldleaf {

std::optional<ReponseLigne> transmettreCommande(const std::filesystem::path& chemin,
                                                const CommandeLigne& commande,
                                                const std::filesystem::path& dossierTravail) {
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const std::string texte = chemin.string();
    // The copy below takes the final NUL too, so a path that fills sun_path exactly is refused: of
    // 108 bytes, 107 are usable.
    if (texte.size() >= sizeof adresse.sun_path) return std::nullopt;
    std::memcpy(adresse.sun_path, texte.c_str(), texte.size() + 1);
    Descripteur socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return std::nullopt;
    // Refused (a crash's leftover file) or absent: no instance answers.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0)
        return std::nullopt;
    // The request names files and folders: it goes to our own instance only.
    if (!pairEstNous(socket.get())) {
        const i18n::Localisation textes(i18n::langueInterface("auto"));
        return ReponseLigne{
            false,
            textes.traduire(
                "commande.nonEnvoyee",
                {{"detail", avisSocketEtrangere(chemin, utilisateurPair(socket.get()), textes)}})};
    }
    const std::string ligne = requeteLigne(commande, dossierTravail);
    // One send may take only part of the line, so the next resumes at `envoye`. MSG_NOSIGNAL makes
    // a vanished peer an error return, not a SIGPIPE.
    for (std::size_t envoye = 0; envoye < ligne.size();) {
        const ssize_t n =
            ::send(socket.get(), ligne.data() + envoye, ligne.size() - envoye, MSG_NOSIGNAL);
        if (n <= 0) return lireReponseLigne("");
        envoye += std::size_t(n);
    }
    // No timer: the answer comes when the command is done.
    std::string reponse;
    char morceau[4096];
    // The newline ends the answer, however many reads it takes. If the peer closes first,
    // lireReponseLigne gets what has come so far.
    while (reponse.find('\n') == std::string::npos) {
        const ssize_t lu = ::recv(socket.get(), morceau, sizeof morceau, 0);
        if (lu < 0 && errno == EINTR) continue;
        if (lu <= 0) break;
        reponse.append(morceau, std::size_t(lu));
    }
    return lireReponseLigne(reponse, i18n::langueInterface("auto"));
}

}  // namespace fieldleaf
