// What another local user can do to the PDFs `ouvrir_pdf` writes: nothing.
// Needs that user (tests/support/autre_compte.hpp): run as root.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "host/app/pdf_ouverts.hpp"
#include "tests/host/app/essais_pdf.hpp"
#include "tests/support/autre_compte.hpp"

namespace fs = std::filesystem;
using namespace fieldleaf;
using namespace fieldleaf::essai_pdf;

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
