/*
 * Tests reading, plain and atomic writing of files, the pruning of a folder by name, and the
 * taking of a file name from a path. The file cases share a fixture that gives each test an empty
 * folder and turns a thrown Erreur into its code, so that refusals are compared as strings.
 */
#include "core/base/fichiers.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/erreur.hpp"

namespace fs = std::filesystem;

namespace fieldleaf::test {
namespace {

class FichiersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep runs in parallel from sharing a folder. An
        // earlier run that stopped midway may have left one with the same name, hence the removal
        // before the creation.
        dossier = fs::temp_directory_path() /
                  ("fieldleaf-base-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dossier);
        fs::create_directories(dossier);
    }
    void TearDown() override { fs::remove_all(dossier); }

    // Gives "rien" when f throws nothing. An exception of another type is not caught here and
    // fails the test.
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
    // 7 is odd, so i * 7 goes through all 256 byte values before repeating; zero bytes and bytes
    // above 0x7F are both in the content.
    for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<char>(i * 7);
    ecrireFichier(dossier / "a.bin", octets);
    EXPECT_EQ(lireFichier(dossier / "a.bin"), octets);
    ecrireFichier(dossier / "vide", "");
    EXPECT_EQ(lireFichier(dossier / "vide"), "");

    // Opening a FIFO for reading normally waits for a writer, and none comes here: the refusal has
    // to happen without that wait or the test hangs.
    ASSERT_EQ(::mkfifo((dossier / "tube").c_str(), 0600), 0);
    EXPECT_EQ(codeDe([&] { lireFichier(dossier / "tube"); }), "pasUnFichier");
    EXPECT_EQ(codeDe([&] { lireFichier(dossier); }), "pasUnFichier");
    EXPECT_EQ(codeDe([&] { lireFichier(dossier / "absent"); }), "introuvable");
    ::chmod((dossier / "a.bin").c_str(), 0);
    if (::geteuid() != 0) {  // root reads it anyway
        EXPECT_EQ(codeDe([&] { lireFichier(dossier / "a.bin"); }), "fichier");
    }
    ::chmod((dossier / "a.bin").c_str(), 0600);
    // The limit is inclusive: 1000 is too small for 200,000 bytes, while a limit of exactly the
    // size passes.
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
    garderLesPlusGrands(dossier, 2, [](std::string_view nom) { return nom.starts_with("s-"); });
    std::vector<std::string> restants;
    for (const auto& e : fs::directory_iterator(dossier)) restants.push_back(e.path().filename());
    // A directory iterator gives entries in no set order.
    std::sort(restants.begin(), restants.end());
    EXPECT_EQ(restants, (std::vector<std::string>{"S-0", "autre", "s-4", "s-5"}));
}

TEST(NomFichier, LastComponentWhateverTheSeparators) {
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
