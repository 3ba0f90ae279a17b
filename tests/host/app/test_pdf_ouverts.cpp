// The PDFs `ouvrir_pdf` writes for the viewer, on real folders: the name,
// the check of the bytes, the private folder and its rights, the clean-up of
// old files, and what another local user can do to them (nothing).

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>

#include "host/app/fichiers_hote.hpp"
#include "host/app/pdf_ouverts.hpp"
#include "tests/support/autre_compte.hpp"

namespace fs = std::filesystem;
using namespace fieldleaf;
using namespace std::chrono_literals;

namespace {

const std::string kPdf = "%PDF-1.4\n%%EOF\n";

std::string contenuDe(const fs::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

void creerFichier(const fs::path& chemin, std::string_view texte = "x") {
    std::ofstream(chemin, std::ios::binary) << texte;
}

std::vector<std::string> nomsDans(const fs::path& dossier) {
    std::vector<std::string> resultat;
    std::error_code erreur;
    for (const auto& entree : fs::directory_iterator(dossier, erreur))
        resultat.push_back(entree.path().filename().string());
    std::sort(resultat.begin(), resultat.end());
    return resultat;
}

mode_t droits(const fs::path& chemin) {
    struct stat etat {};
    if (::lstat(chemin.c_str(), &etat) != 0) return 07777;
    return etat.st_mode & 07777;
}

// The error of `action`: its code and its text; empty when it went through.
struct Echec {
    std::string code;
    std::string texte;
};
std::optional<Echec> echecDe(const std::function<void()>& action) {
    try {
        action();
    } catch (const Erreur& e) {
        return Echec{e.code(), e.what()};
    }
    return std::nullopt;
}

// A folder for one test, removed with it; `mode` 01777 makes it the kind of
// shared folder every local user may write into (as /tmp).
class Dossier {
  public:
    explicit Dossier(mode_t mode = 0700) {
        std::random_device alea;
        chemin_ = fs::temp_directory_path() / ("fieldleaf-test-pdf-" + std::to_string(alea()));
        fs::create_directory(chemin_);
        ::chmod(chemin_.c_str(), mode);
    }
    ~Dossier() {
        std::error_code erreur;
        fs::remove_all(chemin_, erreur);
    }
    const fs::path& chemin() const { return chemin_; }
    fs::path operator/(const fs::path& suite) const { return chemin_ / suite; }

  private:
    fs::path chemin_;
};

// Sets the environment the folder is chosen by, and puts it back after.
class Environnement {
  public:
    Environnement(std::optional<fs::path> execution, std::optional<fs::path> cache) {
        for (const char* nom : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}) {
            const char* valeur = std::getenv(nom);
            avant_[nom] = valeur ? std::optional<std::string>(valeur) : std::nullopt;
        }
        regler("XDG_RUNTIME_DIR", execution);
        regler("XDG_CACHE_HOME", cache);
    }
    ~Environnement() {
        for (const auto& [nom, valeur] : avant_) regler(nom.c_str(), valeur);
    }
    static void regler(const char* nom, const std::optional<fs::path>& valeur) {
        if (valeur)
            ::setenv(nom, valeur->c_str(), 1);
        else
            ::unsetenv(nom);
    }

  private:
    std::map<std::string, std::optional<std::string>> avant_;
};

// In a child as the other user: 0 when a step went through, else its errno.
int resultat(bool reussi) {
    return reussi ? 0 : (errno != 0 ? errno : 255);
}

}  // namespace

