/*
 * Turns the text of a style attribute into a few flags and a palette colour. Comments are removed
 * first if there are any, then the text is cut into declarations, and each name and value pair
 * updates one shared StyleEnLigne. Since updates assign rather than accumulate, the order of the
 * declarations matters, and a later "normal" or "none" switches off what an earlier one set.
 */
#include "core/markup/style_en_ligne.hpp"

#include <charconv>
#include <optional>
#include <string>

#include "core/markup/texte_ascii.hpp"

namespace fieldleaf::balisage::detail {

namespace {

// Drops CSS comments; only called when the text holds one.
std::string sansCommentaires(std::string_view style) {
    std::string sortie;
    std::size_t i = 0;
    while (i < style.size()) {
        const std::size_t debut = style.find("/*", i);
        if (debut == std::string_view::npos) break;
        sortie.append(style.substr(i, debut - i));
        sortie.push_back(' ');
        const std::size_t fin = style.find("*/", debut + 2);
        i = fin == std::string_view::npos ? style.size() : fin + 2;
    }
    if (i < style.size()) sortie.append(style.substr(i));
    return sortie;
}

// Spaces around the mark are tolerated: "bold ! important" gives "bold". Any other text after the
// last '!' leaves the value as it is.
std::string_view sansImportant(std::string_view valeur) {
    const std::size_t bang = valeur.rfind('!');
    if (bang != std::string_view::npos &&
        egalSansCasse(rogner(valeur.substr(bang + 1)), "important")) {
        return rogner(valeur.substr(0, bang));
    }
    return valeur;
}

std::optional<double> nombre(std::string_view v) {
    // from_chars would also take a minus sign, "inf" and "nan"; requiring a digit or a dot first
    // refuses them.
    if (v.empty() || !((v[0] >= '0' && v[0] <= '9') || v[0] == '.')) return std::nullopt;
    double n = 0;
    const auto [fin, err] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole word must be a number, so "16px" gives nothing; lirePolice relies on this to tell
    // a size from a weight.
    if (err != std::errc() || fin != v.data() + v.size()) return std::nullopt;
    return n;
}

bool poidsGras(std::string_view v) {
    if (egalSansCasse(v, "bold")) return true;
    const auto n = nombre(v);
    return n && *n >= 600 && *n <= 900;
}

// Looks for mot anywhere in the value, whatever its case, so "underline dotted red" mentions
// underline. The bound is written as a sum because valeur may be shorter than mot, and a
// subtraction would wrap.
bool mentionne(std::string_view valeur, std::string_view mot) {
    for (std::size_t i = 0; i + mot.size() <= valeur.size(); ++i) {
        if (egalSansCasse(valeur.substr(i, mot.size()), mot)) return true;
    }
    return false;
}

// `font: [style] [variant] [weight] [stretch] size[/line-height] family`:
// style and weight come before the size; omitted ones are reset to normal.
void lirePolice(std::string_view valeur, StyleEnLigne& s) {
    // In "italic 700 14px Arial", italic and 700 set the two flags, then 14px ends the loop, so a
    // family name is not mistaken for a style word.
    s.gras = false;
    s.italique = false;
    std::size_t i = 0;
    while (i < valeur.size()) {
        while (i < valeur.size() && estEspaceAscii(valeur[i])) ++i;
        std::size_t fin = i;
        while (fin < valeur.size() && !estEspaceAscii(valeur[fin])) ++fin;
        const std::string_view mot = valeur.substr(i, fin - i);
        i = fin;
        if (mot.empty()) break;
        if (egalSansCasse(mot, "italic")) {
            s.italique = true;
        } else if (egalSansCasse(mot, "bold")) {
            s.gras = true;
        } else if (const auto n = nombre(mot)) {
            s.gras = *n >= 600 && *n <= 900;
        } else if (!egalSansCasse(mot, "normal") && !egalSansCasse(mot, "oblique") &&
                   !egalSansCasse(mot, "small-caps") && !egalSansCasse(mot, "bolder") &&
                   !egalSansCasse(mot, "lighter")) {
            break;  // the size: nothing further concerns us
        }
    }
}

void appliquer(std::string_view nom, std::string_view valeur, StyleEnLigne& s) {
    if (egalSansCasse(nom, "font-weight")) {
        s.gras = poidsGras(valeur);
    } else if (egalSansCasse(nom, "font-style")) {
        s.italique = egalSansCasse(valeur, "italic");
    } else if (egalSansCasse(nom, "font")) {
        lirePolice(valeur, s);
    } else if (egalSansCasse(nom, "text-decoration") ||
               egalSansCasse(nom, "text-decoration-line")) {
        // Both flags are assigned together: "line-through" after "underline" leaves only barre
        // set.
        s.souligne = mentionne(valeur, "underline");
        s.barre = mentionne(valeur, "line-through");
    } else if (egalSansCasse(nom, "color")) {
        // A colour outside the palette gives Aucune and so clears one set earlier.
        s.couleur = couleurPalette(valeur);
    }
}

// Splits on ';' outside quotes and parentheses.
StyleEnLigne lireDeclarations(std::string_view style) {
    StyleEnLigne s;
    std::size_t debut = 0;
    int parentheses = 0;
    char guillemet = 0;
    // Runs one step past the end with a made-up ';', so a last declaration without its own
    // semicolon is still applied.
    for (std::size_t i = 0; i <= style.size(); ++i) {
        const char c = i < style.size() ? style[i] : ';';
        if (guillemet != 0) {
            if (c == guillemet) guillemet = 0;
            // At the made-up ';' an unclosed quote no longer holds the text back, and the last
            // declaration goes through; the test on parentheses below makes the same exception.
            if (i < style.size()) continue;
        } else if (c == '"' || c == '\'') {
            guillemet = c;
            continue;
        } else if (c == '(') {
            ++parentheses;
            continue;
        } else if (c == ')') {
            // A stray ')' is ignored; a negative count would let a later '(' go unnoticed.
            if (parentheses > 0) --parentheses;
            continue;
        }
        if (c != ';' || (parentheses > 0 && i < style.size())) continue;
        const std::string_view declaration = style.substr(debut, i - debut);
        debut = i + 1;
        const std::size_t deuxPoints = declaration.find(':');
        if (deuxPoints == std::string_view::npos) continue;
        const std::string_view nom = rogner(declaration.substr(0, deuxPoints));
        const std::string_view valeur = sansImportant(rogner(declaration.substr(deuxPoints + 1)));
        if (!nom.empty() && !valeur.empty()) appliquer(nom, valeur, s);
    }
    return s;
}

}  // namespace

StyleEnLigne lireStyle(std::string_view style) {
    if (style.find("/*") != std::string_view::npos) {
        // The cleaned copy must outlive the call, which works on views into it; the result holds
        // only flags and an enum, so it can be returned.
        const std::string propre = sansCommentaires(style);
        return lireDeclarations(propre);
    }
    return lireDeclarations(style);
}

}  // namespace fieldleaf::balisage::detail
