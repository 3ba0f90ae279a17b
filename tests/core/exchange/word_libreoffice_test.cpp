// A real word processor reads our document: LibreOffice converts it to PDF and
// the PDF's text holds the title, the date line, the cards and the group
// heading in their order; checklist lines made by the editor follow each other
// with no blank line, and their marks are drawn, not the missing-glyph box
// (the page rendered and each mark's ink compared with that box, drawn for a
// code point no font has). One conversion, about 2 s.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "core/i18n/localisation.hpp"
#include "core/pont/operations.hpp"
#include "tests/core/exchange/fixture.hpp"
#include "tests/core/exchange/word_lecture.hpp"

namespace fieldleaf::test {
namespace {

namespace fs = std::filesystem;

// A word of the PDF's text layer and its box, in points.
struct Mot {
    std::string texte;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::vector<Mot> motsPremierePage(const fs::path& pdf) {
    const Sortie sortie = lancer("pdftotext -bbox -f 1 -l 1 '" + pdf.string() + "' -");
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(sortie.texte.c_str())) << sortie.texte;
    std::vector<Mot> mots;
    for (auto x : doc.select_nodes("//word")) {
        auto w = x.node();
        mots.push_back({w.text().get(), w.attribute("xMin").as_double(),
                        w.attribute("yMin").as_double(), w.attribute("xMax").as_double(),
                        w.attribute("yMax").as_double()});
    }
    return mots;
}

const Mot& trouver(const std::vector<Mot>& mots, std::string_view debut) {
    for (const Mot& m : mots)
        if (m.texte.starts_with(debut)) return m;
    ADD_FAILURE() << "no word starting with " << debut;
    static const Mot aucun;
    return aucun;
}

// The shape of a glyph's ink where the page draws `mot`: its height over its
// width, and how much of its inner half holds ink (a box's is empty).
struct Encre {
    double rapport = 0;
    double interieur = 0;
};

Encre encre(const fs::path& pdf, const Mot& mot, const fs::path& dossier) {
    constexpr double kPointsEnPixels = 288.0 / 72.0;
    const auto px = [](double points) { return static_cast<long>(points * kPointsEnPixels); };
    const fs::path image = dossier / "mot";
    const Sortie rendu = lancer("pdftoppm -r 288 -gray -f 1 -l 1 -singlefile -x " +
                                std::to_string(px(mot.x0)) + " -y " + std::to_string(px(mot.y0)) +
                                " -W " + std::to_string(px(mot.x1 - mot.x0) + 1) + " -H " +
                                std::to_string(px(mot.y1 - mot.y0) + 1) + " '" + pdf.string() +
                                "' '" + image.string() + "'");
    EXPECT_EQ(rendu.code, 0) << rendu.texte;
    std::ifstream flux(image.string() + ".pgm", std::ios::binary);
    std::string magie;
    int largeur = 0, hauteur = 0, maximum = 0;
    flux >> magie >> largeur >> hauteur >> maximum;
    flux.get();
    const std::string pixels{std::istreambuf_iterator<char>(flux), {}};
    EXPECT_EQ(magie, "P5");
    if (pixels.size() < static_cast<std::size_t>(largeur) * hauteur) return {};
    const auto noir = [&](int x, int y) {
        return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * largeur + x]) < 128;
    };
    int gauche = largeur, droite = -1, haut = hauteur, bas = -1;
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
            if (noir(x, y)) {
                gauche = std::min(gauche, x), droite = std::max(droite, x);
                haut = std::min(haut, y), bas = std::max(bas, y);
            }
    if (droite < 0) return {};
    const int l = droite - gauche + 1, h = bas - haut + 1;
    int dedans = 0, encreDedans = 0;
    for (int y = haut + h / 4; y <= bas - h / 4; ++y)
        for (int x = gauche + l / 4; x <= droite - l / 4; ++x) {
            ++dedans;
            encreDedans += noir(x, y);
        }
    return {static_cast<double>(h) / l, dedans ? static_cast<double>(encreDedans) / dedans : 0};
}

