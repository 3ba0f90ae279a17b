#include "host/instance/sans_fenetre.hpp"

#include <csignal>
#include <iostream>

#include <pthread.h>
#include <unistd.h>

#include "core/i18n/erreur_traduite.hpp"
#include "core/repository/moteur.hpp"
#include "core/sync/code_synchro.hpp"
#include "host/instance/dossier_donnees.hpp"
#include "host/instance/instance.hpp"
#include "host/instance/masque_fichiers.hpp"
#include "host/lan/hub_lan.hpp"

namespace fieldleaf {

namespace {

// The pairing code makes any phone a paired one: it is shown on a terminal,
// which only the user reads, never into a log (a user service's output goes
// to the system journal, which others of the PC may read).
std::string annonceCode(const std::string& code, const std::filesystem::path& dossier,
                        const std::optional<std::filesystem::path>& choisi,
                        const i18n::Localisation& textes) {
    if (::isatty(STDOUT_FILENO)) return "code " + code;
    std::string cite = "'";  // the folder as a shell word
    for (char c : dossier.string()) cite += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cite += "'";
    const std::string commande = choisi ? "fieldleaf --data " + cite + " code" : "fieldleaf code";
    return textes.traduire("commande.codeTerminal", {{"nom", commande}});
}

}  // namespace

int lancerSansFenetre(const std::optional<std::filesystem::path>& donnees,
                      std::optional<std::uint16_t> port) {
    // Before any file and thread: SQLite's journals and anything else made
    // with no mode of ours are private too (the writers set theirs).
    masquerFichiersNouveaux();
    // Blocked before any thread starts, so that every thread inherits the
    // mask and the signals wait for sigwait below.
    sigset_t signaux;
    sigemptyset(&signaux);
    sigaddset(&signaux, SIGINT);
    sigaddset(&signaux, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signaux, nullptr);

    // Its lines are for the user reading the terminal or the journal: the
    // environment's language (the store's setting is not open yet).
    const i18n::Localisation textes(i18n::langueInterface("auto"));
    std::unique_ptr<Instance> instance;
    std::filesystem::path dossier;
    try {
        OptionsInstance options;
        options.donnees = preparerDossierDonnees(donnees);
        options.proprietaire = Proprietaire::relais;
        // The tutorial in the language of the setting, else the environment's.
        options.langues = i18n::languesSysteme();
        options.port = port.value_or(kPortSynchro);
        // A store of an older version is rebuilt once: say how far.
        options.pendantOuverture = [dizaine = 0, &textes](double part) mutable {
            if (int(part * 10) <= dizaine) return;
            dizaine = int(part * 10);
            std::cerr << textes.traduire("commande.miseAJour", {{"n", dizaine * 10}}) << std::endl;
        };
        dossier = options.donnees;
        instance = std::make_unique<Instance>(std::move(options));
        if (!donnees) {
            if (auto ancien = ancienDossierRelais(dossier))
                std::cerr << avisAncienDossierRelais(*ancien, textes) << std::endl;
        }
    } catch (const std::exception& e) {
        std::cerr << textes.traduire("commande.demarrageImpossible",
                                     {{"detail", i18n::texteErreur(e, textes)}})
                  << std::endl;
        return 1;
    }

    try {
        const auto [appareil, code] =
            instance->moteur()
                .executer([](Depot& depot) {
                    return std::make_pair(depot.appareil(), codeSynchro(depot));
                })
                .get();
        instance->hub().ecouter(appareil);
        instance->ecouterCommandes();  // export-pdf refused: no web engine here
        std::cout << "port " << instance->hub().port() << "\n"
                  << annonceCode(code, dossier, donnees, textes) << std::endl;

        int recu = 0;
        sigwait(&signaux, &recu);
        instance.reset();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}

}  // namespace fieldleaf
