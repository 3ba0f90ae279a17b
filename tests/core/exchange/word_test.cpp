// The Word document read back member by member and parsed as XML: the parts
// and their order, the body built from the note's cards, texts, pictures and
// their frames, and the failures of the export.

#include <vips/vips8>

#include <future>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"
#include "core/exchange/word/image_word.hpp"
#include "core/exchange/word/texte_word.hpp"
#include "core/exchange/zip.hpp"
#include "core/i18n/localisation.hpp"
#include "core/markup/balisage.hpp"
#include "core/media/vips.hpp"
#include "core/pont/aiguilleur.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/moteur.hpp"
#include "tests/core/exchange/fixture.hpp"
#include "tests/core/exchange/word_lecture.hpp"

namespace fieldleaf::test {
namespace {

namespace fs = std::filesystem;
namespace word = echange::word;

// The same input goes through both functions so that their difference shows: texteRun swaps the
// checklist marks and escapes, while echapperXml escapes and drops illegal characters but leaves
// the marks as typed. U+2705 with or without the selector U+FE0F ends as U+2611 U+FE0E; U+2B1C
// ends as a bare U+2610, its selector gone.
TEST(TexteWord, MarquesEtEchappement) {
    struct Cas {
        const char* nom;
        std::string entree;
        std::string run;     // texteRun
        std::string simple;  // echapperXml only (the core properties' title)
    };
    // The control-character case gives its length, 8, because the literal holds a NUL that would
    // otherwise end the string after "b". Its pieces are split because b and c are hex digits and
    // would be read into the escape before them. Tab, newline and carriage return survive, as XML
    // 1.0 allows them, and so does U+FFFD, unlike U+FFFE and U+FFFF.
    const std::vector<Cas> cas = {
        {"case vide", "\u2B1C a", "\u2610 a", "\u2B1C a"},
        {"case vide et sélecteur", "\u2B1C\uFE0F a", "\u2610 a", "\u2B1C\uFE0F a"},
        {"case cochée", "\u2705 b", "\u2611\uFE0E b", "\u2705 b"},
        {"case cochée et sélecteur", "x \u2705\uFE0F", "x \u2611\uFE0E", "x \u2705\uFE0F"},
        {"entités", "a&b<c>d\"e'", "a&amp;b&lt;c&gt;d&quot;e'", "a&amp;b&lt;c&gt;d&quot;e'"},
        {"contrôles retirés",
         std::string("a\x07"
                     "b\x00"
                     "c\x0B\x0C\x1F",
                     8) +
             "\t\n\r",
         "abc\t\n\r", "abc\t\n\r"},
        {"non-caractères retirés", "a\uFFFEb\uFFFFc\uFFFDd", "abc\uFFFDd", "abc\uFFFDd"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(word::texteRun(c.entree), c.run) << c.nom;
        EXPECT_EQ(word::echapperXml(c.entree), c.simple) << c.nom;
    }
}

// A regional tag is reduced to the one region kept for its language, so en-US gives en-GB. An
// unknown or empty language falls back to French here, whereas the export operation answers an
// unknown one such as zz with the error "argument".
TEST(TexteWord, LangueDuDocument) {
    const std::vector<std::pair<std::string, std::string>> cas = {
        {"fr", "fr-FR"},    {"en", "en-GB"}, {"es", "es-ES"}, {"de", "de-DE"},
        {"en-US", "en-GB"}, {"pt", "fr-FR"}, {"", "fr-FR"}};
    for (const auto& [langue, attendu] : cas)
        EXPECT_EQ(word::langueDocument(langue), attendu) << langue;
}

// Sizes are in twentieths of a point. The width starts at 3100 and the height follows the
// picture's ratio; if the height would pass 4340, it is set to 4340 and the width is reduced
// instead. For 9x16, 3100 * 16 / 9 is about 5511, so the frame becomes 4340 high and 4340 * 9 / 16
// = 2441 wide.
TEST(ImageWord, Cadres) {
    struct Cas {
        int l, h, largeur, hauteur;
    };
    // 5x7 lands exactly on the height limit and keeps its full width, which pins the comparison at
    // the boundary. A zero or negative side has no usable ratio and gets the 4:3 frame, 3100 by
    // 2325, so no division by zero can reach the document.
    const std::vector<Cas> cas = {
        {4, 3, 3100, 2325},  {1600, 1200, 3100, 2325}, {3, 4, 3100, 4133},
        {9, 16, 2441, 4340}, {1, 1, 3100, 3100},       {5, 7, 3100, 4340},  // 4340 exactly
        {10, 1, 3100, 310},  {0, 0, 3100, 2325},       {-3, 4, 3100, 2325},
    };
    for (const Cas& c : cas) {
        const auto cadre = word::cadreImage(c.l, c.h);
        EXPECT_EQ(cadre.largeur, c.largeur) << c.l << "x" << c.h;
        EXPECT_EQ(cadre.hauteur, c.hauteur) << c.l << "x" << c.h;
    }
    // Real bytes: their decoded size; bytes that do not decode get 4:3.
    const auto portrait = word::cadreImage(imagePng(90, 160));
    EXPECT_EQ(portrait.largeur, 2441);
    EXPECT_EQ(portrait.hauteur, 4340);
    const auto paysage = word::cadreImage(imageJpeg(400, 300));
    EXPECT_EQ(paysage.hauteur, 2325);
    // These 16 bytes open like a JPEG but hold no picture, so a check of the first bytes alone
    // would not be enough to find a size.
    const auto illisible = word::cadreImage(std::string("\xFF\xD8 pas une image", 16));
    EXPECT_EQ(illisible.hauteur, 2325);
    EXPECT_EQ(word::extensionImage(imagePng(2, 2)), "png");
    EXPECT_EQ(word::extensionImage(imageJpeg(2, 2)), "jpeg");
    // Empty bytes still need a file extension, and they get the same one as a JPEG.
    EXPECT_EQ(word::extensionImage(""), "jpeg");
}

// Each test gets a new store in a temporary folder of its own. The folder is declared before the
// store because the store's path is built from it, and it is therefore destroyed after it.
class WordTest : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    Magasin magasin{dossier.chemin() / "magasin"};

    // Exports through the real operation and checks that it returns the path it was given. Each
    // call writes the same sortie.docx, so a second export replaces the file of the first. The
    // time is fixed unless the test passes its own, which keeps the dates in the document
    // predictable.
    fs::path exporter(const Json& note, Json arguments = Json::object()) {
        const fs::path chemin = dossier.chemin() / "sortie.docx";
        arguments["noteId"] = note["id"];
        arguments["chemin"] = chemin.string();
        if (!arguments.contains("maintenant")) arguments["maintenant"] = "2025-03-01T08:15:30.123Z";
        Json r = appeler(magasin.depot, "exporterWord", arguments);
        EXPECT_EQ(r["chemin"], chemin.string());
        return chemin;
    }
    Docx lire(const Json& note, Json arguments = Json::object()) {
        return Docx(exporter(note, std::move(arguments)));
    }
    // Turns the outcome of an export into a word that a table can compare: "ok" or the code of the
    // Erreur thrown. The arguments go through untouched, without the defaults that exporter adds,
    // so a case can leave out noteId or chemin. An exception of another type escapes and fails the
    // test.
    std::string code(Json arguments) {
        try {
            appeler(magasin.depot, "exporterWord", arguments);
            return "ok";
        } catch (const Erreur& e) {
            return e.code();
        }
    }
};

// The title has outer spaces, a checklist mark and XML characters, so this one note shows
// trimming, escaping and the choice not to swap marks in the properties. The language is German to
// prove that the argument reaches the styles.
TEST_F(WordTest, PaquetEtPartiesFixes) {
    Json note = magasin.note(Json::array({texte("a", "x")}), " Titre \u2B1C & <fin> ");
    Docx docx = lire(note, Json{{"langue", "de"}});

    std::vector<std::string> noms;
    for (const auto& m : docx.membres) {
        noms.push_back(m.nom);
        EXPECT_EQ(m.methode, 8) << m.nom << " deflated";
    }
    // The whole list is compared, order included, so a note without pictures must produce no media
    // member at all. Adding a part to the package means changing this list.
    EXPECT_EQ(noms, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels",
                                              "docProps/core.xml", "word/document.xml",
                                              "word/styles.xml", "word/_rels/document.xml.rels"}));
    // The declaration must be at the very first byte: XML allows nothing before it, not even a
    // space or a line break.
    for (const std::string& nom : noms)
        EXPECT_TRUE(docx.texte(nom).starts_with(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"))
            << nom;

    auto types = docx.xml("[Content_Types].xml").child("Types");
    EXPECT_STREQ(types.attribute("xmlns").value(),
                 "http://schemas.openxmlformats.org/package/2006/content-types");
    // Default gives a content type by extension, Override by part name. Both are gathered in maps
    // so that their order in the file does not matter.
    std::map<std::string, std::string> defauts, surcharges;
    for (auto d : types.children("Default"))
        defauts[d.attribute("Extension").value()] = d.attribute("ContentType").value();
    for (auto o : types.children("Override"))
        surcharges[o.attribute("PartName").value()] = o.attribute("ContentType").value();
    // Both picture extensions are declared even though this note has no picture, so the part stays
    // the same whatever the note holds.
    EXPECT_EQ(defauts, (std::map<std::string, std::string>{
                           {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
                           {"xml", "application/xml"},
                           {"jpeg", "image/jpeg"},
                           {"png", "image/png"}}));
    // A part missing from the map reads as an empty string and fails the comparison. Overrides
    // beyond these three would not be noticed here.
    EXPECT_EQ(surcharges["/word/document.xml"],
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    EXPECT_EQ(surcharges["/word/styles.xml"],
              "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    EXPECT_EQ(surcharges["/docProps/core.xml"],
              "application/vnd.openxmlformats-package.core-properties+xml");

    // Each relation reads as id, type and target. Targets are relative to the folder of the part
    // that owns the relations: word/document.xml from the package root, but plain styles.xml from
    // the document.
    EXPECT_EQ(
        relations(docx.xml("_rels/.rels")),
        (std::vector<std::string>{"rId1 "
                                  "http://schemas.openxmlformats.org/officeDocument/2006/"
                                  "relationships/officeDocument word/document.xml",
                                  "rId2 "
                                  "http://schemas.openxmlformats.org/package/2006/relationships/"
                                  "metadata/core-properties docProps/core.xml"}));
    EXPECT_EQ(
        relations(docx.xml("word/_rels/document.xml.rels")),
        (std::vector<std::string>{
            "rIdStyles http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles "
            "styles.xml"}));

    auto coeur = docx.xml("docProps/core.xml").child("cp:coreProperties");
    // The title as typed (trimmed), without the checklist replacement.
    EXPECT_EQ(std::string(coeur.child("dc:title").text().get()), "Titre \u2B1C & <fin>");
    // The element itself is checked first, because pugixml also gives an empty text for a node
    // that does not exist. The creator has to be present and blank.
    EXPECT_TRUE(coeur.child("dc:creator"));
    EXPECT_STREQ(coeur.child("dc:creator").text().get(), "");
    // The milliseconds are cut, not rounded into the seconds: 08:15:30.123Z becomes 08:15:30Z.
    // Both properties carry the same instant.
    for (const char* date : {"dcterms:created", "dcterms:modified"}) {
        EXPECT_STREQ(coeur.child(date).text().get(), "2025-03-01T08:15:30Z") << date;
        EXPECT_STREQ(coeur.child(date).attribute("xsi:type").value(), "dcterms:W3CDTF");
    }
    EXPECT_STREQ(coeur.attribute("xmlns:dcterms").value(), "http://purl.org/dc/terms/");

    const auto& stylesXml = docx.xml("word/styles.xml");
    auto rpr =
        stylesXml.child("w:styles").child("w:docDefaults").child("w:rPrDefault").child("w:rPr");
    EXPECT_STREQ(rpr.child("w:lang").attribute("w:val").value(), "de-DE");
    // Word picks a font by kind of script, so the four slots are set together; a missing one would
    // let some characters fall back to another font.
    for (const char* a : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
        EXPECT_STREQ(rpr.child("w:rFonts").attribute(a).value(), "Calibri") << a;
    // Font sizes are in half-points: 22 is 11 pt, and the 40, 20 and 28 of the styles below are
    // 20, 10 and 14 pt.
    EXPECT_STREQ(rpr.child("w:sz").attribute("w:val").value(), "22");
    struct Style {
        const char* id;
        const char* nom;
        const char* couleur;
        const char* taille;
    };
    // The ids are what the paragraphs of the body refer to, while the names are Word's built-in
    // English ones, by which it recognises its own title and heading styles. Changing an id here
    // means changing it in the body too.
    for (const Style& s :
         {Style{"Titre", "Title", "1F3864", "40"}, Style{"SousTitre", "Subtitle", "595959", "20"},
          Style{"Titre1", "heading 1", "1565C0", "28"}}) {
        auto st =
            stylesXml.select_node(("//w:style[@w:styleId='" + std::string(s.id) + "']").c_str())
                .node();
        ASSERT_TRUE(st) << s.id;
        EXPECT_STREQ(st.child("w:name").attribute("w:val").value(), s.nom);
        EXPECT_STREQ(st.child("w:basedOn").attribute("w:val").value(), "Normal");
        EXPECT_STREQ(st.child("w:next").attribute("w:val").value(), "Normal");
        EXPECT_STREQ(st.child("w:rPr").child("w:color").attribute("w:val").value(), s.couleur);
        EXPECT_STREQ(st.child("w:rPr").child("w:sz").attribute("w:val").value(), s.taille);
    }
    // Keeps a group heading on the same page as the card after it, so that it is not left alone at
    // the foot of a page.
    EXPECT_TRUE(stylesXml.select_node("//w:style[@w:styleId='Titre1']/w:pPr/w:keepNext"));
    EXPECT_TRUE(
        stylesXml.select_node("//w:style[@w:styleId='SousTitre']/w:pPr/w:pBdr/"
                              "w:bottom[@w:val='single'][@w:color='A6A6A6']"));
    EXPECT_TRUE(stylesXml.select_node(
        "//w:style[@w:type='table'][@w:styleId='TableauNormal'][@w:default='1']/w:tblPr/"
        "w:tblCellMar/w:left[@w:w='108']"));

    // The section properties have to be the last child of the body. The page is A4 in twentieths
    // of a point with margins of 1134 (2 cm), which leaves 11906 - 2 * 1134 = 9638: the table
    // width that the card tests expect.
    auto corps = docx.xml("word/document.xml").child("w:document").child("w:body");
    auto sect = corps.last_child();
    EXPECT_STREQ(sect.name(), "w:sectPr");
    EXPECT_STREQ(sect.child("w:pgSz").attribute("w:w").value(), "11906");
    EXPECT_STREQ(sect.child("w:pgSz").attribute("w:h").value(), "16838");
    for (const char* a : {"w:top", "w:right", "w:bottom", "w:left"})
        EXPECT_STREQ(sect.child("w:pgMar").attribute(a).value(), "1134") << a;
    EXPECT_STREQ(sect.child("w:pgMar").attribute("w:header").value(), "567");
    // The body ends with one empty paragraph before the section properties.
    EXPECT_STREQ(sect.previous_sibling().name(), "w:p");
    EXPECT_FALSE(sect.previous_sibling().first_child());
}

// A title made of spaces counts as no title. The document then shows a full phrase in the export's
// language, and the properties use that same phrase.
TEST_F(WordTest, NoteVideOuBlanche) {
    const i18n::Localisation fr("fr");
    Json vide = magasin.note(Json::array(), " ");
    // The file name has its own, shorter fallback: "Note", not the "Note sans titre" written in
    // the document.
    EXPECT_EQ(appeler(magasin.depot, "nomFichierWord", Json{{"noteId", vide["id"]}})["nom"],
              "Note.docx");
    // Even an empty note gives four paragraphs: title, date, the sentence saying it is empty, and
    // the closing empty paragraph.
    Docx docx = lire(vide);
    const auto corps = paragraphesCorps(docx);
    ASSERT_EQ(corps.size(), 4u);
    EXPECT_EQ(corps[0], "[Titre] Note sans titre");
    EXPECT_EQ(corps[1], "[SousTitre] " + fr.dateLongue(texteDe(vide, "modifie_le")));
    EXPECT_EQ(corps[2], "Cette note est vide.");
    EXPECT_EQ(corps[3], "");
    EXPECT_STREQ(
        docx.xml("docProps/core.xml").child("cp:coreProperties").child("dc:title").text().get(),
        "Note sans titre");

    // Blank text cards write nothing: the note reads as empty.
    Json blanche = magasin.note(Json::array({texte("a", " \n "), texte("b", "")}), "Relevé");
    EXPECT_EQ(paragraphesCorps(lire(blanche))[2], "Cette note est vide.");
    EXPECT_EQ(appeler(magasin.depot, "nomFichierWord", Json{{"noteId", blanche["id"]}})["nom"],
              "Relevé.docx");

    // Other languages.
    const i18n::Localisation es("es");
    const auto espagnol = paragraphesCorps(lire(vide, Json{{"langue", "es"}}));
    EXPECT_EQ(espagnol[0], "[Titre] Nota sin título");
    EXPECT_EQ(espagnol[1], "[SousTitre] " + es.dateLongue(texteDe(vide, "modifie_le")));
    EXPECT_EQ(espagnol[2], "Esta nota está vacía.");
    EXPECT_EQ(appeler(magasin.depot, "nomFichierWord",
                      Json{{"noteId", vide["id"]}, {"langue", "de"}})["nom"],
              "Notiz.docx");
    // The outer spaces go first, then each run of characters forbidden in file names becomes a
    // single underscore: ":*" gives one and so does the run of five between c and d, hence
    // a_b_c_d.
    Json interdit = magasin.note(Json::array(), " a/b:*c?\"<>|d ");
    EXPECT_EQ(appeler(magasin.depot, "nomFichierWord", Json{{"noteId", interdit["id"]}})["nom"],
              "a_b_c_d.docx");
}

// In the strings compared, the number is the cell's width, a slash separates the paragraphs inside
// a cell, and "~" stands between a card's table and what follows. The title and the date take
// places 0 and 1, so the cards start at 2.
TEST_F(WordTest, TexteDesCartes) {
    // The card holds its plain text and the same text as HTML, and the formatting can come from
    // the HTML alone. Each div is a line, the middle one empty.
    Json formate = texte("f", "Gras rouge\n\nfin");
    formate["html"] =
        "<div><b>Gras</b> <span class=\"tc-r\"><i>rouge</i></span></div><div><br></div>"
        "<div><span class=\"ts-t\"><u>fin</u></span></div>";
    Json note = magasin.note(
        Json::array({formate, texte("c", "\u2B1C\uFE0F achat\n\u2705 fait & <vu> \"ok\"\x07"),
                     texte("vide", "  ")}),
        "T");
    Docx docx = lire(note);
    const auto corps = paragraphesCorps(docx);
    ASSERT_EQ(corps.size(), 7u) << ::testing::PrintToString(corps);
    EXPECT_EQ(corps[2], "9638:Gras rouge//fin");  // three lines, the middle one empty
    EXPECT_EQ(corps[3], "~");
    EXPECT_EQ(corps[4], "9638:\u2610 achat/\u2611\uFE0E fait & <vu> \"ok\"");
    EXPECT_EQ(corps[5], "~");
    EXPECT_EQ(corps[6], "");  // the blank card wrote nothing: the closing paragraph

    // Run properties, in their order.
    const std::string& xml = docx.texte("word/document.xml");
    // The raw XML is searched because the order of the run properties matters: the schema fixes
    // it, and a lookup by name would not see a wrong one. The space between the two formatted
    // words is a run of its own, and without xml:space="preserve" it could be lost.
    for (const char* attendu :
         {"<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Gras</w:t></w:r>"
          "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"
          "<w:r><w:rPr><w:i/><w:color w:val=\"d32f2f\"/></w:rPr><w:t "
          "xml:space=\"preserve\">rouge</w:t></w:r>",
          "<w:p></w:p>",
          "<w:r><w:rPr><w:b/><w:sz w:val=\"35\"/><w:szCs w:val=\"35\"/><w:u "
          "w:val=\"single\"/></w:rPr>",
          "fait &amp; &lt;vu&gt; &quot;ok&quot;</w:t>"})
        EXPECT_NE(xml.find(attendu), std::string::npos) << attendu << "\n" << xml;
    // The bell typed in the second card must be gone even in escaped form, since XML 1.0 has no
    // way to hold it.
    EXPECT_EQ(xml.find('\x07'), std::string::npos);

    auto tbl = docx.xml("word/document.xml").select_node("//w:tbl").node();
    auto tblPr = tbl.child("w:tblPr");
    EXPECT_STREQ(tblPr.child("w:tblW").attribute("w:w").value(), "9638");
    EXPECT_STREQ(tblPr.child("w:tblW").attribute("w:type").value(), "dxa");
    for (const char* bord : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"})
        EXPECT_STREQ(tblPr.child("w:tblBorders").child(bord).attribute("w:val").value(), "nil")
            << bord;
    // A fixed layout makes Word respect the given widths instead of resizing the columns to fit
    // their content. The grid column below repeats the table's width, so the two have to change
    // together.
    EXPECT_STREQ(tblPr.child("w:tblLayout").attribute("w:type").value(), "fixed");
    EXPECT_STREQ(tblPr.child("w:tblCellMar").child("w:right").attribute("w:w").value(), "200");
    EXPECT_STREQ(tblPr.child("w:tblLook").attribute("w:val").value(), "0000");
    // A card's row moves whole to the next page rather than being cut in two.
    EXPECT_TRUE(tbl.child("w:tr").child("w:trPr").child("w:cantSplit"));
    EXPECT_STREQ(tbl.child("w:tblGrid").child("w:gridCol").attribute("w:w").value(), "9638");
}

TEST_F(WordTest, LignesBr) {
    // A br between texts breaks the line; the lone br of an empty line and the
    // br that ends a line (the editor leaves one after the mark it puts on an
    // empty line) do not, as the text reading counts lines.
    struct Cas {
        const char* nom;
        std::string texte;
        std::string html;
        std::string attendu;
    };
    // In the third case the line is "a", br, br: the first br breaks, the second merely ends the
    // line and is dropped. That leaves "a" and an empty line in one paragraph and "b" in the next,
    // three lines as in the card's plain text "a\n\nb".
    const std::vector<Cas> cas = {
        {"sauts", "un\ndeux\n\ntrois", "<div>un<br>deux</div><div><br></div><div>trois<br></div>",
         "9638:un⏎deux//trois"},
        {"liste de l'éditeur", "Courses\n\u2B1C pain\n\u2705 lait",
         "<div><b>Courses</b></div><div>\u2B1C pain<br></div><div>\u2705 lait<br></div>",
         "9638:Courses/\u2610 pain/\u2611\uFE0E lait"},
        {"deux sauts en fin de ligne", "a\n\nb", "<div><i>a</i><br><br></div><div>b</div>",
         "9638:a⏎/b"},
        {"saut dans la mise en forme", "a\nb\nc", "<div><b>a<br>b</b><br><i>c</i></div>",
         "9638:a⏎b⏎c"},
    };
    for (const Cas& c : cas) {
        Json carte = texte("a", c.texte);
        carte["html"] = c.html;
        // Checks the case itself before the export: the HTML must read back as the card's plain
        // text. Otherwise the expected paragraphs would be compared with a card whose two forms
        // disagree.
        ASSERT_EQ(balisage::lectureTexte(c.html), c.texte) << c.nom;
        const auto corps = paragraphesCorps(lire(magasin.note(Json::array({carte}))));
        // Place 2 is the first card, after the title and the date; at() throws if the export wrote
        // fewer paragraphs.
        EXPECT_EQ(corps.at(2), c.attendu) << c.nom;
    }
}

TEST_F(WordTest, MarquesDansLeurPolice) {
    // Each mark is a run of its own in the marks' font, the text around it in
    // runs with the line's formatting only.
    Json carte = texte("a", "\u2B1C pain \u2705\uFE0F fait");
    carte["html"] = "<div><b>\u2B1C pain \u2705\uFE0F fait</b></div>";
    const Docx docx = lire(magasin.note(Json::array({carte})));
    std::vector<std::string> runs;
    for (auto x : docx.xml("word/document.xml").select_nodes("//w:tbl//w:r")) {
        auto r = x.node();
        // For a run without a font, pugixml gives an empty string through the missing nodes, so
        // the same lookup serves marks and ordinary text, and the emptiness tells them apart
        // below.
        const std::string police = r.child("w:rPr").child("w:rFonts").attribute("w:ascii").value();
        EXPECT_EQ(police, r.child("w:rPr").child("w:rFonts").attribute("w:cs").value());
        EXPECT_TRUE(r.child("w:rPr").child("w:b")) << r.child("w:t").text().get();
        // The schema puts the font first among the run properties. A mark's run must therefore
        // start with it, while ordinary text starts with its bold.
        EXPECT_STREQ(r.child("w:rPr").first_child().name(), police.empty() ? "w:b" : "w:rFonts");
        runs.push_back((police.empty() ? "" : "[" + police + "]") + r.child("w:t").text().get());
    }
    // The text selector U+FE0E stays in the same run as its mark, and the spaces around a mark
    // stay with the ordinary text.
    EXPECT_EQ(runs, (std::vector<std::string>{"[Segoe UI Symbol]\u2610", " pain ",
                                              "[Segoe UI Symbol]\u2611\uFE0E", " fait"}));
}

// Group titles are trimmed, and an empty one is replaced by the word "Groupe". A card outside the
// groups comes without a heading.
TEST_F(WordTest, GroupesFiltres) {
    Json note = magasin.note(
        Json::array({texte("f1", "libre"), entete("g1", " Façade "), texte("m1", "un", "g1"),
                     texte("m2", "deux", "g1"), entete("g2", ""), texte("m3", "trois", "g2")}));
    // The date line is copied from a second export of the same note, so this test compares the
    // order of headings and cards and leaves the date's wording to NoteVideOuBlanche.
    EXPECT_EQ(
        paragraphesCorps(lire(note)),
        (std::vector<std::string>{"[Titre] Chantier", paragraphesCorps(lire(note))[1], "9638:libre",
                                  "~", "[Titre1] Façade", "9638:un", "~", "9638:deux", "~",
                                  "[Titre1] Groupe", "9638:trois", "~", ""}));
    // Choosing a card brings its group's heading along, although the heading's id is not in the
    // list. The group's other card and the group left without a chosen card disappear.
    const auto choisis = paragraphesCorps(lire(note, Json{{"cartes", Json::array({"m2"})}}));
    EXPECT_EQ(std::vector<std::string>(choisis.begin() + 2, choisis.end()),
              (std::vector<std::string>{"[Titre1] Façade", "9638:deux", "~", ""}));
    const auto libres = paragraphesCorps(lire(note, Json{{"cartes", Json::array({"f1"})}}));
    EXPECT_EQ(std::vector<std::string>(libres.begin() + 2, libres.end()),
              (std::vector<std::string>{"9638:libre", "~", ""}));
    // An empty list means that no card is chosen, and the note reads as empty. This differs from
    // leaving the argument out, which exports the whole note.
    const auto aucune = paragraphesCorps(lire(note, Json{{"cartes", Json::array()}}));
    EXPECT_EQ(aucune[2], "Cette note est vide.");
}

// A card with attachments becomes one table row per item: a left cell of 3300 for the picture or
// the file's label, and a right one of 6338 for the text, together the full 9638. The card's text
// goes beside its first item, and the rows of its suite have an empty right cell.
TEST_F(WordTest, PhotosEtPartiesJointes) {
    const std::string png = imagePng(400, 300);
    const std::string portrait = imageJpeg(300, 400);
    const std::string etroite = imageJpeg(90, 160);
    const std::string origine = imageJpeg(160, 90);
    // Starts like a JPEG but does not decode. The export still has to put it in the document as it
    // is, with the fallback frame.
    const std::string cassee = "\xFF\xD8 rien de lisible";
    const std::string hPng = magasin.fichier(png, "png");
    const std::string hPortrait = magasin.fichier(portrait);
    const std::string hEtroite = magasin.fichier(etroite);
    const std::string hOrigine = magasin.fichier(origine);
    const std::string hCassee = magasin.fichier(cassee);
    Json carte{{"id", "p"},
               {"type", "photo"},
               {"cle", hPng},
               {"texte", "Com1\nCom2"},
               {"suite", Json::array({{{"id", "s1"}, {"cle", hPortrait}},
                                      {{"id", "s2"}, {"cle", hEtroite}, {"origine", hOrigine}}})}};
    // Covers the items that are not plain pictures: a PDF without a name, labelled document.pdf, a
    // model labelled with its own name, and a key the store does not hold, which gives a sentence
    // instead of a picture. Suite items without a type are treated as photos.
    Json autre{
        {"id", "q"},
        {"type", "pdf"},
        {"cle", hCassee},
        {"nom", ""},
        {"texte", ""},
        {"suite",
         Json::array({{{"id", "t1"}, {"type", "maquette"}, {"cle", hCassee}, {"nom", "Bât.ifc"}},
                      {{"id", "t2"}, {"cle", std::string(64, 'a')}},
                      {{"id", "t3"}, {"cle", hCassee}},
                      {{"id", "t4"}, {"cle", hPng}}})}};
    Json note = magasin.note(Json::array({carte, autre}));

    // Both items ask for their undrawn picture, but p has none and keeps its own key. For s2 the
    // choice changes the picture and therefore its frame, from 9:16 to 16:9.
    Docx docx = lire(note, Json{{"photos", Json{{"s2", "origine"}, {"p", "origine"}}}});
    const auto corps = paragraphesCorps(docx);
    EXPECT_EQ(std::vector<std::string>(corps.begin() + 2, corps.end()),
              (std::vector<std::string>{"3300:<img 1>|6338:Com1/Com2", "~",
                                        "3300:<img 2>|6338:", "~", "3300:<img 3>|6338:", "~",
                                        "3300:Document joint : document.pdf|6338:", "~",
                                        "3300:Maquette jointe : Bât.ifc|6338:", "~",
                                        "3300:Photo non disponible sur cet appareil|6338:", "~",
                                        "3300:<img 4>|6338:", "~", "3300:<img 5>|6338:", "~", ""}));

    // Members: the pictures stored, in order; the same picture twice is stored twice.
    std::vector<std::string> medias;
    for (const auto& m : docx.membres)
        if (m.nom.starts_with("word/media/")) {
            medias.push_back(m.nom);
            // Method 0 is stored without compression, unlike the XML parts: JPEG and PNG data is
            // already compressed.
            EXPECT_EQ(m.methode, 0) << m.nom;
        }
    EXPECT_EQ(medias, (std::vector<std::string>{"word/media/photo1.png", "word/media/photo2.jpeg",
                                                "word/media/photo3.jpeg", "word/media/photo4.jpeg",
                                                "word/media/photo5.png"}));
    EXPECT_EQ(docx.texte("word/media/photo1.png"), png);
    EXPECT_EQ(docx.texte("word/media/photo3.jpeg"), origine);  // the undrawn picture chosen
    EXPECT_EQ(docx.texte("word/media/photo4.jpeg"), cassee);
    const auto rels = relations(docx.xml("word/_rels/document.xml.rels"));
    // One relation for the styles and five for the pictures. The styles come first, so index 3 is
    // the third picture.
    ASSERT_EQ(rels.size(), 6u);
    EXPECT_EQ(rels[3],
              "rIdImg3 http://schemas.openxmlformats.org/officeDocument/2006/relationships/image "
              "media/photo3.jpeg");

    // Frames: 4:3, 3:4, the chosen 16:9 picture, 4:3 for what does not decode.
    struct Cadre {
        const char* cx;
        const char* cy;
    };
    // These are the frames of cadreImage in EMU, 635 for each twentieth of a point: 3100 * 635 =
    // 1968500. For the 160x90 picture the height is 3100 * 90 / 160 = 1743.75, rounded to 1744,
    // and 1744 * 635 = 1107440.
    const std::vector<Cadre> cadres = {{"1968500", "1476375"},
                                       {"1968500", "2624455"},
                                       {"1968500", "1107440"},
                                       {"1968500", "1476375"},
                                       {"1968500", "1476375"}};
    std::size_t i = 0;
    for (auto x : docx.xml("word/document.xml").select_nodes("//wp:inline")) {
        // Stops before reading past the table if there are too many pictures; the count after the
        // loop catches too few.
        ASSERT_LT(i, cadres.size());
        auto inl = x.node();
        const std::string n = std::to_string(i + 1);
        EXPECT_STREQ(inl.child("wp:extent").attribute("cx").value(), cadres[i].cx) << n;
        EXPECT_STREQ(inl.child("wp:extent").attribute("cy").value(), cadres[i].cy) << n;
        EXPECT_STREQ(inl.attribute("distT").value(), "0");
        EXPECT_EQ(inl.child("wp:docPr").attribute("name").value(), "Photo " + n);
        auto pic = inl.child("a:graphic").child("a:graphicData").child("pic:pic");
        EXPECT_STREQ(inl.child("a:graphic").child("a:graphicData").attribute("uri").value(),
                     "http://schemas.openxmlformats.org/drawingml/2006/picture");
        // One number, counted from 1 over the pictures actually embedded, links the drawing, its
        // relation rIdImg and the media file. An item shown as a sentence takes no number, so the
        // picture after the missing one is 4, not 5.
        EXPECT_EQ(pic.child("pic:nvPicPr").child("pic:cNvPr").attribute("id").value(), n);
        EXPECT_EQ(pic.child("pic:blipFill").child("a:blip").attribute("r:embed").value(),
                  "rIdImg" + n);
        // The size is written twice, on the inline frame and on the picture's shape, and both must
        // agree or the picture would be stretched within its frame.
        EXPECT_STREQ(pic.child("pic:spPr").child("a:xfrm").child("a:ext").attribute("cx").value(),
                     cadres[i].cx);
        EXPECT_STREQ(pic.child("pic:spPr").child("a:prstGeom").attribute("prst").value(), "rect");
        EXPECT_STREQ(inl.child("wp:cNvGraphicFramePr")
                         .child("a:graphicFrameLocks")
                         .attribute("noChangeAspect")
                         .value(),
                     "1");
        ++i;
    }
    EXPECT_EQ(i, cadres.size());
    // Texts of the attached files and the missing picture are italic.
    EXPECT_EQ(docx.xml("word/document.xml").select_nodes("//w:r[w:rPr/w:i]").size(), 3u);
}

TEST_F(WordTest, EchecsEtEcritureAtomique) {
    Json note = magasin.note(Json::array({texte("a", "x")}));
    const fs::path chemin = dossier.chemin() / "doc.docx";
    // The earlier content is a witness: an export that opened the target before it had succeeded
    // would empty or overwrite it.
    ecrireTexte(chemin, "ancien");
    struct Cas {
        const char* nom;
        Json arguments;
        std::string code;
    };
    // The cartes case passes an object where a list of ids is expected, and the photos case a
    // number where a choice by name is expected. The missing folder gives "fichier", which
    // separates a failed write from a bad argument.
    const std::vector<Cas> cas = {
        {"note inconnue", Json{{"noteId", "nope"}, {"chemin", chemin.string()}}, "introuvable"},
        {"sans chemin", Json{{"noteId", note["id"]}}, "argument"},
        {"chemin vide", Json{{"noteId", note["id"]}, {"chemin", ""}}, "argument"},
        {"cartes",
         Json{{"noteId", note["id"]}, {"chemin", chemin.string()}, {"cartes", Json{{"a", 1}}}},
         "argument"},
        {"photos",
         Json{{"noteId", note["id"]}, {"chemin", chemin.string()}, {"photos", Json{{"p", 1}}}},
         "argument"},
        {"langue", Json{{"noteId", note["id"]}, {"chemin", chemin.string()}, {"langue", "zz"}},
         "argument"},
        {"dossier absent",
         Json{{"noteId", note["id"]},
              {"chemin", (dossier.chemin() / "absent" / "d.docx").string()}},
         "fichier"},
    };
    for (const Cas& c : cas) EXPECT_EQ(code(c.arguments), c.code) << c.nom;
    // The file in place was never touched, and no partial file is left.
    EXPECT_EQ(lireTexte(chemin), "ancien");
    for (const auto& e : fs::directory_iterator(dossier.chemin()))
        EXPECT_FALSE(e.path().filename().string().ends_with(".partiel")) << e.path();

    // A deleted note gives the same code as an id that was never known.
    Json supprimee = magasin.note(Json::array());
    magasin.depot.supprimer(texteDe(supprimee, "id"));
    EXPECT_EQ(code(Json{{"noteId", supprimee["id"]}, {"chemin", chemin.string()}}), "introuvable");

    // The same path then succeeds, which shows that the failures above came from their arguments.
    // The export also replaces the earlier text file, as the target now opens as an archive.
    EXPECT_EQ(code(Json{{"noteId", note["id"]}, {"chemin", chemin.string()}}), "ok");
    EXPECT_TRUE(zip::contientMembre(chemin, "word/document.xml"));
}

// Over the real lanes: the record read on the engine, the document made on the
// worker lane through its own connection to the store; a photo added just
// before the export is in it.
TEST(WordVoies, ExportSurLesVoies) {
    // Each object is built on the ones before it, and they are destroyed in reverse: the
    // dispatcher goes before the engine, and the folder is removed last, once nothing uses the
    // store.
    DossierTemporaire dossier;
    HorlogeReglable horloge{kInstant};
    Moteur moteur(dossier.chemin() / "donnees", horloge);
    // The store is opened on the engine, and get() waits for it, so the calls that follow find it
    // ready.
    moteur.executer([](Depot& d) { d.ouvrir(); }).get();
    Aiguilleur aiguilleur(moteur, 2);
    const std::string jpeg = imageJpeg(300, 400);
    const std::string id =
        moteur
            .executer([&](Depot& d) {
                // The file is deposited under its hash before the note refers to it by that same
                // hash.
                const std::string hash = sha256Hex(jpeg);
                d.deposerFichier(Json{{"hash", hash}, {"type", "jpeg"}, {"taille", jpeg.size()}},
                                 hacher(Octets(jpeg)));
                Json n = d.creer();
                d.modifier(texteDe(n, "id"), [&](Json& note) {
                    note["blocs"] = Json::array(
                        {{{"id", "p"}, {"type", "photo"}, {"cle", hash}, {"texte", "Mur"}}});
                    return true;
                });
                return texteDe(n, "id");
            })
            .get();
    auto appeler = [&](const std::string& operation, Json arguments) {
        // The promise is shared because the answer may come after this lambda has returned, and
        // because a callback kept in a std::function must be copyable, which a promise is not.
        auto promesse = std::make_shared<std::promise<std::pair<bool, Json>>>();
        auto futur = promesse->get_future();
        aiguilleur.appeler(operation, std::move(arguments), [promesse](bool ok, Json v) {
            promesse->set_value({ok, std::move(v)});
        });
        return futur;
    };
    const fs::path chemin = dossier.chemin() / "lanes.docx";
    // A photo prepared on the worker lane lands before the export that follows it.
    auto ajout =
        appeler("ajouterPhoto", Json{{"noteId", id}, {"base64", versBase64(imagePng(800, 450))}});
    auto fait = appeler("exporterWord",
                        Json{{"noteId", id}, {"chemin", chemin.string()}, {"langue", "en"}});
    // The wait is bounded so that a blocked lane fails the test instead of hanging the whole run.
    // The export was sent without waiting for the photo's answer, so its presence in the document
    // depends on the order kept by the lanes.
    ASSERT_EQ(fait.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const auto [ok, valeur] = fait.get();
    ASSERT_TRUE(ok) << valeur.dump();
    EXPECT_TRUE(ajout.get().first);
    EXPECT_EQ(valeur["chemin"], chemin.string());
    const Docx docx(chemin);
    // The picture deposited directly comes out byte for byte.
    EXPECT_EQ(docx.texte("word/media/photo1.jpeg"), jpeg);
    const auto corps = paragraphesCorps(docx);
    EXPECT_EQ(corps[0], "[Titre] Untitled note");
    EXPECT_EQ(
        std::vector<std::string>(corps.begin() + 2, corps.end()),
        (std::vector<std::string>{"3300:<img 1>|6338:Mur", "~", "3300:<img 2>|6338:", "~", ""}));
    // The photo was sent as a PNG but begins here with a JPEG's first bytes: ajouterPhoto
    // re-encodes it before it is stored, and the export takes its extension from there.
    EXPECT_TRUE(docx.texte("word/media/photo2.jpeg").starts_with("\xFF\xD8"));
}
}  // namespace
}  // namespace fieldleaf::test
