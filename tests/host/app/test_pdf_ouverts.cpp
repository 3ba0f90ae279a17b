// The PDFs `ouvrir_pdf` writes for the viewer, on real folders: the name,
// the check of the bytes, the private folder and its rights, the clean-up of
// old files. What another local user can do to them: test_pdf_autre_compte.cpp.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "host/app/fichiers_hote.hpp"
#include "host/app/pdf_ouverts.hpp"
#include "tests/host/app/essais_pdf.hpp"

namespace fs = std::filesystem;
using namespace fieldleaf;
using namespace fieldleaf::essai_pdf;
using namespace std::chrono_literals;

// Both slash and backslash separate components, and the last one that holds a name wins, so
// "dossier/plan.pdf/" gives "plan.pdf" while "plans/.." falls back to "document.pdf". A run of
// refused characters becomes a single underscore: the six between b and c in "a:b?*<>|\"c.pdf"
// yield "a_b_c.pdf".
TEST(NomPdf, DernierComposantAuxCaracteresSursEtToujoursPdf) {
    struct Cas {
        std::string nom;
        std::string attendu;
    };
    // The length limit applies to the part before the extension: 100 letters plus ".pdf" come back
    // as 80 letters plus ".pdf", so a long name keeps its extension. Spaces at both ends are
    // trimmed, and a name made of nothing else counts as empty.
    const Cas cas[] = {
        {"RDC.pdf", "RDC.pdf"},
        {"..\\plans\\RDC.pdf", "RDC.pdf"},
        {"../../RDC2.pdf", "RDC2.pdf"},
        {"dossier/plan.pdf/", "plan.pdf"},
        {"report.PDF", "report.PDF"},  // already a PDF's name, in any case
        {"x.desktop", "x.desktop.pdf"},
        {"plan", "plan.pdf"},
        {".bashrc", ".bashrc.pdf"},
        {"a:b?*<>|\"c.pdf", "a_b_c.pdf"},
        {"ligne\nsuite\t.pdf", "ligne_suite_.pdf"},
        {"  espaces.pdf  ", "espaces.pdf"},
        {"rapport été", "rapport été.pdf"},
        {std::string(100, 'a') + ".pdf", std::string(80, 'a') + ".pdf"},
        {"", "document.pdf"},
        {"..", "document.pdf"},
        {"/", "document.pdf"},
        {"plans/..", "document.pdf"},
        {"   ", "document.pdf"},
    };
    for (const auto& c : cas) EXPECT_EQ(nomPdf(c.nom), c.attendu) << "nom: " << c.nom;
}

