// The instance every start-up makes, on real folders, a real store and a real
// Unix socket: the data folder, its lock, and the command socket through
// the lanes.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>

#include "core/model/identifiants.hpp"
#include "host/instance/client_commandes.hpp"
#include "host/instance/dossier_donnees.hpp"
#include "host/instance/dossier_sockets.hpp"
#include "host/instance/instance.hpp"
#include "tests/host/instance/options_essai.hpp"
#include "tests/support/dossier_temporaire.hpp"

namespace fieldleaf {
namespace {

namespace fs = std::filesystem;

using DossierTemp = test::DossierTemporaire;

// Follows links, and keeps the nine permission bits only. A path that can't be read gives 0, which
// equals none of the modes expected below, so a missing file fails its check.
unsigned mode(const fs::path& chemin) {
    struct stat s {};
    return ::stat(chemin.c_str(), &s) == 0 ? s.st_mode & 0777 : 0;
}

// Two workers instead of the helper's default of one, for each instance started through here.
OptionsInstance options(const fs::path& donnees, Proprietaire p = Proprietaire::relais) {
    return test::optionsEssai(donnees, p, 2);
}

// Catches ErreurDemarrage alone: an exception of another type leaves the helper and fails the
// test. An empty result means that nothing was thrown, so comparing it with a refusal text also
// catches a start that wrongly succeeded.
std::string messageDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErreurDemarrage& e) {
        return e.what();
    }
    return "";
}

// One raw line to the socket, the answer line back.
std::string envoyerBrut(const fs::path& chemin, const std::string& ligne) {
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::strcpy(adresse.sun_path, chemin.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The text returned here matches no expected answer line, so a socket nobody listens on shows
    // up as a failed comparison.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) {
        ::close(fd);
        return "pas de connexion";
    }
    (void)!::write(fd, ligne.data(), ligne.size());
    // Reads until the other end closes, as an answer may arrive in several pieces. The instance
    // must therefore close the connection once it has answered, or this loop would keep waiting.
    std::string reponse;
    char morceau[512];
    ssize_t lu = 0;
    while ((lu = ::read(fd, morceau, sizeof morceau)) > 0) reponse.append(morceau, size_t(lu));
    ::close(fd);
    return reponse;
}

TEST(DossierDonnees, CreePriveEtCanonique) {
    DossierTemp temp;
    // Neither a nor b exists yet: the "a/.." part has to disappear from the result, and the
    // missing parents have to be made. The expected path starts from the canonical temporary
    // folder, in case that one is itself reached through a link.
    const fs::path donnees = preparerDossierDonnees(temp.chemin() / "a/../b/donnees");
    EXPECT_EQ(donnees, fs::canonical(temp.chemin()) / "b/donnees");
    EXPECT_EQ(mode(donnees), 0700u);
    EXPECT_EQ(preparerDossierDonnees(donnees), donnees);  // there already: kept as it is

    std::ofstream(temp.chemin() / "fichier") << "x";
    // FAIL() leaves the test when nothing is thrown, so the checks after this block run only once
    // the refusal was caught.
    try {
        preparerDossierDonnees(temp.chemin() / "fichier");
        FAIL() << "a file taken for a folder";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "dossier de données impossible à créer : " +
                                             (temp.chemin() / "fichier").string());
    }
    // The sockets' names: one per folder.
    EXPECT_NE(nomInstance("/d/a"), nomInstance("/d/b"));
    // 10 characters of prefix and 24 more make 34. Length matters for a name that ends up in a
    // socket address, whose path field is short (108 bytes on Linux).
    EXPECT_EQ(nomInstance("/d/a").size(), std::string("fieldleaf-").size() + 24);
    EXPECT_EQ(cheminSocketCommandes("/d/a").filename().string(),
              nomInstance("/d/a") + "-commandes");
}

