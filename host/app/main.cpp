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

const char kUsage[] =
    "usage : fieldleaf [--data DOSSIER] [--port N] [--headless] [FICHIER.brivane…]\n";

void afficherAide() {
    std::cout
        << kUsage
        << "        fieldleaf --version | --help\n\n"
           "Sans commande, ouvre la fenêtre (ou, avec --headless, le relais de "
           "synchronisation seul)\net ouvre les notes .brivane données.\n\n"
           "Commandes, pour les scripts et les tâches planifiées :\n"
        << fieldleaf::aideCommandesLigne()
        << "\n  import affiche l'identifiant de la nouvelle note ; restore affiche le "
           "nombre de notes\n  et de dossiers restaurés ; code affiche le code d'appairage des "
           "téléphones\n  (--headless ne l'affiche que dans un terminal). export-word et "
           "export-pdf écrivent "
           "toute la note (le PDF\n  est sa mise en page d'impression, A4 portrait) dans la "
           "langue de l'interface.\n  Code de sortie 0 en cas de "
           "succès, sinon un message d'une ligne\n  sur la sortie d'erreur et rien "
           "n'est enregistré. Quand une fenêtre ou un relais tourne\n  sur le même "
           "dossier de données, c'est lui qui exécute la commande.\n";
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
                  << kUsage << textes.traduire("commande.voirAide") << "\n";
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