TEST(NomPdf, DernierComposantAuxCaracteresSursEtToujoursPdf) {
    struct Cas {
        std::string nom;
        std::string attendu;
    };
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

TEST(DossierPdf, LeDossierDExecutionSeulementSIlEstAnousEtFerme) {
    Dossier racine;
    const fs::path cache = racine / "cache";
    const fs::path prive = racine / "execution";
    fs::create_directory(prive);
    ::chmod(prive.c_str(), 0700);
    const fs::path ouvert = racine / "ouvert";
    fs::create_directory(ouvert);
    ::chmod(ouvert.c_str(), 0755);
    creerFichier(racine / "fichier");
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
        EXPECT_EQ(dossierPdf(), c.attendu) << c.quoi;
        const fs::path ecrit = ecrirePdf("plan.pdf", kPdf);
        EXPECT_EQ(ecrit, c.attendu / "plan.pdf") << c.quoi;
        EXPECT_EQ(contenuDe(ecrit), kPdf) << c.quoi;
    }
    // Without XDG_CACHE_HOME (or with a relative one), the home's .cache.
    const std::optional<fs::path> valeurs[] = {std::nullopt, fs::path("cache")};
    for (const auto& valeur : valeurs) {
        Environnement env(std::nullopt, valeur);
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
    for (const char* nom : {"..\\plans\\RDC.pdf", "../../RDC2.pdf", "", "a/b/x.desktop"}) {
        const fs::path ecrit = ecrirePdf(nom, kPdf + nom);
        EXPECT_EQ(ecrit, dossier / nomPdf(nom)) << nom;
        EXPECT_EQ(contenuDe(ecrit), kPdf + nom) << nom;
    }
    // The same name is replaced, earlier files stay, no partial file is left.
    ecrirePdf("RDC.pdf", kPdf + "remplacé");
    EXPECT_EQ(contenuDe(dossier / "RDC.pdf"), kPdf + "remplacé");
    EXPECT_EQ(nomsDans(dossier),
              (std::vector<std::string>{"RDC.pdf", "RDC2.pdf", "document.pdf", "x.desktop.pdf"}));
    EXPECT_EQ(nomsDans(racine.chemin()), (std::vector<std::string>{"cache"}));
}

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
    EXPECT_FALSE(fs::exists(racine / "cache")) << "nothing is made for bytes refused";
    EXPECT_EQ(contenuDe(ecrirePdf("plan.pdf", "%PDF-")), "%PDF-");
}

TEST(EcrirePdf, DossiersEn0700FichierEn0600QuelQueSoitLeMasque) {
    Dossier racine;
    Environnement env(std::nullopt, racine / "cache");
    const mode_t masque = ::umask(0);
    const fs::path ecrit = ecrirePdf("plan.pdf", kPdf);
    // An own folder left open (an older version, a hand-made one) is closed.
    ::chmod(ecrit.parent_path().c_str(), 0755);
    const fs::path second = ecrirePdf("second.pdf", kPdf);
    ::umask(masque);
    EXPECT_EQ(droits(racine / "cache"), 0700u);
    EXPECT_EQ(droits(racine / "cache" / "fieldleaf"), 0700u);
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
             fs::create_directories(cache / "fieldleaf");
             creerFichier(cache / "fieldleaf" / "pdf");
         },
         "dossier des PDF refusé : " + (cache / "fieldleaf" / "pdf").string() +
             " n'est pas un dossier"},
        {"the base cannot be made", [&] { creerFichier(cache); },
         (cache).string() + " : Not a directory"},
        {"the base is open to all without the sticky bit",
         [&] {
             fs::create_directories(cache);
             ::chmod(cache.c_str(), 0777);
         },
         "dossier des PDF refusé : " + cache.string() +
             " est modifiable par d'autres utilisateurs"},
    };
    for (const auto& c : cas) {
        std::error_code erreur;
        fs::remove_all(cache, erreur);
        fs::remove_all(ailleurs, erreur);
        c.preparer();
        Environnement env(std::nullopt, cache);
        const auto echec = echecDe([&] { ecrirePdf("plan.pdf", kPdf); });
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
    ASSERT_EQ(::chown(cache.c_str(), ::geteuid(), ::getegid()), 0);
    ::chmod(cache.c_str(), 0775);
    Environnement env(std::nullopt, cache);
    EXPECT_EQ(contenuDe(ecrirePdf("plan.pdf", kPdf)), kPdf);
}

