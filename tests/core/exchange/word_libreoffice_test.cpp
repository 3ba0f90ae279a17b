// A real word processor reads our document: LibreOffice converts it to PDF and
// the PDF's text holds the title, the date line, the cards and the group
// heading in their order.

#include <gtest/gtest.h>

#include "core/i18n/localisation.hpp"
#include "core/pont/operations.hpp"
#include "tests/core/exchange/fixture.hpp"
#include "tests/core/exchange/word_lecture.hpp"

namespace fieldleaf::test {
namespace {

namespace fs = std::filesystem;

// Goes through the external tools from end to end, and is skipped rather than failed on a machine
// without soffice or pdftotext.
TEST(WordLibreOffice, LeTraitementDeTexteLitLeDocument) {
    if (lancer("command -v soffice").code != 0)
        GTEST_SKIP() << "soffice (LibreOffice) is not installed";
    if (lancer("command -v pdftotext").code != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    DossierTemporaire dossier;
    Magasin magasin{dossier.chemin() / "magasin"};
    // The photo card and the pdf card share this key. The pdf card is expected only as a line of
    // text naming plan.pdf.
    const std::string photo = magasin.fichier(imageJpeg(640, 480));
    Json note = magasin.note(
        Json::array(
            {texte("a", "Premier relevé & <mesures>\n\u2705 Disjoncteur posé"),
             Json{{"id", "p"}, {"type", "photo"}, {"cle", photo}, {"texte", "Tableau électrique"}},
             entete("g", "Étage 2"), texte("b", "Gaine technique", "g"),
             Json{{"id", "d"},
                  {"type", "pdf"},
                  {"cle", photo},
                  {"nom", "plan.pdf"},
                  {"texte", ""},
                  {"groupe", "g"}}}),
        "Visite du chantier");
    const fs::path docx = dossier.chemin() / "visite.docx";
    appeler(magasin.depot, "exporterWord", Json{{"noteId", note["id"]}, {"chemin", docx.string()}});

    // A HOME inside the temporary folder gives soffice a fresh profile, apart from the user's own
    // settings and any running instance. The timeout ends a hung conversion after 180 seconds.
    const fs::path maison = dossier.chemin() / "maison";
    fs::create_directories(maison);
    const Sortie conversion =
        lancer("HOME='" + maison.string() +
               "' timeout 180 soffice --headless --convert-to pdf --outdir '" +
               dossier.chemin().string() + "' '" + docx.string() + "'");
    const fs::path pdf = dossier.chemin() / "visite.pdf";
    // The PDF's presence decides, not the exit code of soffice; its output is shown when nothing
    // was written.
    ASSERT_TRUE(fs::exists(pdf)) << conversion.texte;
    const Sortie texteConverti = lancer("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
    ASSERT_EQ(texteConverti.code, 0) << texteConverti.texte;

    const std::string date = i18n::Localisation("fr").dateLongue(texteDe(note, "modifie_le"));
    // Each search starts where the previous match ended, so the loop checks order as well as
    // presence. Offsets are in bytes: a "Visite du chantier" found at 0 moves the next search to
    // 18.
    std::size_t pos = 0;
    for (const std::string& attendu :
         {std::string("Visite du chantier"), date, std::string("Premier relevé & <mesures>"),
          std::string("Disjoncteur posé"), std::string("Tableau électrique"),
          std::string("Étage 2"), std::string("Gaine technique"),
          std::string("Document joint : plan.pdf")}) {
        const std::size_t trouve = texteConverti.texte.find(attendu, pos);
        ASSERT_NE(trouve, std::string::npos) << "« " << attendu << " » after " << pos << " in\n"
                                             << texteConverti.texte;
        pos = trouve + attendu.size();
    }
    // The picture is in the PDF.
    const Sortie images = lancer("pdfimages -list '" + pdf.string() + "'");
    EXPECT_NE(images.texte.find("640   480"), std::string::npos) << images.texte;
}

}  // namespace
}  // namespace fieldleaf::test
