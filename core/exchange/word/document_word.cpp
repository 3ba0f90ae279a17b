/*
 * Turns a note into WordprocessingML and packs it with its pictures into a .docx archive.
 * corpsWord walks the filtered sections and hands each card to one Redacteur, which appends table
 * rows to the body and lists the pictures it places. fabriquerWord then writes the XML members and
 * copies those pictures from the store. The order of that list is what ties the parts together: a
 * picture's place, counted from 1, gives its drawing id, its relationship id and its file name in
 * the archive.
 */
#include "core/exchange/word/document_word.hpp"

#include <initializer_list>

#include "core/base/erreur.hpp"
#include "core/exchange/codes.hpp"
#include "core/exchange/word/image_word.hpp"
#include "core/exchange/word/paragraphes_word.hpp"
#include "core/exchange/word/parties_word.hpp"
#include "core/exchange/word/texte_word.hpp"
#include "core/exchange/zip.hpp"
#include "core/model/parties.hpp"

namespace fieldleaf::echange::word {

namespace {

// Widths in twips. The two columns add up to the text width, 3300 + 6338 = 9638, which is also the
// page less its margins, 11906 - 2 × 1134. The right cell margin of 200 leaves 3100 in the image
// column, exactly kLargeurImage.
constexpr int kColonneImage = 3300;
constexpr int kColonneTexte = 6338;
constexpr int kLargeurTexte = 9638;

// Word joins two tables that follow each other directly, so this paragraph, exactly 8 points high,
// keeps the rows apart.
constexpr std::string_view kEspaceur =
    "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"160\" w:lineRule=\"exact\"/></w:pPr></w:p>";

std::string dxa(std::string_view element, int largeur) {
    return "<w:" + std::string(element) + " w:w=\"" + std::to_string(largeur) +
           "\" w:type=\"dxa\"/>";
}

// A one-row borderless table that never breaks across pages; then a spacer.
std::string ligne(std::initializer_list<std::pair<int, std::string>> cellules) {
    // The table's width is the sum of its cells, and the same widths go into the grid and the
    // cells; with the fixed layout, content does not resize the columns.
    int total = 0;
    std::string grille;
    std::string cases;
    for (const auto& [largeur, contenu] : cellules) {
        total += largeur;
        grille += "<w:gridCol w:w=\"" + std::to_string(largeur) + "\"/>";
        cases += "<w:tc><w:tcPr>" + dxa("tcW", largeur) + "</w:tcPr>" + contenu + "</w:tc>";
    }
    std::string t = "<w:tbl><w:tblPr>" + dxa("tblW", total) + "<w:tblBorders>";
    for (const char* bord : {"top", "left", "bottom", "right", "insideH", "insideV"})
        t += "<w:" + std::string(bord) + " w:val=\"nil\"/>";
    t += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/><w:tblCellMar>" + dxa("top", 0) +
         dxa("left", 0) + dxa("bottom", 0) + dxa("right", 200) +
         "</w:tblCellMar><w:tblLook w:val=\"0000\"/></w:tblPr><w:tblGrid>" + grille +
         "</w:tblGrid><w:tr><w:trPr><w:cantSplit/></w:trPr>" + cases + "</w:tr></w:tbl>";
    return t + std::string(kEspaceur);
}

// Draws picture n inline. DrawingML sizes are in EMU, so a frame 3100 twips wide gives 3100 × 635
// = 1,968,500, written in both extents. The id "rIdImg" + n must be the one the document's
// relationships give to the nth picture.
std::string runImage(int n, const Cadre& cadre) {
    const std::string id = std::to_string(n);
    const std::string nom = "Photo " + id;
    const std::string cx = std::to_string(cadre.largeur * kEmuParTwip);
    const std::string cy = std::to_string(cadre.hauteur * kEmuParTwip);
    return "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
           "<wp:extent cx=\"" +
           cx + "\" cy=\"" + cy +
           "\"/>"
           "<wp:docPr id=\"" +
           id + "\" name=\"" + nom +
           "\"/>"
           "<wp:cNvGraphicFramePr><a:graphicFrameLocks "
           "noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
           "<a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" +
           id + "\" name=\"" + nom +
           "\"/><pic:cNvPicPr/>"
           "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg" +
           id +
           "\"/>"
           "<a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
           cx + "\" cy=\"" + cy +
           "\"/>"
           "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
           "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

std::string nomOu(const Json& partie, std::string_view defaut) {
    std::string nom = texteDe(partie, "nom");
    return nom.empty() ? std::string(defaut) : nom;
}

// The source may give fewer bytes than asked, so it is called until the announced size is reached.
// Zero bytes before that means the content is cut short, and the export fails rather than embed
// part of a picture.
std::string lireTout(SourceContenus::Flux& flux) {
    std::string octets(flux.taille, '\0');
    std::size_t lu = 0;
    while (lu < octets.size()) {
        const std::size_t n = flux.source(octets.data() + lu, octets.size() - lu);
        if (n == 0) break;
        lu += n;
    }
    if (lu != octets.size()) echouer(kIllisible, "contenu stocké incomplet");
    return octets;
}

// Writes cards into the body and gathers their pictures on the way. It keeps references to the
// choice, the store and the translations, which must outlive it.
class Redacteur {
  public:
    Redacteur(const ChoixPhotos& choix, SourceContenus& contenus, const i18n::Localisation& loc)
        : choix_(choix), contenus_(contenus), loc_(loc) {}

    // In order of appearance. A picture shown twice is listed twice, so each drawing has a number
    // of its own.
    std::vector<ImageWord> images;

    void carte(const Json& c, std::string& corps) {
        if (!estCarteMedia(c)) {
            // A blank text card adds nothing, which can leave the whole body empty; corpsWord
            // handles that case.
            if (!estBlanc(texteDe(c, "texte")))
                corps += ligne({{kLargeurTexte, paragraphesCarte(&c)}});
            return;
        }
        // One row for each part, with the card's text beside the first only. A card with three
        // photos gives three rows, and its comment is not repeated in the second and third.
        const auto parties = partiesBrutes(c);
        for (std::size_t i = 0; i < parties.size(); ++i) {
            const std::string texte = i == 0 ? paragraphesCarte(&c) : paragraphesCarte(nullptr);
            corps += ligne({{kColonneImage, cellulePartie(*parties[i])}, {kColonneTexte, texte}});
        }
    }

  private:
    // An attachment's line is its text alone: no font that Word and LibreOffice
    // both find carries 📄 or 🏗 (on Linux LibreOffice is sure of DejaVu and
    // OpenSymbol only, and neither has them), so the icon would be a box, and
    // "Document joint : plan.pdf" already says what the line is.
    std::string cellulePartie(const Json& partie) {
        MiseEnForme italique;
        italique.italique = true;
        switch (genrePartie(partie)) {
            case GenrePartie::Pdf:
                return paragraphe(run(loc_.traduire("menuNote.documentJoint",
                                                    {{"nom", nomOu(partie, "document.pdf")}}),
                                      italique));
            case GenrePartie::Maquette:
                return paragraphe(run(loc_.traduire("menuNote.maquetteJointe",
                                                    {{"nom", nomOu(partie, "maquette.ifc")}}),
                                      italique));
            case GenrePartie::Photo:
                break;
        }
        const std::string hash = clePhoto(partie, choix_);
        // A photo without a hash or without stored bytes becomes a line of text and is not listed,
        // so the numbering has no gap.
        auto flux = hash.empty() ? std::nullopt : contenus_.ouvrir(hash);
        if (!flux) return paragraphe(run(loc_.traduire("menuNote.photoAbsente"), italique));
        const std::string octets = lireTout(*flux);
        // Listed before it is drawn, so that size() is already this picture's number: the first
        // gets 1. Only the hash and the extension are kept; the bytes go when the call returns.
        images.push_back({hash, std::string(extensionImage(octets))});
        return paragraphe(runImage(static_cast<int>(images.size()), cadreImage(octets)));
    }

    const ChoixPhotos& choix_;
    SourceContenus& contenus_;
    const i18n::Localisation& loc_;
};

// Serves both the visible title and the core properties, so the two agree.
std::string titreDocument(const Json& note, const i18n::Localisation& loc) {
    const std::string titre(rogner(texteDe(note, "titre")));
    return titre.empty() ? loc.traduire("menuNote.sansTitre") : titre;
}

}  // namespace

CorpsWord corpsWord(const Json& note, const FiltreCartes& filtre, const ChoixPhotos& choix,
                    SourceContenus& contenus, const i18n::Localisation& loc,
                    std::string_view fuseau) {
    Redacteur redacteur(choix, contenus, loc);
    std::string corps;
    for (const SectionExport& section : sectionsExport(note, filtre)) {
        if (section.entete)
            corps += paragraphe(run(titreGroupe(*section.entete, loc.traduire("menuNote.groupe"))),
                                "Titre1");
        for (const Json* carte : section.cartes) redacteur.carte(*carte, corps);
    }
    // Reached when the filter keeps no card, or when the kept ones are blank and stand under no
    // heading. A group title alone counts as content.
    if (corps.empty()) corps = paragraphe(run(loc.traduire("menuNote.noteVide")));

    CorpsWord sortie;
    std::string& d = sortie.document;
    d = std::string(kDeclarationXml) +
        "<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>";
    d += paragraphe(run(titreDocument(note, loc)), "Titre");
    d += paragraphe(run(loc.dateLongue(texteDe(note, "modifie_le"), fuseau)), "SousTitre");
    d += corps;
    d += paragraphe("");
    // The section properties must be the last child of the body. The page is A4 in twips, 210 ×
    // 297 mm, with margins of about 2 cm.
    d += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
         "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" "
         "w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    sortie.images = std::move(redacteur.images);
    return sortie;
}

void fabriquerWord(const Json& note, const FiltreCartes& filtre, const ChoixPhotos& choix,
                   SourceContenus& contenus, const i18n::Localisation& loc,
                   std::int64_t maintenantMs, const std::filesystem::path& chemin,
                   std::string_view fuseau) {
    // Built before the archive is opened, so a picture that cannot be read stops the export before
    // anything is written to the path.
    const CorpsWord corps = corpsWord(note, filtre, choix, contenus, loc, fuseau);
    std::vector<std::string> extensions;
    // Same order as the pictures and one entry for each, repeats included, since the relationships
    // are numbered by position.
    for (const ImageWord& image : corps.images) extensions.push_back(image.extension);

    zip::Ecrivain zip(chemin, maintenantMs);
    const auto xml = zip::Compression::deflate;
    zip.ajouter("[Content_Types].xml", typesContenu(), xml);
    zip.ajouter("_rels/.rels", relationsPaquet(), xml);
    zip.ajouter("docProps/core.xml", proprietesCoeur(titreDocument(note, loc), maintenantMs), xml);
    zip.ajouter("word/document.xml", corps.document, xml);
    zip.ajouter("word/styles.xml", styles(langueDocument(loc.langue())), xml);
    zip.ajouter("word/_rels/document.xml.rels", relationsDocument(extensions), xml);
    for (std::size_t i = 0; i < corps.images.size(); ++i) {
        const ImageWord& image = corps.images[i];
        auto flux = contenus.ouvrir(image.hash);
        // Gone between the two reads: the store was cleaned meanwhile.
        if (!flux) echouer(kIllisible, "photo disparue du stockage : " + image.hash);
        // The name uses the same number as the drawing: images[0] becomes photo1, shown through
        // rIdImg1. The size is passed ahead of the bytes, which are streamed from the store.
        zip.ajouterFlux("word/media/photo" + std::to_string(i + 1) + "." + image.extension,
                        flux->taille, flux->source);
    }
    // A ZIP's directory follows its members, so the archive is closed only once the last photo is
    // in.
    zip.fermer();
}

}  // namespace fieldleaf::echange::word
