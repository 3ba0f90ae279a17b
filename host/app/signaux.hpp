#pragma once

namespace fieldleaf {

// SIGINT and SIGTERM end the Qt event loop normally (as closing the window
// does), so that the engine and the web view's storage shut down cleanly.
// Call once, after the QCoreApplication exists.
void quitterSurSignal();

}  // namespace fieldleaf
