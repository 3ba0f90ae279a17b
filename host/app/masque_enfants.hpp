#pragma once

// Programs started for the user (the PDF viewer, the browser, the installer,
// the program started again after an update) get back the umask the user
// started Fieldleaf with: ours (077, host/instance/masque_fichiers.hpp)
// keeps our own files private and must not narrow what they save.
//
// Qt thread.

#include <QProcess>

namespace fieldleaf {

// For start(): the child sets the user's umask before exec; with
// `sessionPropre`, it also leaves the host's session (setsid), so that a
// signal to the host's terminal does not reach it.
void donnerMasqueUtilisateur(QProcess& processus, bool sessionPropre = false);

// startDetached() with the user's umask. Qt 6.4 runs no child modifier for a
// detached start, so the process's own is the user's for the moment of the
// fork; our writers give every file an explicit mode, which no umask widens.
bool demarrerDetacheAvecMasqueUtilisateur(QProcess& processus);

}  // namespace fieldleaf
