/*
 * Writes the package parts that surround the document body: content types, the two relationship
 * lists, core properties and styles. Each function returns a complete XML part as a string and
 * keeps no state. The parts refer to one another by name, so the paths, relationship ids and style
 * ids here must agree with the member names fabriquerWord uses and with the ids written into the
 * body.
 */
#include "core/exchange/word/parties_word.hpp"

#include <chrono>
#include <cstdio>

#include "core/exchange/word/texte_word.hpp"

namespace fieldleaf::echange::word {

namespace {

constexpr std::string_view kRelations =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// Ends with a slash, so that a type name such as "styles" or "image" can be appended directly.
constexpr std::string_view kTypesRelation =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Nothing is escaped here. The callers pass fixed text, counters and picture extensions; a value
// with a quote or an ampersand would break the XML.
std::string relation(std::string_view id, std::string_view type, std::string_view cible) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) +
           "\" Target=\"" + std::string(cible) + "\"/>";
}

// The arguments run top, left, bottom, right, which is also the order the schema wants for the
// elements. It is not the clockwise order of CSS.
std::string marges(std::string_view haut, std::string_view gauche, std::string_view bas,
                   std::string_view droite) {
    auto m = [](std::string_view nom, std::string_view w) {
        return "<w:" + std::string(nom) + " w:w=\"" + std::string(w) + "\" w:type=\"dxa\"/>";
    };
    return m("top", haut) + m("left", gauche) + m("bottom", bas) + m("right", droite);
}

}  // namespace

std::string instantW3c(std::int64_t ms) {
    using namespace std::chrono;
    // Rounds down to the second on both sides of 1970. Plain division would turn -1 ms into 0;
    // here -((1 + 999) / 1000) gives -1, which is 1969-12-31T23:59:59Z.
    const sys_seconds s{seconds{ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000)}};
    // Flooring to days leaves a time of day that is never negative. For 1740816930 s it gives day
    // 20148, 2025-03-01, and a rest of 29730 s, 08:15:30.
    const auto jour = floor<days>(s);
    const year_month_day date{jour};
    const hh_mm_ss heure{s - jour};
    char tampon[32];
    std::snprintf(tampon, sizeof tampon, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(heure.hours().count()),
                  static_cast<int>(heure.minutes().count()),
                  static_cast<int>(heure.seconds().count()));
    return tampon;
}

// The Default entries type members by extension, so pictures need no entry of their own as long as
// extensionImage returns only "png" or "jpeg"; another extension would need a line here. The
// Override entries give three XML parts a more precise type than the general one.
std::string typesContenu() {
    return std::string(kDeclarationXml) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>"
           "<Override PartName=\"/word/document.xml\" "
           "ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
           "<Override PartName=\"/word/styles.xml\" "
           "ContentType=\"application/"
           "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "</Types>";
}

// Targets are relative to the package root. A reader starts from this list to find the main
// document, and reaches styles and pictures through relationsDocument.
std::string relationsPaquet() {
    return std::string(kDeclarationXml) + "<Relationships xmlns=\"" + std::string(kRelations) +
           "\">" +
           relation("rId1", std::string(kTypesRelation) + "officeDocument", "word/document.xml") +
           relation("rId2",
                    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                    "core-properties",
                    "docProps/core.xml") +
           "</Relationships>";
}

// One instant serves as both creation and modification time, so the note's own dates do not appear
// here.
std::string proprietesCoeur(std::string_view titre, std::int64_t instantMs) {
    const std::string instant = instantW3c(instantMs);
    return std::string(kDeclarationXml) +
           "<cp:coreProperties "
           "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<dc:title>" +
           echapperXml(titre) +
           "</dc:title><dc:creator></dc:creator>"
           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
           instant +
           "</dcterms:created>"
           "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" +
           instant + "</dcterms:modified></cp:coreProperties>";
}

// The language goes into an attribute unescaped, so it should come from langueDocument(), which
// returns fixed tags. The ids Titre, SousTitre and Titre1 are the ones corpsWord passes to
// paragraphe.
std::string styles(std::string_view langueDocument) {
    const std::string debutParagraphe = "<w:style w:type=\"paragraph\" w:styleId=\"";
    // Shared by the three title styles: they build on Normal, and a paragraph typed after one of
    // them returns to Normal.
    const std::string herite =
        "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>";
    // Word recognises its built-in styles by the names Title, Subtitle and heading 1, whatever the
    // ids. Sizes are half-points, so 22 is 11 points and 40 is 20; a line value of 264 means 264 /
    // 240 = 1.1 lines. keepNext holds a group heading on the page of what follows, and outline
    // level 0 makes it a top-level entry in the navigation. The cell margins of the default table
    // style are overridden by the tables that ligne writes.
    return std::string(kDeclarationXml) + "<w:styles xmlns:w=\"" + std::string(kW) +
           "\">"
           "<w:docDefaults><w:rPrDefault><w:rPr>"
           "<w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:eastAsia=\"Calibri\" "
           "w:cs=\"Calibri\"/>"
           "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/><w:lang w:val=\"" +
           std::string(langueDocument) +
           "\"/></w:rPr></w:rPrDefault>"
           "<w:pPrDefault><w:pPr><w:spacing w:after=\"60\" w:line=\"264\" "
           "w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
           "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
           "<w:name w:val=\"Normal\"/><w:qFormat/></w:style>" +
           debutParagraphe + "Titre\"><w:name w:val=\"Title\"/>" + herite +
           "<w:pPr><w:spacing w:after=\"40\"/></w:pPr>"
           "<w:rPr><w:b/><w:color w:val=\"1F3864\"/><w:sz w:val=\"40\"/><w:szCs w:val=\"40\"/>"
           "</w:rPr></w:style>" +
           debutParagraphe + "SousTitre\"><w:name w:val=\"Subtitle\"/>" + herite +
           "<w:pPr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"6\" "
           "w:color=\"A6A6A6\"/></w:pBdr><w:spacing w:after=\"240\"/></w:pPr>"
           "<w:rPr><w:color w:val=\"595959\"/><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr>"
           "</w:style>" +
           debutParagraphe + "Titre1\"><w:name w:val=\"heading 1\"/>" + herite +
           "<w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/>"
           "<w:outlineLvl w:val=\"0\"/></w:pPr>"
           "<w:rPr><w:b/><w:color w:val=\"1565C0\"/><w:sz w:val=\"28\"/><w:szCs w:val=\"28\"/>"
           "</w:rPr></w:style>"
           "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableauNormal\">"
           "<w:name w:val=\"Normal Table\"/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>"
           "<w:tblCellMar>" +
           marges("0", "108", "0", "108") + "</w:tblCellMar></w:tblPr></w:style></w:styles>";
}

// Targets are relative to the word folder, unlike those of relationsPaquet. For "jpeg" then "png"
// the entries are rIdImg1 to media/photo1.jpeg and rIdImg2 to media/photo2.png.
std::string relationsDocument(const std::vector<std::string>& extensions) {
    std::string xml = std::string(kDeclarationXml) + "<Relationships xmlns=\"" +
                      std::string(kRelations) + "\">" +
                      relation("rIdStyles", std::string(kTypesRelation) + "styles", "styles.xml");
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        xml += relation("rIdImg" + n, std::string(kTypesRelation) + "image",
                        "media/photo" + n + "." + extensions[i]);
    }
    return xml + "</Relationships>";
}

}  // namespace fieldleaf::echange::word
