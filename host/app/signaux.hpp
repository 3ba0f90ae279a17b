#pragma once

#include <functional>

namespace fieldleaf {

// SIGINT and SIGTERM end the program as closing the window does: the first
// calls `fermer` (the page stores what is being typed, then the event loop
// ends), a second one ends the event loop at once. Without `fermer` the
// event loop ends at the first. Either way the engine and the web view's
// storage shut down cleanly. Call once, after the QCoreApplication exists.
void quitterSurSignal(std::function<void()> fermer = {});

}  // namespace fieldleaf
