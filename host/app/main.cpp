// fieldleaf [--data DIR] [--port N] [--headless] [--version] [FICHIER.brivane…]

#include <iostream>
#include <string>
#include <vector>

#include "core/base/version.hpp"
#include "host/app/application.hpp"
#include "host/app/options.hpp"
#include "host/app/theme_systeme.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    fieldleaf::Options options;
    try {
        options = fieldleaf::lireOptions(arguments);
    } catch (const fieldleaf::ErreurOptions& e) {
        std::cerr << "fieldleaf : " << e.what() << "\n"
                  << "usage : fieldleaf [--data DOSSIER] [--port N] [--headless] [--version] "
                     "[FICHIER.brivane…]\n";
        return 2;
    }
    if (options.version) {
        std::cout << "fieldleaf " << fieldleaf::kVersion << "\n";
        return 0;
    }
    if (options.sansFenetre) return fieldleaf::lancerSansFenetre(argc, argv, options);
    fieldleaf::transmettreThemeSysteme();
    return fieldleaf::lancerAvecFenetre(argc, argv, options);
}