TEST(NettoyerPdfAnciens, RetireLesPdfDePlusDUnJourEtRienDAutre) {
    Dossier racine;
    Environnement env(std::nullopt, racine / "cache");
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
    const auto vieillir = [&](const fs::path& chemin, std::chrono::seconds age) {
        const auto instant = std::chrono::system_clock::to_time_t(maintenant - age);
        const timespec temps[2] = {{instant, 0}, {instant, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, chemin.c_str(), temps, AT_SYMLINK_NOFOLLOW), 0) << chemin;
    };
    for (const char* nom : {"ancien.pdf", "ANCIEN2.PDF", ".123-0-456.partiel", "ancien.txt",
                            "sous.pdf", "sous.pdf/ancien.pdf", "lien.pdf"})
        vieillir(dossier / nom, 48h);
    vieillir(victime, 48h);
    vieillir(dossier / "presque.pdf", 23h);

    EXPECT_EQ(nettoyerPdfAnciens(maintenant), 3u);
    EXPECT_EQ(nomsDans(dossier), (std::vector<std::string>{"ancien.txt", "frais.pdf", "lien.pdf",
                                                           "presque.pdf", "sous.pdf"}));
    EXPECT_EQ(nomsDans(dossier / "sous.pdf"), (std::vector<std::string>{"ancien.pdf"}));
    EXPECT_EQ(contenuDe(victime), "à garder");
}

