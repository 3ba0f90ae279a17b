// Content changes and media cards through the repository.

#include <gtest/gtest.h>
#include <vips/vips8>

#include "core/base/erreur.hpp"
#include "core/media/gzip.hpp"
#include "core/media/photo.hpp"
#include "core/media/vips.hpp"
#include "depot_fixture.hpp"

namespace fieldleaf::test {
namespace {

// Runs the repository's card operations on one note and checks what they leave in the store: the
// note's JSON, read back after each call, and the files kept under the SHA-256 of their bytes. The
// small images made here feed the photo, model view and drawing tests. Text, grouping and merging
// change the JSON alone, while PDFs, photos, models and drawings also add or remove files. Refused
// input and missing notes must leave both as they were.
std::string imagePng(int largeur = 8, int hauteur = 6) {
    media::initialiserVips();
    void* tampon = nullptr;
    std::size_t taille = 0;
    (vips::VImage::black(largeur, hauteur) + 128)
        .cast(VIPS_FORMAT_UCHAR)
        .write_to_buffer(".png", &tampon, &taille);
    std::string octets(static_cast<const char*>(tampon), taille);
    g_free(tampon);
    return octets;
}

// Goes through the same conversion as an imported photo, so the result is a real JPEG made from
// the default 8 by 6 PNG.
std::string imageJpeg() {
    return media::prendrePhoto(imagePng()).jpeg;
}

// Each test starts with one stored, empty note. Creating it raises no notification, so counts in
// the tests start from zero.
class DepotContenuTest : public DepotTest {
  protected:
    std::string id;
    void SetUp() override {
        DepotTest::SetUp();
        id = texteDe(depot.creer(), "id");
    }
    // Read from the store on each call, so the checks see what was written and not what a method
    // returned.
    Json blocs() { return stockee(id)["blocs"]; }
};

TEST_F(DepotContenuTest, TextChangesGoThroughModifier) {
    const std::string carte = depot.ajouterTexte(id, std::nullopt);
    ASSERT_TRUE(estUuid(carte));
    EXPECT_EQ(notifications, 1);

    auto note = depot.texteRiche(id, carte, "gras", std::string("<div><b>gras</b></div>"));
    ASSERT_TRUE(note);
    EXPECT_EQ((*note)["blocs"][0]["html"], "<div><b>gras</b></div>");
    EXPECT_EQ((*note)["contenu"], "gras");
    EXPECT_EQ(notifications, 2);

    // The whole record is kept for comparison, stamp and edit time included, so even a write with
    // identical text would show up.
    const Json riche = stockee(id);
    depot.texte(id, carte, "gras");
    EXPECT_EQ(stockee(id), riche) << "same text: no write";
    // The text now differs from "gras", so the old html no longer matches it and must go.
    depot.texte(id, carte, "maigre");
    EXPECT_FALSE(blocs()[0].contains("html")) << "a plain edit drops the formatting";

    const std::string apres = depot.ajouterTexteApres(id, carte, "suite");
    EXPECT_EQ(blocs()[1]["id"], apres);
    EXPECT_EQ(blocs()[1]["texte"], "suite");
    // The card added second, at index 1, moves to index 0 and pushes the first one down.
    depot.placer(id, apres, 0);
    EXPECT_EQ(blocs()[0]["id"], apres);
}

TEST_F(DepotContenuTest, GroupsAndMergesGoThroughModifier) {
    const std::string a = depot.ajouterPdf(id, "%PDF a", "a.pdf", std::nullopt);
    const std::string b = depot.ajouterPdf(id, "%PDF b", "b.pdf", std::nullopt);
    // Grouping adds a card of its own, placed before its members: two PDFs become three cards, and
    // the members point to the first by its id.
    const std::string groupe = depot.grouper(id, {a, b}, Json{{"titre", "Plans"}});
    ASSERT_FALSE(groupe.empty());
    EXPECT_EQ(blocs()[0]["id"], groupe);
    EXPECT_EQ(blocs()[1]["groupe"], groupe);
    // The search text follows card order, with the group's title first and then the file names.
    EXPECT_EQ(stockee(id)["contenu"], "Plans\na.pdf\nb.pdf");

    // The members lose their link but the group's card stays, which is why three cards are counted
    // at the end of the test.
    depot.sortirDuGroupe(id, {a, b});
    EXPECT_FALSE(blocs()[1].contains("groupe"));

    // The first id given survives as the merged card, and the other PDF becomes an entry in its
    // "suite".
    auto fusionnee = depot.fusionner(id, {a, b});
    ASSERT_TRUE(fusionnee);
    EXPECT_EQ(*fusionnee, a);
    EXPECT_EQ(blocs().back()["suite"].size(), 1u);
    // An id that matches no card gives an empty result instead of a merge.
    EXPECT_FALSE(depot.fusionner(id, {"inconnue"}));

    // The first part's fields sit on the card itself, so moving part 0 to place 1 turns a, b into
    // b, a and the card takes the name b.pdf.
    depot.deplacerPartie(id, a, 0, 1);
    EXPECT_EQ(blocs().back()["nom"], "b.pdf");
    depot.defusionner(id, {a});
    EXPECT_EQ(blocs().size(), 3u);
}

TEST_F(DepotContenuTest, RemovingACardRemovesFilesNothingElseUses) {
    const std::string a = depot.ajouterPdf(id, "%PDF a", "a.pdf", std::nullopt);
    const std::string autre = texteDe(depot.creer(), "id");
    // Same bytes, so same hash as the first note's file: one stored file is now used by two notes.
    // Removing the card from one note must not take it away from the other.
    depot.ajouterPdf(autre, "%PDF a", "a.pdf", std::nullopt);
    const std::string b = depot.ajouterPdf(id, "%PDF b", "b.pdf", std::nullopt);

    depot.supprimerBloc(id, a);
    depot.supprimerBloc(id, b);
    EXPECT_TRUE(blocs().empty());
    EXPECT_TRUE(stockage.lireFichier(sha256Hex("%PDF a")));
    EXPECT_FALSE(stockage.lireFichier(sha256Hex("%PDF b")));
}

TEST_F(DepotContenuTest, APictureIsTakenInAsJpegAndStoredOnce) {
    const std::string png = imagePng();
    const std::string carte = depot.ajouterPhoto(id, png, std::nullopt);
    // Adding the same PNG again must give the same JPEG bytes and therefore the same hash: two
    // cards, one file.
    depot.ajouterPhoto(id, png, std::nullopt);

    auto fichiers = stockage.listerFichiers();
    ASSERT_EQ(fichiers.size(), 1u);
    const std::string hash = texteDe(fichiers[0], "hash");
    auto jpeg = stockage.lireContenu(hash);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->mime, "image/jpeg");
    // These three bytes open a JPEG file, which shows that the PNG was converted and not merely
    // relabelled.
    EXPECT_EQ(jpeg->octets.substr(0, 3), "\xff\xd8\xff");
    EXPECT_EQ(
        fichiers[0],
        (Json{
            {"hash", hash}, {"type", "jpeg"}, {"taille", jpeg->octets.size()}, {"nom", nullptr}}));
    EXPECT_EQ(blocs()[0]["id"], carte);
    EXPECT_EQ(blocs()[0]["cle"], hash);
    EXPECT_EQ(blocs()[1]["cle"], hash);
}

TEST_F(DepotContenuTest, AnUnreadablePictureStoresNothing) {
    // Compared whole afterwards, so a failed import may not even change the stamp.
    const Json avant = stockee(id);
    EXPECT_THROW(depot.ajouterPhoto(id, "pas une image", std::nullopt), media::ErreurMedia);
    EXPECT_EQ(stockee(id), avant);
    EXPECT_TRUE(stockage.listerFichiers().empty());
}

TEST_F(DepotContenuTest, ModelsAreStoredCompressedWithTheirViews) {
    const std::string ifc = "ISO-10303-21;\nHEADER;ENDSEC;DATA;ENDSEC;END-ISO-10303-21;";
    const std::string gz = media::compresserGzip(ifc);
    const std::string carte = depot.ajouterMaquette(
        id, gz, "plan.ifc", static_cast<std::int64_t>(ifc.size()), std::nullopt);
    const std::string texte = depot.ajouterTexte(id, std::nullopt);

    auto contenu = stockage.lireContenu(sha256Hex(gz));
    ASSERT_TRUE(contenu);
    EXPECT_EQ(contenu->mime, "application/gzip");
    // Two sizes are kept: the descriptor holds that of the compressed bytes, the card that of the
    // original model passed by the caller.
    EXPECT_EQ((*stockage.lireDescripteur(sha256Hex(gz)))["taille"], gz.size());
    EXPECT_EQ(blocs()[0]["taille"], ifc.size());
    EXPECT_EQ(blocs()[0]["nom"], "plan.ifc");

    // The view goes right after its model, so the text card that was at index 1 ends up at index
    // 2.
    const std::string vue = depot.ajouterVueMaquette(id, carte, imagePng(), "vue nord");
    ASSERT_EQ(blocs().size(), 3u);
    EXPECT_EQ(blocs()[1]["id"], vue);
    EXPECT_EQ(blocs()[1]["texte"], "vue nord");
    EXPECT_EQ(blocs()[2]["id"], texte);

    // The same model without gzip compression is refused, and the refusal must come before the
    // file is stored.
    EXPECT_THROW(depot.ajouterMaquette(id, ifc, "brut.ifc", 1, std::nullopt), Erreur);
    EXPECT_FALSE(stockage.lireFichier(sha256Hex(ifc)));
}

TEST_F(DepotContenuTest, ADrawingIsStoredAndItsRemovalCleansUp) {
    const std::string photo = depot.ajouterPhoto(id, imagePng(), std::nullopt);
    const std::string origine = texteDe(blocs()[0], "cle");
    // Extra bytes after the image give a new hash while the start still reads as a JPEG, so the
    // drawing can't be mistaken for the original photo's file.
    const std::string dessin = imageJpeg() + "dessin";
    const Json traits = Json::array({{{"c", "#e53935"}, {"w", 4.0}, {"p", {1, 2, 3, 4}}}});

    auto note = depot.enregistrerDessin(id, photo, dessin, traits);
    ASSERT_TRUE(note);
    // The card now shows the drawing, and the hash it had before moves to "origine", which allows
    // the way back.
    EXPECT_EQ(blocs()[0]["cle"], sha256Hex(dessin));
    EXPECT_EQ(blocs()[0]["origine"], origine);
    EXPECT_EQ(blocs()[0]["traits"], traits);
    EXPECT_TRUE(stockage.lireFichier(sha256Hex(dessin)));

    // No image and no strokes means the drawing is taken off: the original hash returns to "cle",
    // and the drawing's file goes because nothing uses it any more.
    depot.enregistrerDessin(id, photo, std::nullopt, Json::array());
    EXPECT_EQ(blocs()[0]["cle"], origine);
    EXPECT_FALSE(blocs()[0].contains("origine"));
    EXPECT_FALSE(stockage.lireFichier(sha256Hex(dessin)));

    // The bytes don't start like a JPEG, so the call throws and the card still points to the
    // original.
    EXPECT_THROW(depot.enregistrerDessin(id, photo, std::string("GIF89a"), traits), Erreur);
    EXPECT_EQ(blocs()[0]["cle"], origine);
}

TEST_F(DepotContenuTest, OperationsOnAMissingNoteDoNothing) {
    // The calls return different types, so each is reduced to JSON: false for an empty optional or
    // a refused change, an empty string where a new card's id would be.
    const std::vector<std::pair<const char*, std::function<Json()>>> cas = {
        {"titre", [&] { return Json(depot.titre("absente", "x").has_value()); }},
        {"texte", [&] { return Json(depot.texte("absente", "c", "x").has_value()); }},
        {"placer", [&] { return Json(depot.placer("absente", "c", 0).has_value()); }},
        {"grouper", [&] { return Json(depot.grouper("absente", {"c"}, Json::object())); }},
        {"fusionner", [&] { return Json(depot.fusionner("absente", {"c"}).has_value()); }},
        {"supprimerBloc", [&] { return Json(depot.supprimerBloc("absente", "c").has_value()); }},
        {"ajouterTexte", [&] { return Json(depot.ajouterTexte("absente", std::nullopt)); }},
        {"ajouterTexteApres", [&] { return Json(depot.ajouterTexteApres("absente", "c", "x")); }},
        {"ajouterPdf", [&] { return Json(depot.ajouterPdf("absente", "%PDF", "a", {})); }},
        {"enregistrerDessin",
         [&] {
             return Json(depot.enregistrerDessin("absente", "p", {}, Json::array()).has_value());
         }},
    };
    for (const auto& [nom, appel] : cas) {
        const Json resultat = appel();
        EXPECT_TRUE(resultat == false || resultat == "") << nom << ": " << resultat;
    }
    // The one note is the one made in SetUp: an unknown id must not create a record on the way.
    EXPECT_EQ(depot.toutesNotes().size(), 1u);
    EXPECT_EQ(notifications, 0);
}

}  // namespace
}  // namespace fieldleaf::test
