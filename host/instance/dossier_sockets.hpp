#pragma once

// Where this user's local sockets live: a folder nobody else can write in,
// so that no other user of the PC can bind our sockets' names first and
// receive the commands and paths meant for our instance. No Qt: the window's
// hand-over, the command socket and the command line find the same folder.
//
// Any thread. Failures: dossierSockets() throws std::runtime_error naming
// each folder it refused and why.

#include <filesystem>
#include <optional>
#include <string>

namespace fieldleaf {

// Why `dossier` may not hold this user's sockets; nullopt when it may: an
// absolute path to a real folder (a link is refused, never followed) owned
// by this user, with no right for the group or the others, short enough for
// a socket's address once our longest name is added.
std::optional<std::string> refusDossierSockets(const std::filesystem::path& dossier);

// The first sound folder of: $XDG_RUNTIME_DIR; $XDG_CACHE_HOME (else
// ~/.cache)/fieldleaf/sockets, made 0700 when missing; $TMPDIR (else
// /tmp)/fieldleaf-<uid>, made 0700 when missing. The last is for a home too
// deep for a socket's 108-byte address: its name is known to all, so another
// user may make it first, but then it is theirs and refused, never used.
std::filesystem::path dossierSockets();

// The socket that the running instance answers command-line launches on.
std::filesystem::path cheminSocketCommandes(const std::filesystem::path& donnees);

// The socket that the window answers a second window launch on.
std::filesystem::path cheminSocketFenetre(const std::filesystem::path& donnees);

}  // namespace fieldleaf
