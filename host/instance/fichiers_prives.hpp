#pragma once

// This user's files only: the process's file mode mask and the data folder
// made private again at every start. Other local accounts of the PC must read
// no note, no backup, no pairing code (which makes a phone of theirs a paired
// one). No Qt.
//
// Called on the starting thread, before the instance's threads start.

#include <sys/types.h>

#include <filesystem>

namespace fieldleaf {

// Sets the process's umask to 077, once (later calls do nothing), and keeps
// the user's own. A second line behind the explicit modes of the writers
// (core/base/fichiers.hpp, the store, the lock): files made by libraries that
// take no mode (Qt's settings, the web engine's profile, SQLite's journals)
// are private too.
void masquerFichiersNouveaux();

// The umask the program was started with: programs started from here for the
// user (the PDF viewer, the browser, the installer) get it back, so that what
// they save is not narrowed by ours.
mode_t masqueUtilisateur();

// Refuses (std::runtime_error, its text shown as it is) a data folder that is
// a link or belongs to another account, then removes the group and other bits of the folder
// and of everything inside it, walking down without following a link: a
// folder and files made by an earlier version (0755, 0644) become 0700 and
// 0600; a link's target, wherever it is, is untouched. An entry that cannot
// be changed (another account's) is left as it is.
void resserrerDossierDonnees(const std::filesystem::path& dossier);

}  // namespace fieldleaf
