/*
 * Runs the file helpers against a real folder: whole reads and their refusals, replacement through
 * a partial file, pruning by name, private modes, and the reduction of a path to its last
 * component. Each fixture test works in its own temporary folder, emptied before the test and
 * removed after it. Refusals are compared by the code an Erreur carries, which codeDe extracts
 * from the call it runs. The mode tests set the umask to 0 before writing, then read the modes
 * back with lstat.
 */
#include "core/base/fichiers.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/base/erreur.hpp"

namespace fs = std::filesystem;

namespace fieldleaf::test {
namespace {

class FichiersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep the folders of tests running at the same time
        // apart.
        dossier = fs::temp_directory_path() /
                  ("fieldleaf-base-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dossier);
        fs::create_directories(dossier);
    }
    void TearDown() override { fs::remove_all(dossier); }

    // Returns "rien" when nothing is thrown, so a missing refusal shows as a plain mismatch of
    // strings; exceptions of other types pass through to gtest.
    std::string codeDe(const std::function<void()>& f) {
        try {
            f();
        } catch (const Erreur& e) {
            return e.code();
        }
        return "rien";
    }

    fs::path dossier;
};

TEST_F(FichiersTest, ReadsWhatWasWrittenAndRefusesWhatIsNotAFile) {
    std::string octets(200'000, '\0');
    // As 7 is odd, i * 7 narrowed to a char takes all 256 byte values every 256 positions, zero
    // bytes and line ends included.
    for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<char>(i * 7);
    ecrireFichier(dossier / "a.bin", octets);
    EXPECT_EQ(lireFichier(dossier / "a.bin"), octets);
    ecrireFichier(dossier / "vide", "");
    EXPECT_EQ(lireFichier(dossier / "vide"), "");

    // No process writes to this pipe, so a blocking open for reading would hang the test instead
    // of giving "pasUnFichier".
    ASSERT_EQ(::mkfifo((dossier / "tube").c_str(), 0600), 0);
    EXPECT_EQ(codeDe([&] { lireFichier(dossier / "tube"); }), "pasUnFichier");
    EXPECT_EQ(codeDe([&] { lireFichier(dossier); }), "pasUnFichier");
    EXPECT_EQ(codeDe([&] { lireFichier(dossier / "absent"); }), "introuvable");
    ::chmod((dossier / "a.bin").c_str(), 0);
    // Mode 0 denies the owner too: the file exists but cannot be read, hence "fichier" and not
    // "introuvable".
    if (::geteuid() != 0) {  // root reads it anyway
        EXPECT_EQ(codeDe([&] { lireFichier(dossier / "a.bin"); }), "fichier");
    }
    ::chmod((dossier / "a.bin").c_str(), 0600);
    // The limit is inclusive: 200,000 bytes are refused at 1000 and read at exactly 200,000.
    EXPECT_EQ(codeDe([&] { lireFichier(dossier / "a.bin", 1000); }), "trop");
    EXPECT_EQ(lireFichier(dossier / "a.bin", octets.size()), octets);
}

TEST_F(FichiersTest, SystemFailuresCarryTheSystemsText) {
    try {
        lireFichier(dossier / "absent");
        FAIL();
    } catch (const Erreur& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
}

TEST_F(FichiersTest, AtomicWriteReplacesWholeOrLeavesTheOldFile) {
    const fs::path cible = dossier / "b.txt";
    ecrireFichierAtomique(cible, "ancien");
    ecrireFichierAtomique(cible, "nouveau");
    EXPECT_EQ(lireFichier(cible), "nouveau");
    EXPECT_FALSE(fs::exists(dossier / ".b.txt.partiel"));

    // A target that cannot be replaced (a folder) keeps it, and leaves no part.
    fs::create_directories(dossier / "d");
    EXPECT_EQ(codeDe([&] { ecrireFichierAtomique(dossier / "d", "x"); }), "fichier");
    EXPECT_TRUE(fs::is_directory(dossier / "d"));
    EXPECT_FALSE(fs::exists(dossier / ".d.partiel"));
}

TEST_F(FichiersTest, KeepsTheGreatestNamesOnly) {
    for (const char* nom : {"s-1", "s-3", "s-2", "s-5", "s-4", "autre", "S-0"})
        ecrireFichier(dossier / nom, "x");
    // Only names the predicate accepts count towards the 2: s-5 and s-4 stay, s-1 to s-3 go, and
    // "autre" and "S-0" are left alone.
    garderLesPlusGrands(dossier, 2, [](std::string_view nom) { return nom.starts_with("s-"); });
    std::vector<std::string> restants;
    for (const auto& e : fs::directory_iterator(dossier)) restants.push_back(e.path().filename());
    // directory_iterator gives no fixed order, so the names are sorted before the comparison.
    std::sort(restants.begin(), restants.end());
    EXPECT_EQ(restants, (std::vector<std::string>{"S-0", "autre", "s-4", "s-5"}));
}

mode_t modeDe(const fs::path& chemin) {
    struct stat etat {};
    // lstat describes a link itself, not its target. A missing path gives 0, which matches none of
    // the expected modes.
    if (::lstat(chemin.c_str(), &etat) != 0) return 0;
    return etat.st_mode & 07777;
}

// umask 0 for the test: the modes come from the writers, not from a mask.
class SansMasque {
  public:
    // umask returns the mask it replaces. The mask belongs to the whole process, so the destructor
    // must put it back for later tests.
    SansMasque() : avant_(::umask(0)) {}
    ~SansMasque() { ::umask(avant_); }

  private:
    mode_t avant_;
};

// Notes, backups and exports must not be readable by the PC's other
// accounts: every writer makes its file 0600 (a folder 0700) whatever the
// umask, a file left by an earlier version (0644) included.
TEST_F(FichiersTest, WhatIsWrittenIsThisUsersOnlyWhateverTheUmask) {
    SansMasque masque;
    // The chmod is needed because ecrireFichier itself leaves the file 0600.
    auto ancien = [&](const fs::path& chemin) {
        ecrireFichier(chemin, "ancien");
        ::chmod(chemin.c_str(), 0644);
    };
    struct Cas {
        const char* nom;
        std::function<void(const fs::path&)> preparer;  // before the write
        std::function<void(const fs::path&)> ecrire;
        mode_t attendu;
    };
    const Cas cas[] = {
        {"ecrireFichier, new", {}, [](const fs::path& c) { ecrireFichier(c, "x"); }, 0600},
        {"ecrireFichier, over a 0644 file", ancien,
         [](const fs::path& c) { ecrireFichier(c, "x"); }, 0600},
        {"atomic, new", {}, [](const fs::path& c) { ecrireFichierAtomique(c, "x"); }, 0600},
        {"atomic, over a 0644 file", ancien,
         [](const fs::path& c) { ecrireFichierAtomique(c, "x"); }, 0600},
        {"atomic, a 0644 partial file left by a crash",
         [&](const fs::path& c) {
             // For the target cas-4 this is .cas-4.partiel in the same folder, the name the atomic
             // write uses.
             ancien(c.parent_path() / ("." + c.filename().string() + ".partiel"));
         },
         [](const fs::path& c) { ecrireFichierAtomique(c, "x"); }, 0600},
        {"creerFichierPrive over a 0644 file", ancien,
         [](const fs::path& c) { creerFichierPrive(c); }, 0600},
        {"garderFichierPrive, new", {}, [](const fs::path& c) { garderFichierPrive(c); }, 0600},
        {"garderFichierPrive, a 0644 file", ancien,
         [](const fs::path& c) { garderFichierPrive(c); }, 0600},
        {"creerDossierPrive", {}, [](const fs::path& c) { creerDossierPrive(c); }, 0700},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The index comes from the element's address, so the loop must iterate by reference; the
        // reads after it (cas-2, cas-6, cas-7) also depend on the order of the table.
        const fs::path cible = dossier / (std::string("cas-") + std::to_string(&c - cas));
        if (c.preparer) c.preparer(cible);
        c.ecrire(cible);
        EXPECT_EQ(modeDe(cible), c.attendu) << std::oct << modeDe(cible);
    }
    EXPECT_EQ(lireFichier(dossier / "cas-2"), "x");
    EXPECT_EQ(lireFichier(dossier / "cas-6"), "");
    EXPECT_EQ(lireFichier(dossier / "cas-7"), "ancien");  // kept, only narrowed
}

// A link at the partial file's name or at the database's is never followed:
// the file it points to keeps its bytes and its mode.
TEST_F(FichiersTest, ALinkAtTheNameOfAPrivateFileIsNotFollowed) {
    SansMasque masque;
    const fs::path dehors = dossier / "dehors.txt";
    ecrireFichier(dehors, "à quelqu'un d'autre");
    ::chmod(dehors.c_str(), 0644);
    fs::create_symlink(dehors, dossier / ".b.txt.partiel");
    fs::create_symlink(dehors, dossier / "base.sqlite3");

    ecrireFichierAtomique(dossier / "b.txt", "nouveau");
    creerFichierPrive(dossier / "c.txt");
    garderFichierPrive(dossier / "base.sqlite3");

    EXPECT_EQ(lireFichier(dossier / "b.txt"), "nouveau");
    EXPECT_EQ(modeDe(dossier / "b.txt"), 0600u);
    // symlink_status looks at the name itself, so even a dangling link would count as left behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dossier / ".b.txt.partiel")));
    EXPECT_EQ(lireFichier(dehors), "à quelqu'un d'autre");
    EXPECT_EQ(modeDe(dehors), 0644u);
}

TEST(NomFichier, LastComponentWhateverTheSeparators) {
    // Both slashes separate, and a trailing separator or "." is passed over; an empty name, a bare
    // root or ".." leaves no usable name and gives nullopt.
    const std::pair<const char*, std::optional<std::string>> cas[] = {
        {"..\\plans\\RDC.pdf", "RDC.pdf"},
        {"a/b/", "b"},
        {"", std::nullopt},
        {"/", std::nullopt},
        {"..", std::nullopt},
        {"x/.", "x"},
    };
    for (const auto& [nom, attendu] : cas) EXPECT_EQ(partieNomFichier(nom), attendu) << nom;
}

}  // namespace
}  // namespace fieldleaf::test
