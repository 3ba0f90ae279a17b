#pragma once

// The program's command line: options of its own, everything else kept for
// the received-file rule (which skips what is not a note file).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/pont/ligne_commande.hpp"

namespace fieldleaf {

struct Options {
    std::optional<std::filesystem::path> donnees;  // --data DIR
    std::optional<std::uint16_t> port;             // --port N (0: any free port)
    bool sansFenetre = false;                      // --headless
    bool version = false;                          // --version
    bool aide = false;                             // --help
    std::optional<CommandeLigne> commande;         // import, export-note, backup, restore
    // The program path first, then every argument that is not one of ours.
    std::vector<std::string> arguments;
};

// Options that make no sense; told in the environment's language (the data
// folder's setting is not read before the options are).
class ErreurOptions : public i18n::ErreurTraduite {
  public:
    using i18n::ErreurTraduite::ErreurTraduite;
};

Options lireOptions(const std::vector<std::string>& argv);

}  // namespace fieldleaf
