// The data folder is this user's only: made 0700 with 0600 files, an older
// version's 0755 folder and 0644 files narrowed at start without following a
// link, a folder that is a link or another account's refused; and the PC's
// other account (tests/support/autre_compte.hpp) reads none of it, nor the
// backups, while the instance still serves the user.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <future>

#include "core/model/identifiants.hpp"
#include "host/instance/dossier_donnees.hpp"
#include "host/instance/instance.hpp"
#include "tests/host/instance/options_essai.hpp"
#include "tests/support/autre_compte.hpp"
#include "tests/support/dossier_temporaire.hpp"

// A namespace of its own: the unity build joins this file to test_instance.cpp.
namespace fieldleaf::dossier_prive {
namespace {

namespace fs = std::filesystem;

// Made 0755, as a shared folder would be.
struct DossierTemp : test::DossierTemporaire {
    DossierTemp() { ::chmod(chemin().c_str(), 0755); }
};

unsigned mode(const fs::path& chemin) {
    struct stat s {};
    return ::lstat(chemin.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

void ecrire(const fs::path& chemin, const std::string& texte, unsigned m) {
    fs::create_directories(chemin.parent_path());
    std::ofstream(chemin) << texte;
    ::chmod(chemin.c_str(), m);
}

OptionsInstance options(const fs::path& donnees) {
    return test::optionsEssai(donnees);
}

ReponseLigne commande(Instance& instance, CommandeLigne c, const fs::path& travail) {
    std::promise<ReponseLigne> reponse;
    instance.executerCommande({std::move(c), travail}, nullptr,
                              [&](const ReponseLigne& r) { reponse.set_value(r); });
    return reponse.get_future().get();
}

std::string messageDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A folder as an earlier version left it: 0755, its files 0644, with links
// inside pointing outside. Once started on, it is 0700 and 0600 throughout;
// the links' targets are untouched; the notes are all there.
TEST(DossierPrive, UnDossierDUneVersionPrecedenteEstResserreSansSuivreLesLiens) {
    DossierTemp temp;
    const fs::path d = temp.chemin() / "donnees";
    std::string code;
    {
        Instance instance(options(preparerDossierDonnees(d)));
        code = commande(instance, {"code", {}}, temp.chemin()).texte;  // stored on the first ask
    }
    // What 1.6 left: everything readable by all.
    ::chmod(d.c_str(), 0755);
    for (const auto& e : fs::recursive_directory_iterator(d)) ::chmod(e.path().c_str(), 0644);
    ecrire(d / "fenetre.ini", "[fenetre]\n", 0644);
    ecrire(d / "apercus" / "abc.png", "png", 0644);
    ecrire(d / "web" / "cache" / "index", "cache", 0644);
    ::chmod((d / "apercus").c_str(), 0755);
    ::chmod((d / "web").c_str(), 0755);
    ::chmod((d / "web" / "cache").c_str(), 0777);
    ecrire(temp.chemin() / "dehors" / "a-lui.txt", "à garder", 0644);
    ::chmod((temp.chemin() / "dehors").c_str(), 0755);
    fs::create_symlink(temp.chemin() / "dehors" / "a-lui.txt", d / "lien-fichier");
    fs::create_symlink(temp.chemin() / "dehors", d / "web" / "lien-dossier");

    const fs::path prepare = preparerDossierDonnees(d);
    EXPECT_EQ(prepare, fs::canonical(d));
    const std::pair<fs::path, unsigned> attendus[] = {
        {d, 0700},
        {d / "notes-store.sqlite3", 0600},
        {d / "fieldleaf.lock", 0600},
        {d / "fenetre.ini", 0600},
        {d / "apercus", 0700},
        {d / "apercus" / "abc.png", 0600},
        {d / "web", 0700},
        {d / "web" / "cache", 0700},
        {d / "web" / "cache" / "index", 0600},
        {temp.chemin() / "dehors", 0755},
        {temp.chemin() / "dehors" / "a-lui.txt", 0644},
    };
    for (const auto& [chemin, attendu] : attendus)
        EXPECT_EQ(mode(chemin), attendu) << chemin << " " << std::oct << mode(chemin);
    std::ifstream dehors(temp.chemin() / "dehors" / "a-lui.txt");
    std::string texte;
    std::getline(dehors, texte);
    EXPECT_EQ(texte, "à garder");

    // The store opens and keeps its pairing code.
    Instance instance(options(prepare));
    EXPECT_EQ(code.size(), 8u);
    EXPECT_EQ(commande(instance, {"code", {}}, temp.chemin()).texte, code);
}

// A folder that is a link, or that another account owns, is not used: the
// start stops with a message that says why, and nothing in it changes.
TEST(DossierPrive, UnLienOuLeDossierDUnAutreCompteEstRefuse) {
    DossierTemp temp;
    const fs::path vrai = temp.chemin() / "vrai";
    fs::create_directories(vrai);
    ::chmod(vrai.c_str(), 0755);
    fs::create_symlink(vrai, temp.chemin() / "lien");
    EXPECT_EQ(messageDe([&] { preparerDossierDonnees(temp.chemin() / "lien"); }),
              "le dossier de données " + (temp.chemin() / "lien").string() +
                  " est un lien symbolique : donnez le dossier lui-même (--data), qui doit être "
                  "à vous seul");
    EXPECT_EQ(mode(vrai), 0755u);

    const auto autre = test::autreCompte();
    if (!autre) GTEST_SKIP() << test::kSansAutreCompte;
    const fs::path sien = temp.chemin() / "sien";
    ecrire(sien / "notes-store.sqlite3", "", 0644);
    ::chmod(sien.c_str(), 0755);
    ASSERT_EQ(::chown(sien.c_str(), autre->uid, autre->gid), 0);
    EXPECT_EQ(messageDe([&] { preparerDossierDonnees(sien); }),
              "le dossier de données " + sien.string() + " appartient à un autre compte (uid " +
                  std::to_string(autre->uid) + ") : Fieldleaf ne l'utilise pas");
    EXPECT_EQ(mode(sien), 0755u);
    EXPECT_EQ(mode(sien / "notes-store.sqlite3"), 0644u);
    EXPECT_FALSE(fs::exists(sien / "fieldleaf.lock"));
}

// Another account of the PC tries to read what a running instance keeps and
// writes: each attempt fails with EACCES, and the instance still serves the
// user (the backup restores, the store answers).
TEST(DossierPrive, UnAutreCompteNeLitNiLeStockageNiLesSauvegardes) {
    const auto autre = test::autreCompte();
    if (!autre) GTEST_SKIP() << test::kSansAutreCompte;
    ::unsetenv("FIELDLEAF_SANS_EXEMPLE");  // a note to steal: the tutorial
    DossierTemp temp;
    const fs::path d = preparerDossierDonnees(temp.chemin() / "donnees");
    Instance instance(options(d));
    ASSERT_TRUE(commande(instance, {"backup", {"s.fieldleaf"}}, temp.chemin()).ok);
    ASSERT_TRUE(commande(instance,
                         {"export-note", {"e9e7e000-0000-4000-8000-000000000001", "n.brivane"}},
                         temp.chemin())
                    .ok);

    struct Attaque {
        const char* nom;
        fs::path cible;
        int drapeaux;
    };
    const Attaque attaques[] = {
        {"list the data folder", d, O_RDONLY | O_DIRECTORY},
        {"read the store", d / "notes-store.sqlite3", O_RDONLY},
        {"read the store's journal", d / "notes-store.sqlite3-wal", O_RDONLY},
        {"write the store", d / "notes-store.sqlite3", O_WRONLY},
        {"read the lock (the holder's pid)", d / "fieldleaf.lock", O_RDONLY},
        {"plant a file in the data folder", d / "plante", O_WRONLY | O_CREAT},
        {"read the backup", temp.chemin() / "s.fieldleaf", O_RDONLY},
        {"read the exported note", temp.chemin() / "n.brivane", O_RDONLY},
    };
    for (const Attaque& a : attaques) {
        SCOPED_TRACE(a.nom);
        ASSERT_TRUE(fs::exists(a.cible) || (a.drapeaux & O_CREAT)) << a.cible;
        const int resultat = test::commeAutre(*autre, [&] {
            const int fd = ::open(a.cible.c_str(), a.drapeaux | O_CLOEXEC, 0644);
            if (fd >= 0) return 0;
            return errno;
        });
        EXPECT_EQ(resultat, EACCES) << a.cible;
    }
    EXPECT_FALSE(fs::exists(d / "plante"));
    // The user's own still work.
    EXPECT_EQ(commande(instance, {"restore", {"s.fieldleaf"}}, temp.chemin()).texte, "0");
    EXPECT_EQ(commande(instance, {"code", {}}, temp.chemin()).texte.size(), 8u);
}

}  // namespace
}  // namespace fieldleaf::dossier_prive