// The former hub's default folder is pointed out only while it holds a
// store of its own that is not the data folder.
TEST(DossierDonnees, AncienDossierDuRelaisSignaleSeulementAvecUnMagasin) {
    DossierTemp maison;
    // The value is copied because setenv may invalidate the pointer getenv gave. Afterwards the
    // pointer serves only to tell an unset HOME from an empty one.
    const char* avant = std::getenv("HOME");
    const std::string sauve = avant ? avant : "";
    ::setenv("HOME", maison.chemin().c_str(), 1);
    const fs::path ancien = maison.chemin() / ".local/share/fieldleaf";
    const fs::path donnees = maison.chemin() / ".local/share/fr.fieldleaf.pc";
    fs::create_directories(ancien);
    fs::create_directories(donnees);
    EXPECT_EQ(ancienDossierRelais(donnees), std::nullopt) << "an empty folder";
    // The link's target is never created, so this entry is a dangling link under the store's name.
    fs::create_symlink(donnees / "ailleurs", ancien / "notes-store.sqlite3");
    EXPECT_EQ(ancienDossierRelais(donnees), std::nullopt) << "a link is not a store";
    // The link has to go first: opening the stream through it would create its target in the data
    // folder instead of a regular file here.
    fs::remove(ancien / "notes-store.sqlite3");
    std::ofstream(ancien / "notes-store.sqlite3") << "x";
    EXPECT_EQ(ancienDossierRelais(donnees), ancien);
    EXPECT_EQ(ancienDossierRelais(ancien), std::nullopt) << "it is the data folder itself";
    const std::string avis = avisAncienDossierRelais(ancien);
    EXPECT_NE(avis.find("fieldleaf --data " + ancien.string() + " backup "), std::string::npos);
    EXPECT_NE(avis.find("fieldleaf restore "), std::string::npos);
    // The checks above are EXPECT, not ASSERT, so a failed one still gets here and HOME is put
    // back for the tests that follow.
    if (avant)
        ::setenv("HOME", sauve.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST(Instance, UnSeulProprietaireParDossierEtLeRefusDitLequel) {
    DossierTemp temp;
    const fs::path donnees = preparerDossierDonnees(temp.chemin() / "d");
    const std::string debut =
        "le dossier de données " + donnees.string() + " est déjà utilisé par ";
    {
        // Holder and challenger live in the same process, hence getpid() in the expected text. A
        // lock owned by the process, such as a classic fcntl record lock, would not by itself stop
        // the second one.
        Instance relais(options(donnees, Proprietaire::relais));
        EXPECT_EQ(mode(donnees / "fieldleaf.lock"), 0600u);
        EXPECT_EQ(messageDe([&] { Instance second(options(donnees)); }),
                  debut + "Fieldleaf (processus " + std::to_string(::getpid()) + ")");
    }
    {
        // The challenger asks as relais while the holder is fenetre: the message has to describe
        // the holder, not the one refused.
        Instance fenetre(options(donnees, Proprietaire::fenetre));
        EXPECT_EQ(messageDe([&] { Instance second(options(donnees)); }),
                  debut + "une fenêtre Fieldleaf");
    }
    // Released with its holder.
    EXPECT_NO_THROW(Instance(options(donnees)));
}

TEST(Instance, LaSocketDeCommandesPasseParLesVoies) {
    ::unsetenv("FIELDLEAF_SANS_EXEMPLE");  // the tutorial is the note printed below
    DossierTemp temp, travail;
    const fs::path donnees = preparerDossierDonnees(temp.chemin() / "d");
    const fs::path socket = cheminSocketCommandes(donnees);
    // Declared before the instance because the print handler keeps a reference to it. It can be
    // set once only: a second print would throw.
    std::promise<std::pair<std::string, fs::path>> imprime;
    {
        Instance instance(options(donnees));
        // The handler reports through fin: an empty text stands for success, anything else for the
        // failure's message. An empty layout would thus make the pdf answer below fail.
        instance.ecouterCommandes([&](std::string html, std::string langue, fs::path sortie,
                                      std::function<void(std::string)> fin) {
            imprime.set_value({langue, sortie});
            fin(html.empty() ? "pas de mise en page" : "");
        });
        EXPECT_EQ(mode(socket), 0600u);

        // The file name is relative and must land in the folder sent with the command, which is
        // neither the data folder nor necessarily the process's own.
        auto backup = transmettreCommande(socket, {"backup", {"s.fieldleaf"}}, travail.chemin());
        ASSERT_TRUE(backup);
        EXPECT_TRUE(backup->ok) << backup->texte;
        EXPECT_TRUE(fs::exists(travail.chemin() / "s.fieldleaf"));
        auto restore = transmettreCommande(socket, {"restore", {"s.fieldleaf"}}, travail.chemin());
        ASSERT_TRUE(restore);
        EXPECT_EQ(restore->texte, "0");  // the tutorial is there already

        // Failures keep the command line's texts, in the language of the
        // side that typed the command (no setting stored: its system's).
        ::setenv("LANGUAGE", "fr", 1);
        auto absente = transmettreCommande(socket, {"export-note", {"inconnue", "n.brivane"}},
                                           travail.chemin());
        ASSERT_TRUE(absente);
        EXPECT_FALSE(absente->ok);
        EXPECT_EQ(absente->texte, "note introuvable : inconnue");
        EXPECT_EQ(envoyerBrut(socket, "pas du json\n"),
                  reponseEnLigne({false, "demande illisible"}));
        // The request carries its own languages, and these win over the LANGUAGE set to fr above:
        // the answer is Spanish. The final "\n" sits in an ordinary literal, since a raw one would
        // send a backslash and an n instead of the line's end.
        EXPECT_EQ(envoyerBrut(socket, R"({"commande":"export-note","arguments":["inconnue",)"
                                      R"("n.brivane"],"dossier":"/","langues":["es_ES.UTF-8"]})"
                                      "\n"),
                  reponseEnLigne({false, "nota no encontrada: inconnue"}));

        // export-pdf goes to the handler the window gives, with the layout.
        auto pdf = transmettreCommande(
            socket, {"export-pdf", {"e9e7e000-0000-4000-8000-000000000001", "n.pdf"}},
            travail.chemin());
        ASSERT_TRUE(pdf);
        // The handler fills the promise before it calls fin, so a print reported as done has its
        // values ready here.
        auto [langue, sortie] = imprime.get_future().get();
        EXPECT_EQ(sortie, travail.chemin() / "n.pdf");
        EXPECT_EQ(langue, "fr");
        EXPECT_TRUE(pdf->ok) << pdf->texte;
    }
    // Gone with the instance: a launch then runs the command itself.
    EXPECT_FALSE(fs::exists(socket));
    // An empty result means that no instance took the command, unlike an answer whose ok is false.
    EXPECT_FALSE(transmettreCommande(socket, {"backup", {"t.fieldleaf"}}, travail.chemin()));
}

TEST(Instance, SansImprimanteExportPdfEstRefuse) {
    DossierTemp temp, travail;
    const fs::path donnees = preparerDossierDonnees(temp.chemin() / "d");
    Instance instance(options(donnees));
    // Listens without a print handler, the case under test.
    instance.ecouterCommandes();
    // Note "x" doesn't exist, yet the expected refusal is the one that mentions --headless: the
    // lack of a printer has to be reported rather than the unknown note.
    auto pdf = transmettreCommande(cheminSocketCommandes(donnees), {"export-pdf", {"x", "n.pdf"}},
                                   travail.chemin());
    ASSERT_TRUE(pdf);
    EXPECT_FALSE(pdf->ok);
    EXPECT_NE(pdf->texte.find("--headless"), std::string::npos) << pdf->texte;
    EXPECT_FALSE(fs::exists(travail.chemin() / "n.pdf"));
}

}  // namespace
}  // namespace fieldleaf
