/*
 * Turns a card's text into WordprocessingML strings. The card's display markup is parsed as HTML,
 * each top-level line becomes one paragraph, and the elements nested in it are flattened depth
 * first into a flat sequence of runs. Formatting goes down that walk by value, each element adding
 * to its own copy, so a style ends where its element ends. Text is escaped only on its way through
 * the run writer; the paragraph writer takes finished XML as it is.
 */
#include "core/exchange/word/paragraphes_word.hpp"

#include <algorithm>
#include <array>

#include "core/exchange/word/texte_word.hpp"
#include "core/markup/balisage.hpp"
#include "core/markup/fragment_html.hpp"

namespace fieldleaf::echange::word {

namespace {

using namespace balisage::detail;

// The break has a run of its own, so it can be appended between two finished runs without opening
// either.
constexpr std::string_view kRetourLigne = "<w:r><w:br/></w:r>";

struct Taille {
    std::string_view classe;
    int demiPoints;
};
// Sizes are in half-points: 19 is 9.5 pt, 28 is 14 pt, 35 is 17.5 pt. The value 35 is also tested
// in appliquerClasses to add bold, so the two must change together.
constexpr std::array<Taille, 3> kTailles{{{"ts-p", 19}, {"ts-g", 28}, {"ts-t", 35}}};

struct Couleur {
    std::string_view classe;
    std::string_view valeur;
};
// The values go into an attribute unescaped, so they must stay bare hex digits.
constexpr std::array<Couleur, 5> kCouleurs{{{"tc-r", "d32f2f"},
                                            {"tc-o", "ef6c00"},
                                            {"tc-v", "2e7d32"},
                                            {"tc-b", "1565c0"},
                                            {"tc-m", "7b1fa2"}}};

bool blanc(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The size and colour an element's class list sets, over what it inherits.
void appliquerClasses(std::string_view classes, MiseEnForme& forme) {
    // Cuts the list at blanks and tries each name against both tables. Names found in neither are
    // ignored, and of two sizes or two colours the later one wins.
    std::size_t i = 0;
    while (i < classes.size()) {
        while (i < classes.size() && blanc(classes[i])) ++i;
        // After trailing blanks the name is empty; it matches no table entry and the loop ends.
        std::size_t fin = i;
        while (fin < classes.size() && !blanc(classes[fin])) ++fin;
        const std::string_view classe = classes.substr(i, fin - i);
        for (const Taille& t : kTailles)
            if (classe == t.classe) {
                forme.taille = t.demiPoints;
                if (t.demiPoints == 35) forme.gras = true;
            }
        for (const Couleur& c : kCouleurs)
            if (classe == c.classe) forme.couleur = c.valeur;
        i = fin;
    }
}

// `ligne`: `parent` is the line element itself, not a formatting element in it.
void parcourir(const GumboNode& parent, MiseEnForme forme, std::string& runs, bool ligne) {
    // Children are visited in document order and each appends to the same `runs`, so the nesting
    // disappears but the reading order stays.
    const auto fils = enfants(parent);
    for (std::size_t i = 0; i < fils.size(); ++i) {
        const GumboNode& noeud = *fils[i];
        if (estTexte(noeud)) {
            const std::string_view texte = texteDe(noeud);
            // Empty text must be skipped here, because run() writes an empty run for it rather
            // than nothing.
            if (!texte.empty()) runs += run(texte, forme);
            continue;
        }
        if (!estElement(noeud)) continue;
        const GumboTag balise = baliseHtml(noeud);
        if (balise == GUMBO_TAG_BR) {
            // As the text reading counts lines: the lone br of an empty line
            // keeps the line open, and the br that ends a line (the editor
            // leaves one after a checklist mark) is no break either.
            const bool seul = fils.size() == 1;
            // In "a<br>b" directly in the line, the br is child 1 of 3 and is written; in "a<br>"
            // it is the last and is dropped. Inside a formatting element `ligne` is false, so a
            // last br there is written unless it is alone.
            const bool finitLaLigne = ligne && i + 1 == fils.size();
            if (!seul && !finitLaLigne) runs += kRetourLigne;
            continue;
        }
        // A copy, so that the siblings after this element don't inherit what it sets.
        MiseEnForme interieure = forme;
        switch (balise) {
            case GUMBO_TAG_B:
                interieure.gras = true;
                break;
            case GUMBO_TAG_I:
                interieure.italique = true;
                break;
            case GUMBO_TAG_U:
                interieure.souligne = true;
                break;
            case GUMBO_TAG_S:
                interieure.barre = true;
                break;
            // Other elements add no style by their tag, but their classes still count and their
            // text is still walked.
            default:
                break;
        }
        if (auto classes = attribut(noeud, "class")) appliquerClasses(*classes, interieure);
        parcourir(noeud, interieure, runs, false);
    }
}

// Empty text counts as blank.
bool texteBlanc(std::string_view texte) {
    for (char c : texte)
        if (!blanc(c)) return false;
    return true;
}

}  // namespace

// The properties are appended in the order the WordprocessingML schema fixes for `w:rPr`: bold,
// italic, strike, colour, sizes, underline. A new property has to be inserted at its place in that
// order, not at the end.
std::string run(std::string_view texte, const MiseEnForme& forme) {
    std::string proprietes;
    if (forme.gras) proprietes += "<w:b/>";
    if (forme.italique) proprietes += "<w:i/>";
    if (forme.barre) proprietes += "<w:strike/>";
    if (!forme.couleur.empty()) proprietes += "<w:color w:val=\"" + forme.couleur + "\"/>";
    if (forme.taille > 0) {
        const std::string t = std::to_string(forme.taille);
        proprietes += "<w:sz w:val=\"" + t + "\"/><w:szCs w:val=\"" + t + "\"/>";
    }
    if (forme.souligne) proprietes += "<w:u w:val=\"single\"/>";
    const std::string police(kPoliceMarques);
    // rFonts comes first among the run properties.
    const std::string proprietesMarque = "<w:rFonts w:ascii=\"" + police + "\" w:hAnsi=\"" +
                                         police + "\" w:eastAsia=\"" + police + "\" w:cs=\"" +
                                         police + "\"/>" + proprietes;
    std::vector<MorceauRun> morceaux = morceauxRun(texte);
    // Text that leaves no piece still gives one run with an empty `w:t`, so the result is never an
    // empty string.
    if (morceaux.empty()) morceaux.push_back({});
    std::string r;
    for (const MorceauRun& m : morceaux) {
        const std::string& p = m.marque ? proprietesMarque : proprietes;
        r += "<w:r>";
        if (!p.empty()) r += "<w:rPr>" + p + "</w:rPr>";
        // The piece is already escaped. Cutting at marks leaves spaces at the edges, as in "⬜
        // pain", whose second run holds " pain"; without xml:space they could be lost.
        r += "<w:t xml:space=\"preserve\">" + m.texte + "</w:t></w:r>";
    }
    return r;
}

std::string paragraphe(std::string_view runs, std::string_view style) {
    std::string p = "<w:p>";
    // `w:pPr` has to be the first child of `w:p`. The style name is not escaped.
    if (!style.empty()) p += "<w:pPr><w:pStyle w:val=\"" + std::string(style) + "\"/></w:pPr>";
    p += runs;
    p += "</w:p>";
    return p;
}

std::string paragraphesCarte(const Json* carte) {
    // The plain text alone decides: when it is blank, the html is not looked at.
    if (!carte || estBlanc(texteDe(*carte, "texte"))) return paragraphe("");
    std::string forme =
        balisage::formeAffichage(texteDe(*carte, "texte"), texteOpt(*carte, "html"));
    // The parser would turn control characters into U+FFFD, which the document
    // would then show; they are left out of it anyway.
    std::erase_if(forme, [](char c) {
        // The cast matters: where char is signed, the bytes of accented letters are negative and
        // would be erased as control characters.
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    });
    FragmentHtml fragment(forme);
    std::string sortie;
    for (const GumboNode* noeud : enfants(fragment.racine())) {
        if (estTexte(*noeud)) {
            // Blank text between two lines would otherwise show as an extra empty paragraph.
            if (!texteBlanc(texteDe(*noeud))) sortie += paragraphe(run(texteDe(*noeud)));
            continue;
        }
        // At this level only a div makes a line; other elements are passed over with their
        // content.
        if (baliseHtml(*noeud) != GUMBO_TAG_DIV) continue;
        std::string runs;
        MiseEnForme forme;
        // Classes on the line itself are the starting format for everything in it.
        if (auto classes = attribut(*noeud, "class")) appliquerClasses(*classes, forme);
        parcourir(*noeud, forme, runs, true);
        // Written even without runs: a div holding a lone br gives one empty paragraph, which
        // keeps the blank line.
        sortie += paragraphe(runs);
    }
    // Markup with no line at all still gives the cell its paragraph.
    return sortie.empty() ? paragraphe("") : sortie;
}

}  // namespace fieldleaf::echange::word
