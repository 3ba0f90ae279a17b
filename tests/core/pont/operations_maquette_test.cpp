// IFC models taken in from a picked path and written back out for sharing,
// through the bridge's table as the page calls it.

#include <gtest/gtest.h>
#include <vips/vips8>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/base/erreur.hpp"
#include "core/base/octets.hpp"
#include "core/media/gzip.hpp"
#include "core/media/vips.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/depot_fixture.hpp"

namespace fieldleaf::test {
namespace {

// Follows an IFC file from a path on disk into a note and back out again. The intake checks the
// file, stores it gzipped and adds a model card whose cle names the stored bytes; sharing takes
// that key as hash and writes the plain file to a chosen path. A view captured in the viewer
// becomes a photo card beside its model. Refusals are compared through the code of the Erreur
// thrown. The sample starts with a UTF-8 byte order mark and a line break before ISO-10303-21, so
// the header check has to accept both.
const std::string kIfc =
    "\xEF\xBB\xBF\nISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=IFCWALL('S\\X2\\00E9\\X0\\jour');\n"
    "ENDSEC;\nEND-ISO-10303-21;\n";

class MaquettesTest : public DepotTest {
  protected:
    // Plays the user's own folder, apart from the repository. One test counts its entries, so
    // helpers should leave nothing extra in it.
    DossierTemporaire fichiers;
    std::string noteId;

    void SetUp() override {
        DepotTest::SetUp();
        noteId = texteDe(appel("creer"), "id");
    }

    Json appel(std::string_view operation, Json args = Json::object()) {
        return appeler(depot, operation, std::move(args));
    }

    // Binary mode keeps the bytes exact, and the temporary stream closes at the end of its
    // statement, so the file is complete before its path is returned.
    std::string ecrire(const std::string& nom, const std::string& octets) {
        const auto chemin = fichiers.chemin() / nom;
        std::ofstream(chemin, std::ios::binary) << octets;
        return chemin.string();
    }

    // The name is always passed, even when empty, and a null group means the card goes in outside
    // any group. Returns the new card's id.
    std::string ajouter(const std::string& chemin, Json nom, Json groupe = nullptr) {
        return appel("ajouterMaquetteFichier",
                     {{"noteId", noteId}, {"chemin", chemin}, {"nom", nom}, {"groupe", groupe}})
            .get<std::string>();
    }

    // Gives the code of the Erreur thrown, or "aucune" when the call succeeds, so that an
    // unexpected success shows up as a plain mismatch. Any other kind of exception passes through
    // and fails the test.
    std::string code(std::string_view operation, Json args) {
        try {
            appel(operation, std::move(args));
        } catch (const Erreur& e) {
            return e.code();
        }
        return "aucune";
    }