// The runtime folder is used only when it is set, absolute, an existing folder and closed to
// others; failing any of these, the choice falls back to the cache without an error. The two
// layouts differ: "fieldleaf" directly under the runtime folder, but "fieldleaf/pdf" under the
// cache.
TEST(DossierPdf, LeDossierDExecutionSeulementSIlEstAnousEtFerme) {
    Dossier racine;
    const fs::path cache = racine / "cache";
    const fs::path prive = racine / "execution";
    fs::create_directory(prive);
    ::chmod(prive.c_str(), 0700);
    // Mode 0755 gives others no write access, yet reading and entering are enough to rule the
    // folder out.
    const fs::path ouvert = racine / "ouvert";
    fs::create_directory(ouvert);
    ::chmod(ouvert.c_str(), 0755);
    creerFichier(racine / "fichier");
    // The expected path for this link keeps "lien" in it: the choice follows the link to judge the
    // folder but returns the path as the environment gave it.
    fs::create_directory_symlink(prive, racine / "lien");
    struct Cas {
        const char* quoi;
        std::optional<fs::path> execution;
        fs::path attendu;
    };
    const Cas cas[] = {
        {"ours and closed", prive, prive / "fieldleaf"},
        // A link named by the user's own environment is theirs to use.
        {"a link to ours", racine / "lien", racine / "lien" / "fieldleaf"},
        {"not set", std::nullopt, cache / "fieldleaf" / "pdf"},
        {"relative", fs::path("execution"), cache / "fieldleaf" / "pdf"},
        {"missing", racine / "absent", cache / "fieldleaf" / "pdf"},
        {"open to others", ouvert, cache / "fieldleaf" / "pdf"},
        {"a file", racine / "fichier", cache / "fieldleaf" / "pdf"},
    };
    for (const auto& c : cas) {
        Environnement env(c.execution, cache);
        // Asked before the write, so in the first fallback case the cache folder does not exist
        // yet and the answer cannot depend on it.
        EXPECT_EQ(dossierPdf(), c.attendu) << c.quoi;
        const fs::path ecrit = ecrirePdf("plan.pdf", kPdf);
        // The write must land in the very folder dossierPdf announced, which ties the two
        // functions to the same choice.
        EXPECT_EQ(ecrit, c.attendu / "plan.pdf") << c.quoi;
        EXPECT_EQ(contenuDe(ecrit), kPdf) << c.quoi;
    }
    // Without XDG_CACHE_HOME (or with a relative one), the home's .cache.
    const std::optional<fs::path> valeurs[] = {std::nullopt, fs::path("cache")};
    // A relative XDG_CACHE_HOME counts as unset; otherwise the PDFs would land under whatever the
    // current directory happens to be.
    for (const auto& valeur : valeurs) {
        Environnement env(std::nullopt, valeur);
        // HOME is set after env is built and points to a folder that does not exist yet, so the
        // first write has to create the whole chain from "maison" down.
        Environnement::regler("HOME", racine / "maison");
        EXPECT_EQ(dossierPdf(), racine / "maison" / ".cache" / "fieldleaf" / "pdf");
        EXPECT_EQ(ecrirePdf("", kPdf),
                  racine / "maison" / ".cache" / "fieldleaf" / "pdf" / "document.pdf");
        EXPECT_EQ(droits(racine / "maison"), 0700u) << "a fresh parent is private too";
    }
}

TEST(EcrirePdf, EcritSousSonNomRemplaceEtNeLaisseRienAilleurs) {
    Dossier racine;
    Environnement env(std::nullopt, racine / "cache");
    const fs::path dossier = racine / "cache" / "fieldleaf" / "pdf";
    // Each name also goes into the bytes written, so a file stored under another one's name would
    // show in its content.
    for (const char* nom : {"..\\plans\\RDC.pdf", "../../RDC2.pdf", "", "a/b/x.desktop"}) {
        const fs::path ecrit = ecrirePdf(nom, kPdf + nom);
        EXPECT_EQ(ecrit, dossier / nomPdf(nom)) << nom;
        EXPECT_EQ(contenuDe(ecrit), kPdf + nom) << nom;
    }
    // The same name is replaced, earlier files stay, no partial file is left.
    ecrirePdf("RDC.pdf", kPdf + "remplacé");
    EXPECT_EQ(contenuDe(dossier / "RDC.pdf"), kPdf + "remplacé");
    // Five writes leave four files, because "..\\plans\\RDC.pdf" and the later "RDC.pdf" both come
    // down to the same name. The list is in byte order, capitals before small letters.
    EXPECT_EQ(nomsDans(dossier),
              (std::vector<std::string>{"RDC.pdf", "RDC2.pdf", "document.pdf", "x.desktop.pdf"}));
    EXPECT_EQ(nomsDans(racine.chemin()), (std::vector<std::string>{"cache"}));
}

