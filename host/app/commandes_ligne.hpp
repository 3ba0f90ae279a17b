#pragma once

// The command line's commands (import, export-note, export-word, export-pdf,
// backup, restore) as the program runs them: handed over the command socket
// to the instance that holds the data folder (a window or --headless) when
// one runs, carried out by an instance of this process otherwise
// (host/instance).

#include "host/app/options.hpp"

namespace fieldleaf {

// Runs `options.commande`; prints its output or one line on stderr; returns
// the exit code (0 done, 1 failed).
int lancerCommande(int& argc, char** argv, const Options& options);

}  // namespace fieldleaf
