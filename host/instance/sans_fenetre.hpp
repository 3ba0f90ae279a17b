#pragma once

// The `--headless` start-up: the instance with no window, for a PC that
// stays on for the phones.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace fieldleaf {

// Opens the instance on `donnees` (--data, else the per-user folder),
// listens for the phones on `port` (its default when none; 0: any free one)
// and for command-line launches on the command socket, prints "port N" and,
// when stdout is a terminal, "code C" (else the line saying that `fieldleaf
// code` gives it: a service's output may reach a log others read), serves
// until SIGINT or SIGTERM, then stops cleanly.
// A rebuild of an older store says how far it got on stderr ("mise à jour
// des notes : N %"). Returns the process exit code. Call it before any other
// thread starts: it blocks those signals for the whole process to wait for
// them.
int lancerSansFenetre(const std::optional<std::filesystem::path>& donnees,
                      std::optional<std::uint16_t> port);

}  // namespace fieldleaf