// The bytes must start with the five characters "%PDF-", in capitals and at offset zero. The cases
// miss this by one character, by case, by a leading space or altogether; the last line shows that
// those five alone are enough.
TEST(EcrirePdf, DesOctetsQuiNeSontPasUnPdfSontRefusesSansRienEcrire) {
    Dossier racine;
    Environnement env(std::nullopt, racine / "cache");
    const std::string cas[] = {"",          "%PDF",       "%pdf-1.4",
                               " %PDF-1.4", "PK\x03\x04", "[Desktop Entry]"};
    for (const auto& octets : cas) {
        const auto echec = echecDe([&] { ecrirePdf("plan.pdf", octets); });
        ASSERT_TRUE(echec) << octets;
        EXPECT_EQ(echec->code, "pasUnPdf") << octets;
        EXPECT_EQ(echec->texte, "plan.pdf : ce n'est pas un PDF");
    }
    // This has to come before the accepted write below, which does make the folder. It holds
    // because the bytes are checked before any folder is created.
    EXPECT_FALSE(fs::exists(racine / "cache")) << "nothing is made for bytes refused";
    EXPECT_EQ(contenuDe(ecrirePdf("plan.pdf", "%PDF-")), "%PDF-");
}

TEST(EcrirePdf, DossiersEn0700FichierEn0600QuelQueSoitLeMasque) {
    Dossier racine;
    Environnement env(std::nullopt, racine / "cache");
    // With a zero mask nothing trims the modes requested, so the rights checked below come from
    // the writing code alone. The mask belongs to the whole process, hence its return to the old
    // value before the checks.
    const mode_t masque = ::umask(0);
    const fs::path ecrit = ecrirePdf("plan.pdf", kPdf);
    // An own folder left open (an older version, a hand-made one) is closed.
    ::chmod(ecrit.parent_path().c_str(), 0755);
    const fs::path second = ecrirePdf("second.pdf", kPdf);
    ::umask(masque);
    EXPECT_EQ(droits(racine / "cache"), 0700u);
    EXPECT_EQ(droits(racine / "cache" / "fieldleaf"), 0700u);
    // Read after the second write, which must have brought the folder back from 0755 to 0700.
    EXPECT_EQ(droits(ecrit.parent_path()), 0700u);
    EXPECT_EQ(droits(ecrit), 0600u);
    EXPECT_EQ(droits(second), 0600u);
}

TEST(EcrirePdf, UnDossierQuiNestPasUnVraiDossierEstRefuse) {
    Dossier racine;
    const fs::path cache = racine / "cache";
    struct Cas {
        const char* quoi;
        std::function<void()> preparer;
        std::string texte;
    };
    // Target of the planted link. It must stay empty, which shows that the refusal comes before
    // anything is written through the link.
    const fs::path ailleurs = racine / "ailleurs";
    const Cas cas[] = {
        {"our folder is a link",
         [&] {
             fs::create_directories(cache);
             fs::create_directory(ailleurs);
             fs::create_directory_symlink(ailleurs, cache / "fieldleaf");
         },
         "dossier des PDF refusé : " + (cache / "fieldleaf").string() + " est un lien"},
        {"our folder is a file",
         [&] {
             // Here "fieldleaf" is a real folder and only the inner "pdf" is wrong, so the message
             // must name the inner path: each level is checked, not just the first.
             fs::create_directories(cache / "fieldleaf");
             creerFichier(cache / "fieldleaf" / "pdf");
         },
         "dossier des PDF refusé : " + (cache / "fieldleaf" / "pdf").string() +
             " n'est pas un dossier"},
        {"the base cannot be made", [&] { creerFichier(cache); },
         (cache).string() + " : Not a directory"},
        {"the base is open to all without the sticky bit",
         [&] {
             // The mode is set by a separate chmod because the umask would trim the one given at
             // creation. A shared folder with the sticky bit, 01777, is accepted as a base in the
             // other user's tests.
             fs::create_directories(cache);
             ::chmod(cache.c_str(), 0777);
         },
         "dossier des PDF refusé : " + cache.string() +
             " est modifiable par d'autres utilisateurs"},
    };
    for (const auto& c : cas) {
        std::error_code erreur;
        // Both are removed because deleting the cache removes the link but not the folder it
        // points to.
        fs::remove_all(cache, erreur);
        fs::remove_all(ailleurs, erreur);
        c.preparer();
        Environnement env(std::nullopt, cache);
        const auto echec = echecDe([&] { ecrirePdf("plan.pdf", kPdf); });
        // A fatal check, since the lines below dereference the result.
        ASSERT_TRUE(echec) << c.quoi;
        EXPECT_EQ(echec->code, "fichier") << c.quoi;
        EXPECT_EQ(echec->texte, c.texte) << c.quoi;
        EXPECT_TRUE(nomsDans(ailleurs).empty()) << c.quoi;
    }
    // Writable by our own group only, as umask 002 leaves ~/.cache where each
    // user has a group of their own: still ours.
    std::error_code erreur;
    fs::remove_all(cache, erreur);
    fs::create_directories(cache);
    // A new folder can inherit its parent's group, so the group is set explicitly to this
    // process's own; 0775 is accepted only on that ground.
    ASSERT_EQ(::chown(cache.c_str(), ::geteuid(), ::getegid()), 0);
    ::chmod(cache.c_str(), 0775);
    Environnement env(std::nullopt, cache);
    EXPECT_EQ(contenuDe(ecrirePdf("plan.pdf", kPdf)), kPdf);
}