    // The pointer leads into the note it was given, so it is valid only as long as that note; null
    // when no top-level card has the id.
    const Json* carte(const Json& note, const std::string& id) {
        for (const Json& c : note["blocs"])
            if (texteDe(c, "id") == id) return &c;
        return nullptr;
    }
};

TEST_F(MaquettesTest, APickedFileBecomesAModelCardHoldingItsGzipAndPlainSize) {
    const std::string premier = appel("ajouterTexte", {{"noteId", noteId}}).get<std::string>();
    const std::string id = ajouter(ecrire("Maison.ifc", kIfc), "Maison.ifc");
    const Json note = stockee(noteId);
    // The model is added after the card already there.
    ASSERT_EQ(note["blocs"].size(), 2u);
    EXPECT_EQ(texteDe(note["blocs"][0], "id"), premier);
    const Json& c = note["blocs"][1];
    EXPECT_EQ(texteDe(c, "id"), id);
    EXPECT_EQ(texteDe(c, "type"), "maquette");
    EXPECT_EQ(texteDe(c, "nom"), "Maison.ifc");
    // The card records the plain size, what the user would see for the file, whereas the
    // descriptor checked at the end records the size of the gzip actually stored.
    EXPECT_EQ(c["taille"], kIfc.size());
    const auto gzip = stockage.lireFichier(texteDe(c, "cle"));
    ASSERT_TRUE(gzip);
    EXPECT_EQ(media::decompresserGzip(*gzip), kIfc);
    const auto descripteur = stockage.lireDescripteur(texteDe(c, "cle"));
    ASSERT_TRUE(descripteur);
    EXPECT_EQ(texteDe(*descripteur, "type"), "ifc");
    EXPECT_EQ((*descripteur)["taille"], gzip->size());
}

TEST_F(MaquettesTest, IntoAGroupAtItsEndAndWithoutANameTheDefaultName) {
    const std::string texte = appel("ajouterTexte", {{"noteId", noteId}}).get<std::string>();
    const std::string groupe =
        appel("grouper", {{"noteId", noteId}, {"ids", {texte}}, {"options", {{"titre", "RDC"}}}})
            .get<std::string>();
    // Created after the group and outside it, so a model merely added at the end of the note would
    // land behind this card and fail the order check.
    const std::string libre = appel("ajouterTexte", {{"noteId", noteId}}).get<std::string>();
    // The empty name is replaced by maquette.ifc; the name on disk, sans-nom.ifc, is not used
    // instead.
    const std::string id = ajouter(ecrire("sans-nom.ifc", kIfc), "", groupe);
    std::vector<std::string> ordre;
    const Json note = stockee(noteId);
    for (const Json& c : note["blocs"]) ordre.push_back(texteDe(c, "id"));
    const auto position = [&](const std::string& x) {
        return std::find(ordre.begin(), ordre.end(), x) - ordre.begin();
    };
    EXPECT_EQ(position(id), position(texte) + 1);
    EXPECT_LT(position(id), position(libre));
    const Json& c = *carte(note, id);
    EXPECT_EQ(texteDe(c, "groupe"), groupe);
    EXPECT_EQ(texteDe(c, "nom"), "maquette.ifc");
}

// The view captured in the viewer, as the page sends it: a canvas data URL.
std::string vueCapturee() {
    // libvips has to be initialised before the first image operation.
    media::initialiserVips();
    // libvips allocates the buffer and hands it over. Adding 180 to the black image gives
    // floating-point pixels, hence the cast to 8 bits before the JPEG is written.
    void* tampon = nullptr;
    std::size_t taille = 0;
    (vips::VImage::black(40, 30) + 180)
        .cast(VIPS_FORMAT_UCHAR)
        .write_to_buffer(".jpg", &tampon, &taille);
    // The bytes are copied into the string first, since g_free releases the buffer on the next
    // line.
    std::string octets(static_cast<const char*>(tampon), taille);
    g_free(tampon);
    return "data:image/jpeg;base64," + versBase64(octets);
}

TEST_F(MaquettesTest, ACapturedViewLandsRightAfterTheModelInItsGroupWithItsText) {
    const std::string avant = appel("ajouterTexte", {{"noteId", noteId}}).get<std::string>();
    const std::string id = ajouter(ecrire("Maison.ifc", kIfc), "Maison.ifc");
    const std::string apres = appel("ajouterTexte", {{"noteId", noteId}}).get<std::string>();
    // All three cards share the group, so the photo has a neighbour on each side and its exact
    // place can be checked.
    const std::string groupe =
        appel("grouper",
              {{"noteId", noteId}, {"ids", {avant, id, apres}}, {"options", {{"titre", "Séjour"}}}})
            .get<std::string>();
    // Only the model's id is given; the place and the group of the photo are derived from it.
    const std::string vue =
        appel("ajouterVueMaquette", {{"noteId", noteId},
                                     {"partId", id},
                                     {"base64", vueCapturee()},
                                     {"commentaire", "Vue de la maquette Maison.ifc · RDC"}})
            .get<std::string>();
    const Json note = stockee(noteId);
    std::vector<std::string> ordre;
    for (const Json& c : note["blocs"]) ordre.push_back(texteDe(c, "id"));
    const auto position = [&](const std::string& x) {
        return std::find(ordre.begin(), ordre.end(), x) - ordre.begin();
    };
    EXPECT_EQ(position(vue), position(id) + 1);
    // The photo sits between the model and the text that used to follow it, not at the end of the
    // group.
    EXPECT_EQ(position(apres), position(vue) + 1);
    const Json& photo = *carte(note, vue);
    EXPECT_EQ(texteDe(photo, "type"), "photo");
    EXPECT_EQ(texteDe(photo, "groupe"), groupe);
    EXPECT_EQ(texteDe(photo, "texte"), "Vue de la maquette Maison.ifc · RDC");
    // The image itself has to be in the store, not just the card that refers to it.
    EXPECT_TRUE(stockage.lireFichier(texteDe(photo, "cle")));
}

TEST_F(MaquettesTest, RefusedFilesAddNothing) {
    const Json avant = stockee(noteId);
    // One row for each reason to refuse: a text that is not IFC, a path that leads nowhere, a
    // folder instead of a file, and an empty path. Each has its own code, so the page can tell
    // them apart.
    const struct {
        std::string chemin;
        const char* code;
    } cas[] = {
        {ecrire("notes.ifc", "Réunion de chantier"), "pasUneMaquette"},
        {(fichiers.chemin() / "disparu.ifc").string(), "introuvable"},
        {fichiers.chemin().string(), "pasUnFichier"},
        {"", "argument"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(code("ajouterMaquetteFichier",
                       {{"noteId", noteId}, {"chemin", c.chemin}, {"nom", "x.ifc"}}),
                  c.code)
            << c.chemin;
        // Asked first, the header check answers false for what the intake refuses as not IFC.
        if (c.code == std::string("pasUneMaquette"))
            EXPECT_EQ(appel("enTeteMaquette", {{"chemin", c.chemin}}), false);
        else
            EXPECT_EQ(code("enTeteMaquette", {{"chemin", c.chemin}}), c.code) << c.chemin;
    }
    // The accepted case, with a byte order mark and an empty line before the header. This check
    // only reads, so the comparison that follows still finds the note unchanged.
    EXPECT_EQ(appel("enTeteMaquette", {{"chemin", ecrire("m.ifc", kIfc)}}), true);
    EXPECT_EQ(stockee(noteId), avant);
}

TEST_F(MaquettesTest, SharingWritesTheFileAsItWasPicked) {
    const std::string id = ajouter(ecrire("Maison.ifc", kIfc), "Maison.ifc");
    // stockee returns a temporary and carte points into it, so the card is copied within the same
    // statement.
    const Json c = *carte(stockee(noteId), id);
    const auto cible = fichiers.chemin() / "partagée.ifc";
    // The target exists beforehand, so sharing must replace the old content entirely. It is also
    // the second of the two files counted at the end, beside Maison.ifc.
    std::ofstream(cible) << "ancien contenu";
    appel("ecrireMaquette", {{"hash", texteDe(c, "cle")}, {"chemin", cible.string()}});
    std::stringstream lu;
    lu << std::ifstream(cible, std::ios::binary).rdbuf();
    // The plain text comes back byte for byte, byte order mark included, although the store holds
    // only the gzip.
    EXPECT_EQ(lu.str(), kIfc);
    // The user's copy only, whatever mode the old file had.
    EXPECT_EQ(std::filesystem::status(cible).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // No partial file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fichiers.chemin()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST_F(MaquettesTest, SharingAMissingModelOrIntoAMissingFolderFailsAndWritesNothing) {
    const std::string id = ajouter(ecrire("Maison.ifc", kIfc), "Maison.ifc");
    const std::string hash = texteDe(*carte(stockee(noteId), id), "cle");
    const auto cible = fichiers.chemin() / "copie.ifc";
    // A key of 64 letters under which nothing was stored. The target's folder exists, so the next
    // check shows that no empty file is created before the model is looked up.
    EXPECT_EQ(code("ecrireMaquette", {{"hash", std::string(64, 'a')}, {"chemin", cible.string()}}),
              "introuvable");
    EXPECT_FALSE(std::filesystem::exists(cible));
    // The model exists this time but the target's folder does not. It is not created on the way,
    // and the failure is told as a file error.
    EXPECT_EQ(
        code("ecrireMaquette",
             {{"hash", hash}, {"chemin", (fichiers.chemin() / "absent" / "copie.ifc").string()}}),
        "fichier");
    // A missing path is a faulty call, with a code apart from the two failures above.
    EXPECT_EQ(code("ecrireMaquette", {{"hash", hash}}), "argument");
}

}  // namespace
}  // namespace fieldleaf::test
