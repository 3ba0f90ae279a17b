#pragma once

// Who is at the other end of a connected local socket, read from the kernel
// (SO_PEERCRED), never from what the peer says. The command socket, its
// client and the window's hand-over ask it before they trust a peer: only
// this user's own processes may give or take commands and paths.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/i18n/localisation.hpp"

namespace fieldleaf {

// The peer's user id, as it was when it connected or bound; nullopt when the
// kernel does not say (not a local socket).
std::optional<uid_t> utilisateurPair(int fd);

// True only when the peer is this process's own (effective) user.
bool pairEstNous(int fd);

// "la socket CHEMIN est tenue par un autre utilisateur (uid N)", the words a
// launch uses when it refuses to talk to that peer, in `textes`' language.
std::string avisSocketEtrangere(const std::filesystem::path& chemin, std::optional<uid_t> uid,
                                const i18n::Localisation& textes);

}  // namespace fieldleaf
