/*
 * Checks the small readers that turn attribute values into sizes, colours and text styles. Colour
 * values, class lists, inline styles and font sizes each have their own table or group of checks.
 * Anything outside the accepted spellings must give Aucune or leave a flag false, so unknown input
 * drops formatting instead of failing. The style reader also depends on colour recognition, since
 * its colours come out as the same palette values.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/markup/palette.hpp"
#include "core/markup/style_en_ligne.hpp"

namespace fieldleaf::balisage::detail {
namespace {

// Hex and rgb spellings meet on the same value: #1565c0 is 21, 101, 192. The match must be exact,
// with no nearest colour and no expansion of short hex. The 277 row matters because 277 - 256 is
// 21, so a component cut down to one byte would wrongly become blue. An alpha component is
// accepted only when it is 1.
TEST(CouleurPalette, SeulesLesValeursDeReferenceComptent) {
    const struct {
        const char* valeur;
        Couleur couleur;
    } cas[] = {
        {"#d32f2f", Couleur::Rouge},
        {"#ef6c00", Couleur::Orange},
        {"#2e7d32", Couleur::Vert},
        {"#1565c0", Couleur::Bleu},
        {"#7b1fa2", Couleur::Violet},
        {"  #1565C0\t", Couleur::Bleu},
        {"rgb(21, 101, 192)", Couleur::Bleu},
        {"RGB(21,101,192)", Couleur::Bleu},
        {"rgb( 211 , 47 , 47 )", Couleur::Rouge},
        {"rgba(21, 101, 192, 1)", Couleur::Bleu},
        {"rgba(21, 101, 192, 0.5)", Couleur::Aucune},
        {"rgba(21, 101, 192, 1, 1)", Couleur::Aucune},
        {"rgb(21, 101)", Couleur::Aucune},
        {"rgb(21, 101, 192", Couleur::Aucune},
        {"rgb(21, 101, 192) x", Couleur::Aucune},
        {"rgb(21.0, 101, 192)", Couleur::Aucune},
        {"rgb(277, 101, 192)", Couleur::Aucune},
        {"rgb(-21, 101, 192)", Couleur::Aucune},
        {"rgb(21%, 101, 192)", Couleur::Aucune},
        {"rgb(,,)", Couleur::Aucune},
        {"#010203", Couleur::Aucune},
        {"rgb(1, 2, 3)", Couleur::Aucune},
        {"#15c", Couleur::Aucune},
        {"#1565c0ff", Couleur::Aucune},
        {"#1565cg", Couleur::Aucune},
        {"blue", Couleur::Aucune},
        {"", Couleur::Aucune},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(couleurPalette(c.valeur), c.couleur) << c.valeur;
    }
}

// Class names count as whole words split at spaces, tabs or newlines, and case matters: "ts-gx",
// the bare "ts-" and "tc-B" all give nothing. Size and colour are looked up separately, so one
// list can supply both.
TEST(ClassesDeSpan, TailleEtCouleurParMotEntier) {
    EXPECT_EQ(tailleDeClasses("ts-g"), Taille::Grand);
    EXPECT_EQ(tailleDeClasses(" x\tts-p\n"), Taille::Petit);
    EXPECT_EQ(tailleDeClasses("ts-gx ts-"), Taille::Aucune);
    EXPECT_EQ(couleurDeClasses("ts-t tc-m"), Couleur::Violet);
    EXPECT_EQ(couleurDeClasses("tc-B tc-x tc-"), Couleur::Aucune);
}

struct CasStyle {
    const char* style;
    // Rows are filled by position, so the order of these flags must match the columns of the
    // table: bold, italic, underline, strike.
    bool gras, italique, souligne, barre;
    Couleur couleur;
};

// Later declarations replace earlier ones, and the font shorthand resets what it leaves out: bold
// followed by "font: 12px serif" ends up not bold. Numeric weights count from 600 to 900
// inclusive, fractions such as 650.5 included. Semicolons inside quotes, comments or url() do not
// split declarations, and a quoted family name such as "Bold Italic" sets no style.
TEST(LireStyle, DeclarationsUtiles) {
    const CasStyle cas[] = {
        {"font-weight: bold", true, false, false, false, Couleur::Aucune},
        {"FONT-WEIGHT:BOLD", true, false, false, false, Couleur::Aucune},
        {"font-weight: 600", true, false, false, false, Couleur::Aucune},
        {"font-weight: 900", true, false, false, false, Couleur::Aucune},
        {"font-weight: 650.5", true, false, false, false, Couleur::Aucune},
        {"font-weight: 599", false, false, false, false, Couleur::Aucune},
        {"font-weight: 901", false, false, false, false, Couleur::Aucune},
        {"font-weight: bolder", false, false, false, false, Couleur::Aucune},
        {"font-weight: 700px", false, false, false, false, Couleur::Aucune},
        {"font-weight: bold !important", true, false, false, false, Couleur::Aucune},
        {"font-weight: bold; font-weight: normal", false, false, false, false, Couleur::Aucune},
        {"font-style: italic", false, true, false, false, Couleur::Aucune},
        {"font-style: oblique", false, false, false, false, Couleur::Aucune},
        {"font: italic bold 12px/1.2 Arial, sans-serif", true, true, false, false, Couleur::Aucune},
        {"font-weight: bold; font: 12px serif", false, false, false, false, Couleur::Aucune},
        {"font: 700 1em \"Bold Italic\"", true, false, false, false, Couleur::Aucune},
        {"text-decoration: underline", false, false, true, false, Couleur::Aucune},
        {"text-decoration: line-through wavy red", false, false, false, true, Couleur::Aucune},
        {"text-decoration-line: underline line-through", false, false, true, true, Couleur::Aucune},
        {"text-decoration: underline; text-decoration: none", false, false, false, false,
         Couleur::Aucune},
        {"color: rgb(21, 101, 192); font-size: 1.25em", false, false, false, false, Couleur::Bleu},
        {"color: #D32F2F", false, false, false, false, Couleur::Rouge},
        {"color: /* commentaire; */ #2e7d32", false, false, false, false, Couleur::Vert},
        {"background: url(\"a;b.png\"); color: #7b1fa2", false, false, false, false,
         Couleur::Violet},
        {"content: 'x;font-weight:bold'; color: #ef6c00", false, false, false, false,
         Couleur::Orange},
        {"color: #010203", false, false, false, false, Couleur::Aucune},
        {";;: ; color ; font-weight:; :bold", false, false, false, false, Couleur::Aucune},
        {"", false, false, false, false, Couleur::Aucune},
        {"color: rgb(21, 101, 192", false, false, false, false, Couleur::Aucune},
    };
    // The row's style text is attached to each check, because five separate expectations would
    // otherwise not show which declaration failed.
    for (const auto& c : cas) {
        const StyleEnLigne s = lireStyle(c.style);
        EXPECT_EQ(s.gras, c.gras) << c.style;
        EXPECT_EQ(s.italique, c.italique) << c.style;
        EXPECT_EQ(s.souligne, c.souligne) << c.style;
        EXPECT_EQ(s.barre, c.barre) << c.style;
        EXPECT_EQ(s.couleur, c.couleur) << c.style;
    }
}

// The seven sizes fall into four results: 1 and 2 are small, 3 is normal and gives none, 4 and 5
// are large, 6 and 7 are title. The whole value must be one digit in that range, so "55" is not
// read as 5.
TEST(TailleFont, ValeursDuMoteur) {
    const struct {
        const char* valeur;
        Taille taille;
    } cas[] = {{"1", Taille::Petit},  {"2", Taille::Petit},  {"3", Taille::Aucune},
               {"4", Taille::Grand},  {"5", Taille::Grand},  {"6", Taille::Titre},
               {"7", Taille::Titre},  {"8", Taille::Aucune}, {"", Taille::Aucune},
               {"55", Taille::Aucune}};
    for (const auto& c : cas) EXPECT_EQ(tailleFont(c.valeur), c.taille) << c.valeur;
}

}  // namespace
}  // namespace fieldleaf::balisage::detail
