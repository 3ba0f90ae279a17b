/*
 * Starts child processes under the user's umask, set either in the child or briefly in this
 * process.
 */
#include "host/app/masque_enfants.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "host/instance/masque_fichiers.hpp"

namespace fieldleaf {

void donnerMasqueUtilisateur(QProcess& processus, bool sessionPropre) {
    const mode_t masque = masqueUtilisateur();
    processus.setChildProcessModifier([masque, sessionPropre] {
        ::umask(masque);
        if (sessionPropre) ::setsid();
    });
}

bool demarrerDetacheAvecMasqueUtilisateur(QProcess& processus) {
    // The umask is process-wide: without the lock, an overlapping call could save the user's mask
    // as ours and leave it in place.
    static std::mutex garde;
    std::lock_guard verrou(garde);
    const mode_t notre = ::umask(masqueUtilisateur());
    const bool demarre = processus.startDetached();
    ::umask(notre);
    return demarre;
}

}  // namespace fieldleaf
