// The sockets' private folder and what another local user can do to the
// command socket, with real folders, a real store, real Unix sockets and a
// second account (tests/support/autre_compte.hpp): the folder chosen, the
// client that talks to nobody but this user, the server that serves nobody
// else.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "host/instance/client_commandes.hpp"
#include "host/instance/dossier_donnees.hpp"
#include "host/instance/dossier_sockets.hpp"
#include "host/instance/instance.hpp"
#include "tests/host/instance/options_essai.hpp"
#include "tests/support/autre_compte.hpp"
#include "tests/support/squatteur.hpp"
#include "tests/support/terrain_sockets.hpp"

// Its own namespace: the unity build joins this file to test_instance.cpp.
namespace fieldleaf::sockets_privees {
namespace {

namespace fs = std::filesystem;
using test::autreCompte;
using test::Terrain;
using Environnement = test::EnvironnementSockets;

OptionsInstance options(const fs::path& donnees) {
    return test::optionsEssai(donnees);
}

// $XDG_RUNTIME_DIR is taken only when it is an absolute path to a real
// folder of this user's that nobody else may enter; else the cache's.
TEST(DossierSockets, LeDossierDExecutionSeulementSIlEstPrive) {
    const auto autre = autreCompte();
    struct Cas {
        const char* nom;
        // The value given to XDG_RUNTIME_DIR; nullopt: unset.
        std::function<std::optional<std::string>(const Terrain&)> preparer;
        std::string refus;  // why it is refused; empty: it is taken
        bool besoinAutreCompte = false;
    };
    const std::vector<Cas> cas = {
        {"private", [](const Terrain& t) { return t.dossier("run", 0700).string(); }, ""},
        {"unset", [](const Terrain&) { return std::nullopt; }, ""},
        {"missing", [](const Terrain& t) { return (t.chemin() / "absent").string(); },
         std::strerror(ENOENT)},
        {"relative", [](const Terrain&) { return "run"; }, "chemin relatif"},
        {"link to a private folder",
         [](const Terrain& t) {
             fs::create_directory_symlink(t.dossier("run", 0700), t.chemin() / "lien");
             return (t.chemin() / "lien").string();
         },
         "c'est un lien"},
        {"file",
         [](const Terrain& t) {
             std::ofstream(t.chemin() / "fichier") << "x";
             return (t.chemin() / "fichier").string();
         },
         "ce n'est pas un dossier"},
        {"open to all", [](const Terrain& t) { return t.dossier("run", 0755).string(); },
         "ouvert au groupe ou aux autres (mode 0755)"},
        {"open to the group", [](const Terrain& t) { return t.dossier("run", 0710).string(); },
         "ouvert au groupe ou aux autres (mode 0710)"},
        {"too long for an address",
         [](const Terrain& t) { return t.dossier(std::string(64, 'x'), 0700).string(); },
         "chemin trop long pour une socket"},
        {"another user's",
         [&autre](const Terrain& t) { return t.dossier("run", 0700, autre).string(); },
         autre ? "appartient à un autre utilisateur (uid " + std::to_string(autre->uid) + ")" : "",
         true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.besoinAutreCompte && !autre) {
            std::cout << "[ skipped case ] " << c.nom << ": " << test::kSansAutreCompte << "\n";
            continue;
        }
        Terrain terrain;
        Environnement environnement;
        const auto execution = c.preparer(terrain);
        Environnement::poser("XDG_RUNTIME_DIR", execution);
        Environnement::poser("XDG_CACHE_HOME", (terrain.chemin() / "cache").string());
        const fs::path cache = terrain.chemin() / "cache/fieldleaf/sockets";
        if (execution) {
            const auto refus = refusDossierSockets(*execution);
            EXPECT_EQ(refus.value_or(""), c.refus);
        }
        const fs::path choisi = dossierSockets();
        if (c.refus.empty() && execution) {
            EXPECT_EQ(choisi, fs::path(*execution));
        } else {
            EXPECT_EQ(choisi, cache);
            EXPECT_EQ(test::modeDe(cache), 0700u);
            EXPECT_EQ(test::modeDe(terrain.chemin() / "cache/fieldleaf"), 0700u);
        }
        EXPECT_EQ(cheminSocketCommandes("/d/a"), choisi / (nomInstance("/d/a") + "-commandes"));
        EXPECT_EQ(cheminSocketFenetre("/d/a"), choisi / nomInstance("/d/a"));
    }
}

// Past the runtime folder: the cache's when it is sound, else a folder of
// this user's in the temporary one; a folder someone else made is never
// used, and with no sound folder left the reason names each one.
TEST(DossierSockets, LeCachePuisLeTemporaireJamaisLeDossierDUnAutre) {
    const auto autre = autreCompte();
    const std::string uid = std::to_string(::geteuid());
    Terrain terrain;
    Environnement environnement;
    Environnement::poser("XDG_RUNTIME_DIR", std::nullopt);
    Environnement::poser("TMPDIR", terrain.dossier("tmp", 01777).string());
    const fs::path temporaire = terrain.chemin() / "tmp" / ("fieldleaf-" + uid);

    // The cache's folder opened up: the temporary one, made private.
    Environnement::poser("XDG_CACHE_HOME", (terrain.chemin() / "cache").string());
    terrain.dossier("cache/fieldleaf/sockets", 0755);
    EXPECT_EQ(dossierSockets(), temporaire);
    EXPECT_EQ(test::modeDe(temporaire), 0700u);
    fs::remove(temporaire);

    // A home too deep for a socket's address: nothing made there.
    const fs::path maison = terrain.dossier(std::string(60, 'm'), 0700);
    Environnement::poser("XDG_CACHE_HOME", std::nullopt);
    Environnement::poser("HOME", maison.string());
    EXPECT_EQ(dossierSockets(), temporaire);
    EXPECT_FALSE(fs::exists(maison / ".cache"));
    fs::remove(temporaire);

    if (!autre) GTEST_SKIP() << test::kSansAutreCompte;
    // The other user made the temporary one first (its name is known to all).
    ASSERT_EQ(test::commeAutre(*autre, [&] { return ::mkdir(temporaire.c_str(), 0700); }), 0);
    try {
        const fs::path choisi = dossierSockets();
        FAIL() << "took " << choisi;
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("aucun dossier privé pour les sockets de Fieldleaf\n", 0), 0)
            << message;
        EXPECT_NE(message.find(maison.string() + "/.cache/fieldleaf/sockets : chemin trop long"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(temporaire.string() + " : appartient à un autre utilisateur (uid " +
                               std::to_string(autre->uid) + ")"),
                  std::string::npos)
            << message;
    }
}

// The other user and our command socket. Each attack fails, and a command
// of ours still runs afterwards: the backup is written.
TEST(SocketCommandes, UnAutreUtilisateurNeParleNiNEstEcoute) {
    const auto autre = autreCompte();
    if (!autre) GTEST_SKIP() << test::kSansAutreCompte;
    Terrain terrain;
    Environnement environnement;
    Environnement::poser("XDG_RUNTIME_DIR", terrain.dossier("run", 0700).string());
    const fs::path ouvert = terrain.dossier("ouvert", 01777);
    const fs::path donnees = preparerDossierDonnees(terrain.chemin() / "d");
    Instance instance(options(donnees));
    instance.ecouterCommandes();
    const fs::path socket = cheminSocketCommandes(donnees);

    // What the other user's process saw: 1 connection refused by the
    // folder's rights, 2 connected then closed on without an answer,
    // 3 an answer, 4 anything else.
    auto connecterEtDemander = [&](const fs::path& chemin) {
        return test::commeAutre(*autre, [chemin, ouvert] {
            sockaddr_un adresse{};
            adresse.sun_family = AF_UNIX;
            std::strcpy(adresse.sun_path, chemin.c_str());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0)
                return errno == EACCES ? 1 : 4;
            const std::string ligne =
                requeteLigne({"backup", {(ouvert / "vole.fieldleaf").string()}}, "/");
            // The server may have closed on it already: no SIGPIPE.
            (void)!::send(fd, ligne.data(), ligne.size(), MSG_NOSIGNAL);
            char octet = 0;
            const ssize_t lu = ::recv(fd, &octet, 1, 0);
            return lu > 0 ? 3 : (lu == 0 || errno == ECONNRESET) ? 2 : 4;
        });
    };
    struct Attaque {
        const char* nom;
        std::function<fs::path()> preparer;  // the path the other user connects to
        int vu;
    };
    const std::vector<Attaque> attaques = {
        // As it is: the folder lets nobody else in.
        {"connect to the private socket", [&] { return socket; }, 1},
        // As if the folder had leaked: the very socket, reachable and open
        // to all; the kernel's credentials still turn the peer away.
        {"connect through a hard link, the socket opened to all",
         [&] {
             const fs::path lien = ouvert / "lien-dur";
             fs::create_hard_link(socket, lien);
             ::chmod(socket.c_str(), 0777);
             return lien;
         },
         2},
    };
    for (const Attaque& a : attaques) {
        SCOPED_TRACE(a.nom);
        EXPECT_EQ(connecterEtDemander(a.preparer()), a.vu);
        EXPECT_FALSE(fs::exists(ouvert / "vole.fieldleaf"));
        const fs::path sauvegarde = terrain.chemin() / (std::string(a.nom) + ".fieldleaf");
        auto reponse = transmettreCommande(socket, {"backup", {sauvegarde.string()}}, "/");
        ASSERT_TRUE(reponse);
        EXPECT_TRUE(reponse->ok) << reponse->texte;
        EXPECT_TRUE(fs::exists(sauvegarde));
    }
}

// The client talks only to a socket of this user's: a squatter's is refused
// before a byte goes out, whatever it would have answered.
TEST(SocketCommandes, LeClientNeParleQuAUneSocketDeCetUtilisateur) {
    const auto autre = autreCompte();
    if (!autre) GTEST_SKIP() << test::kSansAutreCompte;
    Terrain terrain;
    const fs::path repaire = terrain.dossier("repaire", 0700, autre);
    const fs::path piege = repaire / "s", journal = repaire / "journal";
    test::EnfantCommeAutre squatteur(*autre, [&](int pret) {
        test::squatter(piege.string(), journal.string(), reponseEnLigne({true, "0"}), pret);
    });
    ASSERT_TRUE(squatteur.pret());
    ASSERT_EQ(test::lireTexte(journal), "");  // it is bound and listening

    ::setenv("LANGUAGE", "fr", 1);  // the refusal is told in the environment's language
    auto reponse = transmettreCommande(piege, {"backup", {"s.fieldleaf"}}, terrain.chemin());
    ASSERT_TRUE(reponse);
    EXPECT_FALSE(reponse->ok);
    EXPECT_EQ(reponse->texte,
              "la socket " + piege.string() + " est tenue par un autre utilisateur (uid " +
                  std::to_string(autre->uid) + ") : la commande ne lui est pas envoyée");
    ::usleep(300'000);  // what it might still receive
    EXPECT_EQ(test::lireTexte(journal), "");
}

}  // namespace
}  // namespace fieldleaf::sockets_privees
