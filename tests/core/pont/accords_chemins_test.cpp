// Where the page may have files written: the grant rules on a real folder
// tree with links, then the bridge's writing operations called with grants,
// as the window calls them, and without, as the command line does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/base/erreur.hpp"
#include "core/base/octets.hpp"
#include "core/media/gzip.hpp"
#include "core/pont/accords_chemins.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/depot_fixture.hpp"

namespace fs = std::filesystem;

namespace fieldleaf::test {
namespace {

// base/choisi (a chosen folder) with sous/ and two links out of it,
// base/ailleurs/rapport.docx (a chosen file), base/secret/.bashrc, and
// base/vers-choisi, a link to the chosen folder.
class AccordsTest : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    fs::path base = fs::weakly_canonical(dossier.chemin());
    AccordsChemins accords;

    void SetUp() override {
        fs::create_directories(base / "choisi" / "sous");
        fs::create_directories(base / "ailleurs");
        fs::create_directories(base / "secret");
        std::ofstream(base / "secret" / ".bashrc") << "alias ls='ls'\n";
        fs::create_symlink(base / "secret" / ".bashrc", base / "choisi" / "lien");
        fs::create_directory_symlink(base / "secret", base / "choisi" / "lien-dossier");
        fs::create_directory_symlink(base / "choisi", base / "vers-choisi");
        accords.accorderDossier(base / "choisi");
        accords.accorderFichier(base / "ailleurs" / "rapport.docx");
    }
};

TEST_F(AccordsTest, UnCheminEstAccordeExactementOuCommeEnfantDirectDUnDossierChoisi) {
    struct Cas {
        std::string chemin;  // under base, unless absolute or relative on purpose
        bool autorise;
    };
    const Cas cas[] = {
        {"ailleurs/rapport.docx", true},
        {"ailleurs/./rapport.docx", true},
        {"ailleurs/inexistant/../rapport.docx", true},
        {"ailleurs/autre.docx", false},               // beside a chosen file
        {"ailleurs/rapport.docx/", false},            // the chosen name as a folder
        {"choisi/sauvegarde.fieldleaf", true},        // directly in a chosen folder
        {"choisi/sous/sauvegarde.fieldleaf", false},  // one folder down
        {"choisi/sous/../b.docx", true},
        {"choisi", false},  // the folder itself
        {"choisi/../.bashrc", false},
        {"choisi/../secret/.bashrc", false},
        {"choisi/lien", false},                  // a link in the folder to a file outside
        {"choisi/lien-dossier/.bashrc", false},  // a linked folder inside the chosen one
        {"vers-choisi/c.docx", true},            // the chosen folder reached through a link
        {"secret/.bashrc", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.chemin);
        EXPECT_EQ(accords.autoriseEcriture(base / c.chemin), c.autorise);
        if (c.autorise)
            EXPECT_NO_THROW(exigerEcriture(&accords, base / c.chemin));
        else
            try {
                exigerEcriture(&accords, base / c.chemin);
                ADD_FAILURE() << "not refused";
            } catch (const Erreur& e) {
                EXPECT_EQ(e.code(), "refuse");
                EXPECT_EQ(std::string(e.what()),
                          "chemin non autorisé : " + (base / c.chemin).string());
            }
    }
    for (const char* autre : {"", "choisi/a.docx", "/root/.bashrc"}) {
        SCOPED_TRACE(autre);
        EXPECT_FALSE(accords.autoriseEcriture(autre));
    }
    // No table: the caller acts on the user's own command.
    EXPECT_NO_THROW(exigerEcriture(nullptr, "/root/.bashrc"));
}

TEST_F(AccordsTest, SeulUnDossierChoisiEstUnDossierAccorde) {
    EXPECT_TRUE(accords.dossierAccorde(base / "choisi"));
    EXPECT_TRUE(accords.dossierAccorde((base / "choisi").string() + "/"));
    EXPECT_TRUE(accords.dossierAccorde(base / "vers-choisi"));
    EXPECT_FALSE(accords.dossierAccorde(base / "choisi" / "sous"));
    EXPECT_FALSE(accords.dossierAccorde(base));
    EXPECT_FALSE(accords.dossierAccorde(base / "ailleurs"));  // holds a chosen file only
    EXPECT_FALSE(accords.dossierAccorde("choisi"));
}

// The four operations that write to a `chemin` the page passes, and the
// automatic backups' folder it sets.
class EcrituresAccordeesTest : public DepotTest {
  protected:
    DossierTemporaire sorties;
    fs::path choisi = fs::weakly_canonical(sorties.chemin()) / "choisi";
    std::shared_ptr<AccordsChemins> accords = std::make_shared<AccordsChemins>();
    std::string noteId;
    std::string maquette;

