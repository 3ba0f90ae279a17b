#pragma once

// The process's file mode mask. Other local accounts of the PC must read no
// note, no backup, no pairing code; every writer of ours gives its files an
// explicit mode (core/base/fichiers.hpp, the store, the lock), and this is
// the second line: files made by libraries that take no mode from us (Qt's
// settings, the web engine's profile, SQLite's temporary files) are private
// too. No Qt, no dependency: the host's process starters use it as well.

#include <sys/types.h>

namespace fieldleaf {

// Sets the process's umask to 077, once (later calls do nothing), and keeps
// the user's own. Called first by each start-up, before any thread.
void masquerFichiersNouveaux();

// The umask the program was started with: programs started from here for the
// user (the PDF viewer, the browser, the installer) get it back, so that what
// they save is not narrowed by ours (host/app/masque_enfants.hpp).
mode_t masqueUtilisateur();

}  // namespace fieldleaf
