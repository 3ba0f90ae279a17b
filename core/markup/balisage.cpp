/*
 * Converts between card markup and plain text by running input through the parser, the sanitising
 * walk and the token form. The tokens refer to text owned by the parsed fragment, so each function
 * keeps the fragment alive until the strings are written. Plain text takes the opposite way with
 * no parsing, one div per line.
 */
#include "core/markup/balisage.hpp"

#include "core/markup/assainisseur.hpp"
#include "core/markup/forme_stockee.hpp"
#include "core/markup/fragment_html.hpp"
#include "core/markup/lecture_rapide.hpp"

namespace fieldleaf::balisage {

using detail::FormeStockee;
using detail::FragmentHtml;

std::string assainir(std::string_view balisage) {
    const FragmentHtml fragment(balisage);
    return detail::assainirFragment(fragment.racine()).ecrire();
}

// A final line feed counts as starting one more line: "a\n" gives "<div>a</div><div><br></div>".
std::string texteVersBalisage(std::string_view texte) {
    std::string sortie;
    if (texte.empty()) return sortie;
    sortie.reserve(texte.size() + 16);
    std::size_t debut = 0;
    while (true) {
        const std::size_t fin = texte.find('\n', debut);
        const std::string_view ligne = texte.substr(
            debut, fin == std::string_view::npos ? std::string_view::npos : fin - debut);
        sortie.append("<div>");
        if (ligne.empty()) {
            sortie.append("<br>");
        } else {
            detail::echapper(sortie, ligne, false, true);
        }
        sortie.append("</div>");
        if (fin == std::string_view::npos) break;
        debut = fin + 1;
    }
    return sortie;
}

std::string formeAffichage(std::string_view texte, const std::optional<std::string>& html) {
    if (html) {
        // Cards normally carry markup already in the stored form.
        if (const auto egale = detail::lectureStockeeEgale(*html, texte)) {
            // A result that holds a value settles the question either way; one without a value
            // falls through to the full parse.
            return *egale ? *html : texteVersBalisage(texte);
        }
        // The plain reading is compared on the sanitised lines directly,
        // which saves parsing the written form a second time.
        const FragmentHtml fragment(*html);
        const FormeStockee forme = detail::assainirFragment(fragment.racine());
        if (forme.lectureEgale(texte)) return forme.ecrire();
    }
    return texteVersBalisage(texte);
}

// The name must end right after the match, so "<b>" counts but "<br>" does not. Closing tags and
// upper-case names are not matched.
bool contientMiseEnForme(std::string_view balisage) {
    const auto caractereDeMot = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    std::size_t i = 0;
    while ((i = balisage.find('<', i)) != std::string_view::npos) {
        // Stepping past the "<" first lets the search move on when the name does not match.
        ++i;
        std::size_t fin = i;
        if (balisage.substr(i, 4) == "span") {
            fin = i + 4;
        } else if (i < balisage.size() && (balisage[i] == 'b' || balisage[i] == 'i' ||
                                           balisage[i] == 'u' || balisage[i] == 's')) {
            fin = i + 1;
        } else {
            continue;
        }
        if (fin == balisage.size() || !caractereDeMot(balisage[fin])) return true;
    }
    return false;
}

LectureEditeur lireEditeur(std::string_view contenuEditeur) {
    const FragmentHtml fragment(contenuEditeur);
    const FormeStockee forme = detail::assainirFragment(fragment.racine());
    // Both readings come from the same tokens, so `texte` is the plain reading of `html`.
    LectureEditeur lecture{forme.lire(), forme.ecrire()};
    // Tested on the written form, where a "<" typed as text has become "&lt;" and cannot pass for
    // an element.
    if (!contientMiseEnForme(*lecture.html)) lecture.html.reset();
    return lecture;
}

}  // namespace fieldleaf::balisage