TEST(WordLibreOffice, LeTraitementDeTexteLitLeDocument) {
    if (lancer("command -v soffice").code != 0)
        GTEST_SKIP() << "soffice (LibreOffice) is not installed";
    if (lancer("command -v pdftotext").code != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    DossierTemporaire dossier;
    Magasin magasin{dossier.chemin() / "magasin"};
    // As the editor stores a list: a br ends each line it put a mark on.
    Json courses = texte("c", "Courses\n\u2B1C pain\n\u2705 lait");
    courses["html"] =
        "<div><b>Courses</b></div><div>\u2B1C pain<br></div><div>\u2705 lait<br></div>";
    const std::string photo = magasin.fichier(imageJpeg(640, 480));
    Json note = magasin.note(
        Json::array(
            {texte("a", "Premier relevé & <mesures>\n\u2705 Disjoncteur posé"), courses,
             texte("t", "Témoin \u0378"),
             Json{{"id", "p"}, {"type", "photo"}, {"cle", photo}, {"texte", "Tableau électrique"}},
             entete("g", "Étage 2"), texte("b", "Gaine technique", "g"),
             Json{{"id", "d"},
                  {"type", "pdf"},
                  {"cle", photo},
                  {"nom", "plan.pdf"},
                  {"texte", ""},
                  {"groupe", "g"},
                  {"suite", Json::array({{{"id", "m"},
                                          {"type", "maquette"},
                                          {"cle", photo},
                                          {"nom", "maison.ifc"}}})}}}),
        "Visite du chantier");
    const fs::path docx = dossier.chemin() / "visite.docx";
    appeler(magasin.depot, "exporterWord", Json{{"noteId", note["id"]}, {"chemin", docx.string()}});

    const fs::path maison = dossier.chemin() / "maison";
    fs::create_directories(maison);
    const Sortie conversion =
        lancer("HOME='" + maison.string() +
               "' timeout 180 soffice --headless --convert-to pdf --outdir '" +
               dossier.chemin().string() + "' '" + docx.string() + "'");
    const fs::path pdf = dossier.chemin() / "visite.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << conversion.texte;
    const Sortie texteConverti = lancer("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
    ASSERT_EQ(texteConverti.code, 0) << texteConverti.texte;

    const std::string date = i18n::Localisation("fr").dateLongue(texteDe(note, "modifie_le"));
    std::size_t pos = 0;
    for (const std::string& attendu :
         {std::string("Visite du chantier"), date, std::string("Premier relevé & <mesures>"),
          std::string("Disjoncteur posé"), std::string("Courses"), std::string("pain"),
          std::string("lait"), std::string("Tableau électrique"), std::string("Étage 2"),
          std::string("Gaine technique"), std::string("Document joint : plan.pdf"),
          std::string("Maquette jointe : maison.ifc")}) {
        const std::size_t trouve = texteConverti.texte.find(attendu, pos);
        ASSERT_NE(trouve, std::string::npos) << "« " << attendu << " » after " << pos << " in\n"
                                             << texteConverti.texte;
        pos = trouve + attendu.size();
    }
    EXPECT_EQ(texteConverti.texte.find("\U0001F4C4"), std::string::npos);

    // The list's lines one line height apart, not two.
    const auto mots = motsPremierePage(pdf);
    const Mot& pain = trouver(mots, "pain");
    const Mot& lait = trouver(mots, "lait");
    EXPECT_LT(lait.y0 - pain.y0, 1.5 * (pain.y1 - pain.y0)) << pain.y0 << " " << lait.y0;

    // The marks are glyphs: neither has the shape of the missing-glyph box
    // (a hollow upright rectangle), and the ticked one has ink inside.
    const Encre boite = encre(pdf, trouver(mots, "\u0378"), dossier.chemin());
    ASSERT_GT(boite.rapport, 1.3) << "the control is not drawn as the missing-glyph box";
    ASSERT_LT(boite.interieur, 0.02);
    const Encre ouverte = encre(pdf, trouver(mots, "\u2610"), dossier.chemin());
    const Encre cochee = encre(pdf, trouver(mots, "\u2611"), dossier.chemin());
    for (const auto& [nom, marque] : {std::pair{"open", ouverte}, std::pair{"ticked", cochee}})
        EXPECT_GT(std::abs(marque.rapport - boite.rapport) + std::abs(marque.interieur), 0.25)
            << nom << " mark drawn as the missing-glyph box: " << marque.rapport << " "
            << marque.interieur;
    EXPECT_GT(cochee.interieur, ouverte.interieur + 0.03);

    // The picture is in the PDF.
    const Sortie images = lancer("pdfimages -list '" + pdf.string() + "'");
    EXPECT_NE(images.texte.find("640   480"), std::string::npos) << images.texte;
}

}  // namespace
}  // namespace fieldleaf::test
