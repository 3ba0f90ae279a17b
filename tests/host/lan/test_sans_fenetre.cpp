// `fieldleaf --headless` as a real process: prints its port (and its pairing
// code only on a terminal: `fieldleaf code` gives it), serves the phones,
// stops on SIGTERM; holds its data folder against a second start.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "hub_fixture.hpp"
#include "processus_enfant.hpp"
#include "telephone.hpp"

namespace fieldleaf::test {
namespace {

std::vector<std::string> sansFenetre(const std::filesystem::path& donnees) {
    return {FIELDLEAF_PROGRAMME, "--headless", "--data", donnees.string(), "--port", "0"};
}

// `fieldleaf --data DOSSIER code`: through the running instance, or on its own.
std::string codeDe(const std::filesystem::path& donnees, const std::filesystem::path& sortie) {
    const Resultat r = executer({FIELDLEAF_PROGRAMME, "--data", donnees.string(), "code"}, sortie);
    EXPECT_TRUE(WIFEXITED(r.etat) && WEXITSTATUS(r.etat) == 0) << r.sortie;
    return r.sortie.empty() ? "" : r.sortie.substr(0, r.sortie.find('\n'));
}

std::string lire(const std::filesystem::path& chemin) {
    std::ifstream f(chemin);
    std::stringstream texte;
    texte << f.rdbuf();
    return texte.str();
}

// The guard the tests below rely on: a test that leaves early (as a failed
// ASSERT does) still stops and reaps its child.
TEST(ProcessusEnfant, UnTestQuiSortTotNeLaissePasTournerLEnfant) {
    DossierTemp dossier;
    pid_t pid = 0;
    [&] {
        ProcessusEnfant enfant({"/bin/sleep", "60"}, dossier.chemin() / "sortie.txt");
        pid = enfant.pid();
        ASSERT_GT(pid, 0);
        return;  // as ASSERT_* does on failure
    }();
    EXPECT_EQ(::kill(pid, 0), -1);  // gone and reaped: no such process
    EXPECT_EQ(errno, ESRCH);
}

// Its output is a file here, as a service's goes to the journal: the port,
// and how to get the code, never the code itself (in the environment's
// language).
TEST(SansFenetre, ServesUntilSigterm) {
    DossierTemp dossier;
    const auto sortie = dossier.chemin() / "sortie.txt";
    const auto donnees = dossier.chemin() / "donnees";
    ProcessusEnfant relais(sansFenetre(donnees), sortie, [] { ::setenv("LANGUAGE", "fr", 1); });
    ASSERT_TRUE(relais.lance());
    const Annonce annonce = lireAnnonce(sortie);
    ASSERT_FALSE(annonce.port.empty());
    EXPECT_EQ(annonce.code, "");
    EXPECT_EQ(annonce.avis,
              "le code d'appairage n'est affiché que dans un terminal : "
              "fieldleaf --data '" +
                  std::filesystem::canonical(donnees).string() + "' code le donne");
    const std::string code = codeDe(donnees, dossier.chemin() / "code.txt");
    EXPECT_EQ(code.size(), 8u);
    EXPECT_EQ(lire(sortie).find(code), std::string::npos);
    Telephone tel(static_cast<std::uint16_t>(std::stoi(annonce.port)), code);
    EXPECT_EQ(tel.poster({{"type", "resume"}})["version"], 2);
    const int etat = relais.arreter();
    EXPECT_TRUE(WIFEXITED(etat));
    EXPECT_EQ(WEXITSTATUS(etat), 0);
}

// A second headless start on the same folder is refused and says which
// process holds it, in the environment's language; the lock file is this
// user's only.
TEST(SansFenetre, UnSecondRelaisSurLeMemeDossierEstRefuse) {
    DossierTemp dossier;
    const auto donnees = dossier.chemin() / "donnees";
    ProcessusEnfant premier(sansFenetre(donnees), dossier.chemin() / "sortie.txt");
    ASSERT_FALSE(lireAnnonce(dossier.chemin() / "sortie.txt").port.empty());

    const auto erreurs = dossier.chemin() / "erreurs.txt";
    ProcessusEnfant second(sansFenetre(donnees), dossier.chemin() / "sortie2.txt", [&] {
        if (!std::freopen(erreurs.c_str(), "w", stderr)) _exit(126);
        ::setenv("LANGUAGE", "de:fr", 1);
    });
    int etat = 0;
    ASSERT_EQ(::waitpid(second.pid(), &etat, 0), second.pid());
    EXPECT_TRUE(WIFEXITED(etat));
    EXPECT_EQ(WEXITSTATUS(etat), 1);
    EXPECT_EQ(lire(erreurs), "Fieldleaf konnte nicht starten: der Datenordner " +
                                 std::filesystem::canonical(donnees).string() +
                                 " wird bereits von Fieldleaf verwendet (Prozess " +
                                 std::to_string(premier.pid()) + ")\n");
    struct stat s {};
    ASSERT_EQ(::stat((donnees / "fieldleaf.lock").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    struct stat d {};
    ASSERT_EQ(::stat(donnees.c_str(), &d), 0);
    EXPECT_EQ(d.st_mode & 0777, 0700u);
}

// A brand-new folder served headless starts with the untouched tutorial, in
// the environment's language, and a phone sees it with its files.
TEST(SansFenetre, ANewFolderStartsWithTheTutorialInTheEnvironmentsLanguage) {
    DossierTemp dossier;
    const auto sortie = dossier.chemin() / "sortie.txt";
    ProcessusEnfant relais(sansFenetre(dossier.chemin()), sortie, [] {
        unsetenv("FIELDLEAF_SANS_EXEMPLE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANGUAGE", "de_DE:en", 1);
        setenv("LANG", "de_DE.UTF-8", 1);
    });
    const Annonce annonce = lireAnnonce(sortie);
    ASSERT_FALSE(annonce.port.empty());
    Telephone tel(static_cast<std::uint16_t>(std::stoi(annonce.port)),
                  codeDe(dossier.chemin(), dossier.chemin() / "code.txt"));
    const Json resume = tel.poster({{"type", "resume"}});
    EXPECT_EQ(resume["notes"],
              (Json{{"e9e7e000-0000-4000-8000-000000000001", "000000000000000:00000:exemple"}}));
    EXPECT_EQ(resume["fichiers"].size(), 9u);
    const Json demande =
        tel.poster({{"type", "demander"},
                    {"notes", Json::array({"e9e7e000-0000-4000-8000-000000000001"})},
                    {"dossiers", Json::array()}});
    ASSERT_EQ(demande["notes"].size(), 1u);
    EXPECT_EQ(demande["notes"][0]["titre"], "👋 Willkommen");
    EXPECT_EQ(demande["notes"][0]["statut"], "a_traiter");
    EXPECT_EQ(WEXITSTATUS(relais.arreter()), 0);
}

// `code` with no instance running makes the code the hub then uses; on a
// terminal (a pty from script(1)) the hub shows that same code.
TEST(SansFenetre, LeCodeSeDemandeAvantEtPendantEtSAfficheDansUnTerminal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "script(1) (bsdutils) is needed to give the hub a terminal";
    DossierTemp dossier;
    const auto donnees = dossier.chemin() / "donnees";
    const std::string avant = codeDe(donnees, dossier.chemin() / "avant.txt");
    ASSERT_EQ(avant.size(), 8u);
    EXPECT_EQ(codeDe(donnees, dossier.chemin() / "encore.txt"), avant) << "kept, not made again";

    const auto sortie = dossier.chemin() / "terminal.txt";
    std::string ligne =
        std::string(FIELDLEAF_PROGRAMME) + " --headless --port 0 --data '" + donnees.string() + "'";
    ProcessusEnfant relais({"/usr/bin/script", "-qfec", ligne, "/dev/null"}, sortie);
    const Annonce annonce = lireAnnonce(sortie);
    ASSERT_FALSE(annonce.port.empty()) << lire(sortie);
    EXPECT_EQ(annonce.code, avant);
    EXPECT_EQ(annonce.avis, "");
    EXPECT_EQ(codeDe(donnees, dossier.chemin() / "pendant.txt"), avant);  // from the hub
    Telephone tel(static_cast<std::uint16_t>(std::stoi(annonce.port)), avant);
    EXPECT_EQ(tel.poster({{"type", "resume"}})["version"], 2);
}

}  // namespace
}  // namespace fieldleaf::test