TEST(NettoyerPdfAnciens, RetireLesPdfDePlusDUnJourEtRienDAutre) {
    Dossier racine;
    Environnement env(std::nullopt, racine / "cache");
    // The same instant serves to age the files and to call the clean-up, so the limit does not
    // shift with the time the test takes.
    const auto maintenant = std::chrono::system_clock::now();
    EXPECT_EQ(nettoyerPdfAnciens(maintenant), 0u);
    EXPECT_FALSE(fs::exists(racine / "cache")) << "cleaning makes no folder";

    const fs::path dossier = ecrirePdf("frais.pdf", kPdf).parent_path();
    const fs::path victime = racine / "victime.pdf";
    creerFichier(victime, "à garder");
    creerFichier(dossier / "ancien.pdf");
    creerFichier(dossier / "ANCIEN2.PDF");
    creerFichier(dossier / ".123-0-456.partiel");  // left by a write cut short
    creerFichier(dossier / "ancien.txt");          // not an opened PDF
    fs::create_directory(dossier / "sous.pdf");
    creerFichier(dossier / "sous.pdf" / "ancien.pdf");
    fs::create_symlink(victime, dossier / "lien.pdf");
    creerFichier(dossier / "presque.pdf");
    // Sets access and modification times without following links, so ageing "lien.pdf" changes the
    // link itself and not the file it points to.
    const auto vieillir = [&](const fs::path& chemin, std::chrono::seconds age) {
        const auto instant = std::chrono::system_clock::to_time_t(maintenant - age);
        const timespec temps[2] = {{instant, 0}, {instant, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, chemin.c_str(), temps, AT_SYMLINK_NOFOLLOW), 0) << chemin;
    };
    // Ageing comes after all the files are made, because adding an entry to "sous.pdf" would
    // refresh that folder's modification time.
    for (const char* nom : {"ancien.pdf", "ANCIEN2.PDF", ".123-0-456.partiel", "ancien.txt",
                            "sous.pdf", "sous.pdf/ancien.pdf", "lien.pdf"})
        vieillir(dossier / nom, 48h);
    // The target is old and named like a PDF too, so its age cannot be what spares it.
    vieillir(victime, 48h);
    vieillir(dossier / "presque.pdf", 23h);

    // The three are "ancien.pdf", "ANCIEN2.PDF" and the partial file. Of the rest, "presque.pdf"
    // at 23 hours and "frais.pdf" are too recent, "ancien.txt" has the wrong extension, and the
    // link and the folder are not regular files.
    EXPECT_EQ(nettoyerPdfAnciens(maintenant), 3u);
    EXPECT_EQ(nomsDans(dossier), (std::vector<std::string>{"ancien.txt", "frais.pdf", "lien.pdf",
                                                           "presque.pdf", "sous.pdf"}));
    // The old PDF inside shows that the clean-up does not go down into subfolders.
    EXPECT_EQ(nomsDans(dossier / "sous.pdf"), (std::vector<std::string>{"ancien.pdf"}));
    EXPECT_EQ(contenuDe(victime), "à garder");
}
