// The file work of the host commands, on real temporary folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "core/base/fichiers.hpp"
#include "host/app/fichiers_hote.hpp"
#include "host/app/recus.hpp"
#include "tests/support/dossier_temporaire.hpp"

namespace fs = std::filesystem;
using namespace fieldleaf;

namespace {

using test::DossierTemporaire;

Octets octets(std::string_view texte) {
    return Octets(texte.begin(), texte.end());
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string contenu(const fs::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement, so the text is written out and
// the file closed before the caller goes on.
void creer(const fs::path& chemin, std::string_view texte = "x") {
    std::ofstream(chemin, std::ios::binary) << texte;
}

// Turns the outcome into a string that can be compared: the text of the Erreur, or a fixed phrase
// when nothing was thrown. Other exception types pass through and fail the test.
std::string messageDe(const std::function<void()>& action) {
    try {
        action();
    } catch (const Erreur& e) {
        return e.what();
    }
    return "(aucune erreur)";
}

}  // namespace

TEST(PartieNomFichier, PrendLeDernierComposantQuelsQueSoientLesSeparateurs) {
    struct Cas {
        std::string nom;
        std::optional<std::string> attendu;
    };
    // Both separators count on every platform, and trailing ones are ignored. A final "." is
    // skipped, so "a/./" gives "a", but a final ".." gives no name at all: "plans/.." must not
    // fall back to "plans".
    const Cas cas[] = {
        {"RDC.pdf", "RDC.pdf"},
        {"..\\plans\\RDC.pdf", "RDC.pdf"},
        {"../plans/RDC.pdf", "RDC.pdf"},
        {"C:\\Users\\moi\\plan.pdf", "plan.pdf"},
        {"/etc/passwd", "passwd"},
        {"dossier/plan.pdf/", "plan.pdf"},
        {"dossier\\plan.pdf\\\\", "plan.pdf"},
        {"a/./", "a"},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"\\", std::nullopt},
        {"..", std::nullopt},
        {"plans/..", std::nullopt},
        {"..\\", std::nullopt},
        {".", std::nullopt},
        {"rapport été.pdf", "rapport été.pdf"},
    };
    for (const auto& c : cas) EXPECT_EQ(partieNomFichier(c.nom), c.attendu) << "nom: " << c.nom;
}

TEST(EcrireFichier, CreeRemplaceEtRendLeTexteDuSysteme) {
    DossierTemporaire dossier;
    fs::path cible = dossier.chemin() / "note.brivane";
    ecrireFichier(cible, octets("premier contenu, plus long"));
    // Shorter than the first text, 6 bytes against 26, so a write that failed to truncate would
    // leave the old tail behind.
    ecrireFichier(cible, octets("second"));
    EXPECT_EQ(contenu(cible), "second");

    ecrireFichier(cible, "");
    EXPECT_EQ(fs::file_size(cible), 0u);

    // The missing parent folder is not created; the system's own error text reaches the caller.
    EXPECT_EQ(messageDe([&] { ecrireFichier(dossier.chemin() / "absent" / "x", octets("x")); }),
              "No such file or directory");
    EXPECT_EQ(messageDe([&] { ecrireFichier(dossier.chemin(), octets("x")); }), "Is a directory");
}

TEST(ProchainFichierRecu, SauteLesFichiersIlliblesEtVideLaFile) {
    DossierTemporaire dossier;
    creer(dossier.chemin() / "a.brivane", "A");
    creer(dossier.chemin() / "b.brivane", "B");
    Recus recus;
    // Two of the four entries cannot be read as files: one path was never created and the other is
    // the folder itself. The second call below has to step over both to reach b.brivane.
    recus.ajouter({dossier.chemin() / "a.brivane", dossier.chemin() / "efface.brivane",
                   dossier.chemin(), dossier.chemin() / "b.brivane"});

    // Paths only: the importer reads the file, off the window's thread.
    EXPECT_EQ(prochainFichierRecu(recus), dossier.chemin() / "a.brivane");
    EXPECT_EQ(prochainFichierRecu(recus), dossier.chemin() / "b.brivane");
    EXPECT_FALSE(prochainFichierRecu(recus));
    EXPECT_EQ(recus.taille(), 0u);
}

TEST(ProchainFichierRecu, SeulFichierEffaceDonneRienEtFileVide) {
    DossierTemporaire dossier;
    creer(dossier.chemin() / "seul.brivane");
    Recus recus;
    recus.ajouter({dossier.chemin() / "seul.brivane"});
    // Deleted after it was queued, so the check has to happen when a path is taken out, not only
    // when it is added.
    fs::remove(dossier.chemin() / "seul.brivane");
    EXPECT_FALSE(prochainFichierRecu(recus));
    // The unusable path is consumed as well, and a later call will not meet it again.
    EXPECT_EQ(recus.taille(), 0u);
}
