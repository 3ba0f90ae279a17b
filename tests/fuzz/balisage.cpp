// The sanitiser and the plain reading on any bytes, with the properties the
// note screen and the exports rely on: the stored form is a fixed point, and
// a card shows its own sanitised markup whenever its text is that markup's
// plain reading, on the fast path and the parser's path alike.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/markup/balisage.hpp"
#include "core/markup/lecture_rapide.hpp"

namespace {

using namespace fieldleaf::balisage;

void exiger(bool condition, const char* quoi) {
    if (condition) return;
    std::fprintf(stderr, "property broken: %s\n", quoi);
    std::abort();
}

// Text the display form must give back unchanged: printable ASCII and line
// feeds (the HTML parser rewrites carriage returns and NUL, as a browser does).
bool texteSimple(std::string_view t) {
    for (const char c : t) {
        if (c != '\n' && (c < 0x20 || c > 0x7e)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    const std::string_view entree(reinterpret_cast<const char*>(donnees), taille);

    const std::string propre = assainir(entree);
    exiger(assainir(propre) == propre, "sanitising the stored form changes it");

    const std::string lecture = lectureTexte(propre);
    const LectureEditeur editeur = lireEditeur(entree);
    exiger(editeur.texte == lecture, "editor reading differs from the plain reading");
    exiger(editeur.html.has_value() == contientMiseEnForme(propre),
           "editor keeps markup without formatting, or drops formatting");
    if (editeur.html) exiger(*editeur.html == propre, "editor markup is not the sanitised form");

    // The stored pair (texte, html) displays as its markup on either path.
    exiger(formeAffichage(lecture, propre) == propre, "stored pair not shown as its markup");
    if (const auto egale = fieldleaf::balisage::detail::lectureStockeeEgale(propre, lecture)) {
        exiger(*egale, "fast path disagrees with the parser on a stored pair");
    }
    // A card whose text is its markup's plain reading shows that markup
    // sanitised, parsed again: the parse must not depend on anything else.
    exiger(formeAffichage(lecture, std::string(entree)) == propre,
           "card not shown as its sanitised markup");

    // Plain text shown without markup reads back as itself.
    if (texteSimple(entree)) {
        exiger(lectureTexte(texteVersBalisage(entree)) == entree,
               "plain text does not survive its display form");
        exiger(formeAffichage(entree, std::nullopt) == texteVersBalisage(entree),
               "plain card not shown as plain lines");
    }
    const int marque = longueurMarque(entree);
    exiger(marque >= 0 && marque <= 3, "checklist mark longer than three code units");
    return 0;
}
