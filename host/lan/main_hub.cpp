// fieldleaf-hub [--data DIR] [--port N]: the LAN hub without a window.

#include <cstdlib>
#include <iostream>
#include <string>

#include "core/base/version.hpp"
#include "host/lan/hub_lan.hpp"

// Returns 2 for a bad command line; otherwise the exit code is that of executerSansFenetre.
int main(int argc, char** argv) {
    std::filesystem::path dossier;
    std::uint16_t port = fieldleaf::kPortSynchro;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last, without its value, fails the i + 1 test and ends in the usage
        // message.
        if (a == "--data" && i + 1 < argc) {
            dossier = argv[++i];
        } else if (a == "--port" && i + 1 < argc) {
            const long n = std::strtol(argv[++i], nullptr, 10);
            // Checked while still a long: narrowed first, 65536 would wrap to 0 and pass.
            if (n < 0 || n > 65535) {
                std::cerr << "port invalide : " << argv[i] << std::endl;
                return 2;
            }
            port = static_cast<std::uint16_t>(n);
        } else if (a == "--version") {
            std::cout << "fieldleaf-hub " << fieldleaf::kVersion << std::endl;
            return 0;
        } else {
            std::cerr << "usage : fieldleaf-hub [--data DOSSIER] [--port N]" << std::endl;
            return 2;
        }
    }
    if (dossier.empty()) {
        const char* maison = std::getenv("HOME");
        // Without HOME the folder is relative to the working directory: ./.local/share/fieldleaf.
        dossier = std::filesystem::path(maison ? maison : ".") / ".local/share/fieldleaf";
    }
    return fieldleaf::executerSansFenetre(dossier, port);
}
