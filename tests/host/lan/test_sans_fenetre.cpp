// `fieldleaf --headless` as a real process: prints port and code, serves the
// phones, stops on SIGTERM; holds its data folder against a second start.

#include <gtest/gtest.h>

#include <sys/stat.h>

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

TEST(SansFenetre, ServesUntilSigterm) {
    DossierTemp dossier;
    const auto sortie = dossier.chemin() / "sortie.txt";
    ProcessusEnfant relais(sansFenetre(dossier.chemin() / "donnees"), sortie);
    ASSERT_TRUE(relais.lance());
    const Annonce annonce = lireAnnonce(sortie);
    ASSERT_FALSE(annonce.port.empty());
    EXPECT_EQ(annonce.code.size(), 8u);
    Telephone tel(static_cast<std::uint16_t>(std::stoi(annonce.port)), annonce.code);
    EXPECT_EQ(tel.poster({{"type", "resume"}})["version"], 2);
    const int etat = relais.arreter();
    EXPECT_TRUE(WIFEXITED(etat));
    EXPECT_EQ(WEXITSTATUS(etat), 0);
}

// A second headless start on the same folder is refused and says which
// process holds it; the lock file is this user's only.
TEST(SansFenetre, UnSecondRelaisSurLeMemeDossierEstRefuse) {
    DossierTemp dossier;
    const auto donnees = dossier.chemin() / "donnees";
    ProcessusEnfant premier(sansFenetre(donnees), dossier.chemin() / "sortie.txt");
    ASSERT_FALSE(lireAnnonce(dossier.chemin() / "sortie.txt").port.empty());

    const auto erreurs = dossier.chemin() / "erreurs.txt";
    ProcessusEnfant second(sansFenetre(donnees), dossier.chemin() / "sortie2.txt", [&] {
        if (!std::freopen(erreurs.c_str(), "w", stderr)) _exit(126);
    });
    int etat = 0;
    ASSERT_EQ(::waitpid(second.pid(), &etat, 0), second.pid());
    EXPECT_TRUE(WIFEXITED(etat));
    EXPECT_EQ(WEXITSTATUS(etat), 1);
    EXPECT_EQ(lire(erreurs), "Fieldleaf n'a pas pu démarrer : le dossier de données " +
                                 std::filesystem::canonical(donnees).string() +
                                 " est déjà utilisé par Fieldleaf (processus " +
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
    Telephone tel(static_cast<std::uint16_t>(std::stoi(annonce.port)), annonce.code);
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

}  // namespace
}  // namespace fieldleaf::test
