#include "host/instance/masque_fichiers.hpp"

#include <sys/stat.h>

#include <atomic>

namespace fieldleaf {

namespace {

constexpr mode_t kMasque = 077;

std::atomic<bool> masque{false};
std::atomic<mode_t> masqueDOrigine{022};

}  // namespace

void masquerFichiersNouveaux() {
    if (masque.exchange(true)) return;
    masqueDOrigine = ::umask(kMasque);
}

mode_t masqueUtilisateur() {
    if (masque) return masqueDOrigine;
    // Not masked (a test, a tool): the process's own is the user's.
    const mode_t actuel = ::umask(kMasque);
    ::umask(actuel);
    return actuel;
}

}  // namespace fieldleaf