    void SetUp() override {
        DepotTest::SetUp();
        fs::create_directories(choisi);
        accords->accorderDossier(choisi);
        noteId = texteDe(appeler(depot, "creer", Json::object()), "id");
        appeler(depot, "titre", Json{{"noteId", noteId}, {"texte", "Visite"}});
        appeler(depot, "ajouterMaquette",
                Json{{"noteId", noteId},
                     {"base64", versBase64(media::compresserGzip("ISO-10303-21;\n"))},
                     {"nom", "m.ifc"},
                     {"taille", 14},
                     {"groupe", nullptr}});
        maquette = texteDe(stockee(noteId)["blocs"][0], "cle");
    }

    Json arguments(std::string_view operation, const fs::path& cible) {
        Json args{{"chemin", cible.string()}};
        if (operation == "exporterNote") args["noteId"] = noteId;
        if (operation == "exporterWord")
            args.update({{"noteId", noteId}, {"cartes", nullptr}, {"photos", nullptr}});
        if (operation == "ecrireMaquette") args["hash"] = maquette;
        return args;
    }
};

TEST_F(EcrituresAccordeesTest, LesOperationsQuiEcriventNEcriventQueLaOuLUtilisateurAChoisi) {
    for (const char* operation :
         {"sauvegarder", "exporterNote", "exporterWord", "ecrireMaquette"}) {
        SCOPED_TRACE(operation);
        const fs::path hors = sorties.chemin() / (std::string(operation) + ".hors");
        try {
            appeler(depot, operation, arguments(operation, hors), accords);
            ADD_FAILURE() << "not refused";
        } catch (const Erreur& e) {
            EXPECT_EQ(e.code(), "refuse");
            EXPECT_EQ(std::string(e.what()), "chemin non autorisé : " + hors.string());
        }
        EXPECT_FALSE(fs::exists(hors));
        if (std::string_view(operation) == "sauvegarder") {  // no backup is recorded either
            EXPECT_TRUE(
                appeler(depot, "lireMeta", {{"cle", "sauvegarde_derniere"}, {"defaut", nullptr}})
                    .is_null());
        }
        // The feature still works where the user pointed, and from the command line.
        const fs::path dedans = choisi / (std::string(operation) + ".ok");
        appeler(depot, operation, arguments(operation, dedans), accords);
        EXPECT_GT(fs::file_size(dedans), 0u);
        appeler(depot, operation, arguments(operation, hors));
        EXPECT_TRUE(fs::exists(hors));
    }
}

TEST_F(EcrituresAccordeesTest, LeDossierDesSauvegardesAutomatiquesEstUnDossierChoisi) {
    auto ecrire = [&](const Json& valeur, std::shared_ptr<const AccordsChemins> a) {
        appeler(depot, "ecrireMeta", {{"cle", "sauvegarde_auto"}, {"valeur", valeur}}, a);
    };
    const std::string autre = sorties.chemin().string();
    try {
        ecrire({{"id", autre}, {"nom", autre}}, accords);
        ADD_FAILURE() << "not refused";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.code(), "refuse");
    }
    const Json lu = appeler(depot, "lireMeta", {{"cle", "sauvegarde_auto"}, {"defaut", "aucun"}});
    EXPECT_EQ(lu, "aucun");

    ecrire({{"id", choisi.string()}, {"nom", choisi.string()}}, accords);
    const Json r = appeler(depot, "tenterSauvegardeAuto", {{"force", true}});
    EXPECT_EQ(r["resultat"], "faite") << r.dump();
    EXPECT_EQ(std::distance(fs::directory_iterator(choisi), fs::directory_iterator()), 1);
    ecrire(nullptr, accords);                          // stopping is always allowed
    ecrire({{"id", autre}, {"nom", autre}}, nullptr);  // the command line's choice
}

}  // namespace
}  // namespace fieldleaf::test
