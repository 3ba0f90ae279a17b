#pragma once

// The data folder made this user's only again at every start: other local
// accounts of the PC must read no note, no backup, no pairing code (which
// makes a phone of theirs a paired one). No Qt.
//
// Called on the starting thread, before the instance's threads start.

#include <filesystem>

namespace fieldleaf {

// Refuses (std::runtime_error, its text shown as it is) a data folder that is
// a link or belongs to another account, then removes the group and other bits of the folder
// and of everything inside it, walking down without following a link: a
// folder and files made by an earlier version (0755, 0644) become 0700 and
// 0600; a link's target, wherever it is, is untouched. An entry that cannot
// be changed (another account's) is left as it is.
void resserrerDossierDonnees(const std::filesystem::path& dossier);

}  // namespace fieldleaf
