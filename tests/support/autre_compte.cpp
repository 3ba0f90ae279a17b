/*
 * Finds or creates a second account and runs test code under it in forked children, so that the
 * test process keeps its own rights. Both ways of running drop to the account first; one waits for
 * a result, the other leaves the child running after a one-byte handshake over a pipe.
 */
#include "tests/support/autre_compte.hpp"

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace fieldleaf::test {

namespace {

constexpr const char* kNom = "fieldleaf-essai";

std::optional<AutreCompte> lireCompte() {
    const passwd* p = ::getpwnam(kNom);
    if (!p) return std::nullopt;
    return AutreCompte{kNom, p->pw_uid, p->pw_gid};
}

// For good: group first (the user's rights are needed to change it).
bool quitterDroits(const AutreCompte& compte) {
    // Setting the real, effective and saved ids together leaves no root id to return to.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(compte.gid, compte.gid, compte.gid) == 0 &&
           ::setresuid(compte.uid, compte.uid, compte.uid) == 0 && ::geteuid() == compte.uid;
}

}  // namespace

std::optional<AutreCompte> autreCompte() {
    if (::geteuid() != 0) return std::nullopt;
    if (auto compte = lireCompte()) return compte;
    // Several test programs may race to make it: the loser's useradd fails
    // and the account is there all the same.
    const std::string commande =
        std::string("useradd --no-create-home --shell /bin/sh ") + kNom + " >/dev/null 2>&1";
    (void)std::system(commande.c_str());
    return lireCompte();
}

int commeAutre(const AutreCompte& compte, const std::function<int()>& f) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (!quitterDroits(compte)) _exit(254);
        // _exit skips the exit handlers and stdio buffers copied from the parent. Results are cut
        // to 8 bits, so 256 arrives as 0; 254 is the mark of a failed drop.
        _exit(f() & 0xff);
    }
    int statut = 0;
    while (::waitpid(pid, &statut, 0) < 0) {
    }
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) == 254) return -1;
    return WEXITSTATUS(statut);
}

EnfantCommeAutre::EnfantCommeAutre(const AutreCompte& compte,
                                   const std::function<void(int fdPret)>& f) {
    int tube[2];
    if (::pipe(tube) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(tube[0]);
        if (!quitterDroits(compte)) _exit(254);
        f(tube[1]);
        _exit(0);
    }
    ::close(tube[1]);
    if (pid_ > 0) {
        pollfd attente{tube[0], POLLIN, 0};
        char octet = 0;
        // With the parent's write end closed, a child that dies early gives end of file: read
        // returns 0 and pret_ stays false without the full 20 s.
        pret_ = ::poll(&attente, 1, 20'000) == 1 && ::read(tube[0], &octet, 1) == 1;
    }
    ::close(tube[0]);
}

EnfantCommeAutre::~EnfantCommeAutre() {
    // pid_ is -1 when the pipe or fork failed, and kill(-1) would signal every process it may.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int statut = 0;
    ::waitpid(pid_, &statut, 0);
}

void EnfantCommeAutre::signalerPret(int fdPret) {
    const char octet = 1;
    (void)!::write(fdPret, &octet, 1);
}

}  // namespace fieldleaf::test
