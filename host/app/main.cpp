// fieldleaf [--data DIR] [--port N] [--headless] [--version] [--help] [FICHIER.brivane…]
// fieldleaf [--data DIR] import|export-note|export-word|export-pdf|backup|restore|code …
//
// The one entry of every start-up: the window (application.cpp), --headless
// (host/instance/sans_fenetre.cpp) and the command line (lancer_commande.cpp)
// each make the instance of host/instance/instance.hpp on the data folder.

#include <iostream>
#include <string>
#include <vector>

#include "core/base/version.hpp"
#include "host/app/application.hpp"
#include "host/app/commandes_ligne.hpp"
#include "host/app/options.hpp"
#include "host/app/theme_systeme.hpp"
#include "host/instance/memoire_processus.hpp"
#include "host/instance/sans_fenetre.hpp"

namespace {

// The program's own line of `usage`, in `textes`' language.
std::string usage(const fieldleaf::i18n::Localisation& textes) {
    return textes.traduire("commande.usage",
                           {{"nom", "[--port N] [--headless] [FICHIER.brivane…]"}}) +
           "\n";
}

// In the environment's language: no store is opened for --help.
void afficherAide() {
    const fieldleaf::i18n::Localisation textes(fieldleaf::i18n::langueInterface("auto"));
    std::cout << usage(textes) << "        fieldleaf --version | --help\n\n"
              << textes.traduire("commande.aideDebut") << "\n"
              << fieldleaf::aideCommandesLigne() << "\n"
              << textes.traduire("commande.aideFin") << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread: every start-up's memory follows what it uses.
    fieldleaf::reglerMemoireProcessus();
    std::vector<std::string> arguments(argv, argv + argc);
    fieldleaf::Options options;
    try {
        options = fieldleaf::lireOptions(arguments);
    } catch (const fieldleaf::ErreurOptions& e) {
        // No store is open yet: the environment's language.
        const fieldleaf::i18n::Localisation textes(fieldleaf::i18n::langueInterface("auto"));
        std::cerr << "fieldleaf : " << e.texte(textes) << "\n"
                  << usage(textes) << textes.traduire("commande.voirAide") << "\n";
        return 2;
    }
    if (options.aide) {
        afficherAide();
        return 0;
    }
    if (options.version) {
        std::cout << "fieldleaf " << fieldleaf::kVersion << "\n";
        return 0;
    }
    if (options.commande) return fieldleaf::lancerCommande(argc, argv, options);
    if (options.sansFenetre) return fieldleaf::lancerSansFenetre(options.donnees, options.port);
    fieldleaf::transmettreThemeSysteme();
    return fieldleaf::lancerAvecFenetre(argc, argv, options);
}
