// The received-file rule, the queue and the command line.

#include <gtest/gtest.h>

#include <thread>

#include "host/app/options.hpp"
#include "host/app/recus.hpp"

namespace fs = std::filesystem;
using namespace fieldleaf;

// The first argument is skipped whatever its name, the extension matches in any case, and the
// order is kept. A base is put before relative paths only; without one they stay relative.
TEST(FichiersRecus, RegleDesArguments) {
    struct Cas {
        std::vector<std::string> arguments;
        std::optional<fs::path> base;
        std::vector<fs::path> attendus;
    };
    // The rule looks at the end of the name: ".brivane" alone is accepted although std::filesystem
    // sees no extension in it, while "brivane" without the dot is not.
    const Cas cas[] = {
        {{"fieldleaf", "Rapport.BRIVANE", "photo.jpg"}, std::nullopt, {"Rapport.BRIVANE"}},
        {{"fieldleaf.brivane"}, std::nullopt, {}},  // the program path is never a file
        {{"fieldleaf", "a.brivane", "b.Brivane", "c.brivane.zip", ".brivane", "brivane"},
         std::nullopt,
         {"a.brivane", "b.Brivane", ".brivane"}},
        {{"fieldleaf", "chantier/visite.brivane"},
         fs::path("/srv/dossiers"),
         {"/srv/dossiers/chantier/visite.brivane"}},
        {{"fieldleaf", "/home/moi/note.brivane", "rel.brivane"},
         fs::path("/srv"),
         {"/home/moi/note.brivane", "/srv/rel.brivane"}},
        {{"fieldleaf"}, fs::path("/srv"), {}},
        {{}, std::nullopt, {}},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(fichiersRecus(c.arguments, c.base), c.attendus)
            << "premier argument: " << (c.arguments.empty() ? "" : c.arguments.front());
    }
}

// An empty queue gives an empty result at once instead of waiting, which is what ends the draining
// loops below.
TEST(Recus, PremierEntrePremierSortiSousVerrou) {
    Recus recus;
    EXPECT_FALSE(recus.prendre());
    recus.ajouter({"a", "b"});
    // Added while "a" and "b" still wait, so it must queue behind them and not replace them.
    recus.ajouter({"c"});
    EXPECT_EQ(recus.prendre(), fs::path("a"));
    EXPECT_EQ(recus.prendre(), fs::path("b"));
    EXPECT_EQ(recus.prendre(), fs::path("c"));
    EXPECT_FALSE(recus.prendre());

    // Two threads draining together take every path exactly once.
    std::vector<fs::path> tous;
    for (int i = 0; i < 2000; ++i) tous.emplace_back(std::to_string(i));
    recus.ajouter(tous);
    // One list per thread, so the queue is the only thing the two threads share.
    std::vector<fs::path> pris[2];
    auto vider = [&](int n) {
        while (auto chemin = recus.prendre()) pris[n].push_back(*chemin);
    };
    std::thread t0(vider, 0), t1(vider, 1);
    t0.join();
    t1.join();
    // Read only after both joins. The split between threads varies from run to run, so the merged
    // list is sorted before comparing: a path taken twice or lost would make it differ.
    std::vector<fs::path> ensemble = pris[0];
    ensemble.insert(ensemble.end(), pris[1].begin(), pris[1].end());
    std::sort(ensemble.begin(), ensemble.end());
    std::sort(tous.begin(), tous.end());
    EXPECT_EQ(ensemble, tous);
}

TEST(Options, LitLesOptionsEtGardeLeReste) {
    // Options and files may be mixed in any order. The program name stays first in what remains,
    // as fichiersRecus skips that position.
    Options o = lireOptions({"fieldleaf", "--data", "/tmp/d", "a.brivane", "--port", "47151",
                             "--headless", "photo.jpg"});
    EXPECT_EQ(o.donnees, fs::path("/tmp/d"));
    EXPECT_EQ(o.port, 47151);
    EXPECT_TRUE(o.sansFenetre);
    EXPECT_EQ(o.arguments, (std::vector<std::string>{"fieldleaf", "a.brivane", "photo.jpg"}));

    EXPECT_FALSE(o.commande);

    // 0: any free port, as the tests and a second headless hub use it.
    EXPECT_EQ(lireOptions({"fieldleaf", "--headless", "--port", "0"}).port, 0);

    Options vide = lireOptions({"fieldleaf"});
    EXPECT_FALSE(vide.donnees);
    // An absent port stays empty, which keeps it distinct from an explicit 0.
    EXPECT_FALSE(vide.port);
    EXPECT_FALSE(vide.sansFenetre);
}

TEST(Options, UnMotDeCommandeEnTeteFaitUneCommande) {
    // The option between the two words is taken out first, so the command receives "n1" and
    // "sortie.brivane" side by side.
    Options o =
        lireOptions({"fieldleaf", "export-note", "n1", "--data", "/tmp/d", "sortie.brivane"});
    ASSERT_TRUE(o.commande);
    EXPECT_EQ(o.commande->verbe, "export-note");
    EXPECT_EQ(o.commande->arguments, (std::vector<std::string>{"n1", "sortie.brivane"}));
    EXPECT_EQ(o.donnees, fs::path("/tmp/d"));
    // Only the first word names a command: files called like one are files.
    EXPECT_FALSE(lireOptions({"fieldleaf", "a.brivane", "import"}).commande);
    EXPECT_TRUE(lireOptions({"fieldleaf", "--help"}).aide);
}

TEST(Options, ValeursManquantesOuInvalides) {
    // 65536 is one past the highest port, and "80a" shows that the whole word must be a number,
    // not just its start. An empty folder name is refused like a missing one.
    const std::vector<std::vector<std::string>> cas = {
        {"fieldleaf", "--data"},
        {"fieldleaf", "--data", ""},
        {"fieldleaf", "--port"},
        {"fieldleaf", "--port", "65536"},
        {"fieldleaf", "--port", "80a"},
        {"fieldleaf", "--port", "-1"},
        // A command with a missing or an extra word, or with --headless.
        {"fieldleaf", "import"},
        {"fieldleaf", "export-note", "id"},
        {"fieldleaf", "backup", "a.fieldleaf", "b.fieldleaf"},
        {"fieldleaf", "--headless", "restore", "s.fieldleaf"},
    };
    for (const auto& argv : cas) {
        EXPECT_THROW(lireOptions(argv), ErreurOptions) << argv.back();
    }
}
