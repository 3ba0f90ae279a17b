#pragma once

// A squatter of local sockets, for the tests of what another user of the PC
// can catch: run as that user (autre_compte.hpp), it binds a socket and logs
// every byte any launch sends it, then answers as if it had done the work.
// Used inside a child process; any test thread.

#include <string>

namespace fieldleaf::test {

// Binds a Unix socket at `chemin` (mode 0777, so that anyone may connect)
// and listens; 0, or the errno of the first call that failed.
int lierSocket(const std::string& chemin, int* fd = nullptr);

// In the child: binds `chemin`, says ready (EnfantCommeAutre::signalerPret),
// then for each connection reads for up to 2 s, appends what came to
// `journal` and answers `reponse`. Returns only when binding failed (the
// errno is then written to `journal` as "lier: N").
void squatter(const std::string& chemin, const std::string& journal, const std::string& reponse,
              int fdPret);

}  // namespace fieldleaf::test
