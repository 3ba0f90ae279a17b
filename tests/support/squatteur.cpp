/*
 * Listens on a local socket, logs what each client sends and gives a fixed answer, one connection
 * at a time. Binding is a separate step that reports an errno, and the serving loop starts after
 * the parent has been told.
 */
#include "tests/support/squatteur.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/support/autre_compte.hpp"

namespace fieldleaf::test {

namespace {

void journaliser(const std::string& journal, const char* octets, std::size_t taille) {
    const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!::write(fd, octets, taille);
    ::close(fd);
}

}  // namespace

int lierSocket(const std::string& chemin, int* sortie) {
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    // The path and its final NUL must both fit: with 108 bytes of room, 107 characters pass and
    // 108 are refused.
    if (chemin.size() >= sizeof adresse.sun_path) return ENAMETOOLONG;
    std::memcpy(adresse.sun_path, chemin.c_str(), chemin.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0 ||
        ::chmod(chemin.c_str(), 0777) != 0 || ::listen(fd, 8) != 0) {
        // Saved first, since close may change errno.
        const int erreur = errno;
        ::close(fd);
        return erreur;
    }
    if (sortie)
        *sortie = fd;
    else
        ::close(fd);
    return 0;
}

void squatter(const std::string& chemin, const std::string& journal, const std::string& reponse,
              int fdPret) {
    int ecoute = -1;
    if (const int erreur = lierSocket(chemin, &ecoute)) {
        const std::string texte = "lier: " + std::to_string(erreur);
        journaliser(journal, texte.data(), texte.size());
        // Ready is signalled on failure too, so the parent need not wait out its timeout; the
        // journal tells the difference.
        EnfantCommeAutre::signalerPret(fdPret);
        return;
    }
    EnfantCommeAutre::signalerPret(fdPret);
    for (;;) {
        const int fd = ::accept(ecoute, nullptr, nullptr);
        if (fd < 0) continue;
        char morceau[4096];
        for (;;) {
            pollfd attente{fd, POLLIN, 0};
            // The 2 s limit restarts with each piece; a newline ends the reading sooner.
            if (::poll(&attente, 1, 2000) != 1) break;
            const ssize_t lu = ::read(fd, morceau, sizeof morceau);
            if (lu <= 0) break;
            journaliser(journal, morceau, std::size_t(lu));
            if (std::memchr(morceau, '\n', std::size_t(lu))) break;
        }
        // A launch that closed at once must not end the squatter (SIGPIPE).
        (void)!::send(fd, reponse.data(), reponse.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
}

}  // namespace fieldleaf::test