// Another user of the PC, who may write into a shared 1777 folder like /tmp
// (where the opened PDFs once went, as <tmp>/fieldleaf). Each case is one
// attack; each checks that it fails and that opening still works.
TEST(PdfOuvertsAutreCompte, CeQuUnAutreUtilisateurPlanteNeSertJamais) {
    const auto autre = test::autreCompte();
    if (!autre) GTEST_SKIP() << test::kSansAutreCompte;
    const auto sien = [&](const fs::path& chemin) {
        struct stat etat {};
        return ::lstat(chemin.c_str(), &etat) == 0 && etat.st_uid == autre->uid;
    };
    const auto commeLui = [&](const std::function<int()>& f) {
        return test::commeAutre(*autre, [&] {
            errno = 0;
            return f();
        });
    };
    const auto refuse = [](const Echec& echec, const fs::path& chemin, std::string_view raison) {
        EXPECT_EQ(echec.code, "fichier");
        EXPECT_EQ(echec.texte,
                  "dossier des PDF refusé : " + chemin.string() + " " + std::string(raison));
    };

    struct Cas {
        const char* attaque;
        // XDG_RUNTIME_DIR and XDG_CACHE_HOME, from the shared folder (1777)
        // and a private one of ours (0700).
        std::function<std::pair<std::optional<fs::path>, fs::path>(const Dossier& partage,
                                                                   const Dossier& prive)>
            environnement;
        // As us, before the attack: an earlier opening, say; none when empty.
        std::function<void(const fs::path& cache)> avant;
        // As the other user: 0 when the attack is in place as the case says.
        std::function<int(const Dossier& partage, const Dossier& prive)> planter;
        // With the attack in place: what our opening gives.
        std::function<void(const Dossier& partage, const Dossier& prive)> verifier;
    };
    const auto cacheDans = [](const Dossier& partage, const Dossier&) {
        return std::pair{std::optional<fs::path>(), partage.chemin()};
    };
    const auto mkdirOuvert = [](const fs::path& chemin) {
        return ::mkdir(chemin.c_str(), 0777) == 0 && ::chmod(chemin.c_str(), 0777) == 0;
    };
    const Cas cas[] = {
        {"squats the runtime folder's place in a shared XDG_RUNTIME_DIR",
         [](const Dossier& partage, const Dossier& prive) {
             return std::pair{std::optional(partage.chemin()), prive / "cache"};
         },
         {},
         [&](const Dossier& partage, const Dossier&) {
             return resultat(mkdirOuvert(partage / "fieldleaf"));
         },
         [&](const Dossier& partage, const Dossier& prive) {
             EXPECT_EQ(ecrirePdf("plan.pdf", kPdf),
                       prive / "cache" / "fieldleaf" / "pdf" / "plan.pdf");
             EXPECT_TRUE(nomsDans(partage / "fieldleaf").empty());
         }},
        {"makes an XDG_RUNTIME_DIR of theirs, closed as ours would be",
         [](const Dossier& partage, const Dossier& prive) {
             return std::pair{std::optional(partage / "execution"), prive / "cache"};
         },
         {},
         [](const Dossier& partage, const Dossier&) {
             return resultat(::mkdir((partage / "execution").c_str(), 0700) == 0);
         },
         [&](const Dossier& partage, const Dossier& prive) {
             EXPECT_EQ(ecrirePdf("plan.pdf", kPdf),
                       prive / "cache" / "fieldleaf" / "pdf" / "plan.pdf");
             EXPECT_TRUE(sien(partage / "execution"));
             EXPECT_TRUE(nomsDans(partage / "execution").empty());
         }},
        {"squats our folder's place in a shared cache folder",
         cacheDans,
         {},
         [&](const Dossier& partage, const Dossier&) {
             return resultat(mkdirOuvert(partage / "fieldleaf"));
         },
         [&](const Dossier& partage, const Dossier& prive) {
             const auto echec = echecDe([&] { ecrirePdf("plan.pdf", kPdf); });
             ASSERT_TRUE(echec);
             refuse(*echec, partage / "fieldleaf", "appartient à un autre utilisateur");
             EXPECT_TRUE(nomsDans(partage / "fieldleaf").empty());
             // Opening works where the folder is ours to make.
             Environnement::regler("XDG_RUNTIME_DIR", prive.chemin());
             EXPECT_EQ(ecrirePdf("plan.pdf", kPdf), prive / "fieldleaf" / "plan.pdf");
         }},
        {"squats the inner folder's place while ours is open to all", cacheDans,
         [](const fs::path& cache) {
             // Ours was left 0777 (by hand, say): they move the inner one away.
             ecrirePdf("premier.pdf", kPdf);
             ::chmod((cache / "fieldleaf").c_str(), 0777);
         },
         [&](const Dossier& partage, const Dossier&) {
             const fs::path interieur = partage / "fieldleaf" / "pdf";
             return resultat(
                 ::rename(interieur.c_str(), (partage / "fieldleaf" / "ancien").c_str()) == 0 &&
                 mkdirOuvert(interieur));
         },
         [&](const Dossier& partage, const Dossier&) {
             const auto echec = echecDe([&] { ecrirePdf("plan.pdf", kPdf); });
             ASSERT_TRUE(echec);
             refuse(*echec, partage / "fieldleaf" / "pdf", "appartient à un autre utilisateur");
             EXPECT_TRUE(nomsDans(partage / "fieldleaf" / "pdf").empty());
             // Ours is closed again on the way, so once theirs is gone it works.
             EXPECT_EQ(droits(partage / "fieldleaf"), 0700u);
             fs::remove_all(partage / "fieldleaf" / "pdf");
             EXPECT_EQ(contenuDe(ecrirePdf("plan.pdf", kPdf)), kPdf);
         }},
        {"links our folder's place in a shared cache folder to a folder of theirs",
         cacheDans,
         {},
         [&](const Dossier& partage, const Dossier&) {
             return resultat(
                 mkdirOuvert(partage / "siens") &&
                 ::symlink((partage / "siens").c_str(), (partage / "fieldleaf").c_str()) == 0);
         },
         [&](const Dossier& partage, const Dossier& prive) {
             const auto echec = echecDe([&] { ecrirePdf("plan.pdf", kPdf); });
             ASSERT_TRUE(echec);
             refuse(*echec, partage / "fieldleaf", "est un lien");
             EXPECT_TRUE(nomsDans(partage / "siens").empty());
             Environnement::regler("XDG_RUNTIME_DIR", prive.chemin());
             EXPECT_EQ(ecrirePdf("plan.pdf", kPdf), prive / "fieldleaf" / "plan.pdf");
         }},
        {"links the card's name to a file of ours, in the old place and in ours",
         [](const Dossier& partage, const Dossier&) {
             fs::create_directory(partage / "cache");
             ::chmod((partage / "cache").c_str(), 0755);
             return std::pair{std::optional<fs::path>(), partage / "cache"};
         },
         [](const fs::path&) { ecrirePdf("premier.pdf", kPdf); },
         [&](const Dossier& partage, const Dossier& prive) {
             const fs::path victime = prive / "victime";
             // The old place, <tmp>/fieldleaf, is theirs to fill…
             if (!mkdirOuvert(partage / "fieldleaf") ||
                 ::symlink(victime.c_str(), (partage / "fieldleaf" / "plan.pdf").c_str()) != 0)
                 return resultat(false);
             // …ours is not: the link cannot be planted there.
             const fs::path cible = partage / "cache" / "fieldleaf" / "pdf" / "plan.pdf";
             if (::symlink(victime.c_str(), cible.c_str()) == 0) return 1;
             return errno == EACCES ? 0 : errno;
         },
         [&](const Dossier& partage, const Dossier& prive) {
             const fs::path ecrit = ecrirePdf("plan.pdf", kPdf);
             EXPECT_EQ(ecrit, partage / "cache" / "fieldleaf" / "pdf" / "plan.pdf");
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ecrit)));
             EXPECT_EQ(droits(ecrit), 0600u);
             EXPECT_EQ(contenuDe(ecrit), kPdf);
             // Even a link that were there is replaced, not written through.
             fs::remove(ecrit);
             fs::create_symlink(prive / "victime", ecrit);
             ecrirePdf("plan.pdf", kPdf);
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ecrit)));
             EXPECT_EQ(contenuDe(ecrit), kPdf);
         }},
        {"reads the opened PDF or lists its folder",
         cacheDans,
         {},
         [](const Dossier&, const Dossier&) { return 0; },
         [&](const Dossier&, const Dossier&) {
             const fs::path ecrit = ecrirePdf("plan.pdf", kPdf);
             const fs::path dossier = ecrit.parent_path();
             const auto lire = [&] { return resultat(::open(ecrit.c_str(), O_RDONLY) >= 0); };
             const auto lister = [&] { return resultat(::opendir(dossier.c_str()) != nullptr); };
             EXPECT_EQ(commeLui(lire), EACCES);
             EXPECT_EQ(commeLui(lister), EACCES);
             // Our folders opened up by mistake: the file alone still keeps
             // them out, and the next opening closes the folder again.
             ::chmod(dossier.parent_path().c_str(), 0755);
             ::chmod(dossier.c_str(), 0755);
             EXPECT_EQ(commeLui(lister), 0);
             EXPECT_EQ(commeLui(lire), EACCES);
             EXPECT_EQ(contenuDe(ecrirePdf("plan.pdf", kPdf)), kPdf);
             EXPECT_EQ(droits(dossier), 0700u);
             EXPECT_EQ(commeLui(lire), EACCES);
         }},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.attaque);
        Dossier partage(01777);
        Dossier prive(0700);
        creerFichier(prive / "victime", "à garder");
        const auto [execution, cache] = c.environnement(partage, prive);
        Environnement env(execution, cache);
        if (c.avant) c.avant(cache);
        ASSERT_EQ(commeLui([&] { return c.planter(partage, prive); }), 0) << "the attack's set-up";
        c.verifier(partage, prive);
        EXPECT_EQ(contenuDe(prive / "victime"), "à garder");
    }
}
