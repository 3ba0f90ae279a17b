/*
 * Checks the functions that move between plain text, stored markup and editor content, plus two
 * small string scanners. Text becomes one div per line and reads back to the same text. For
 * display, the markup counts only while its reading equals the text; from the editor, markup is
 * kept only when some formatting survives sanitising. Each test walks a local table and attaches
 * the input or the case name to a failure, so one run reports every failing row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/markup/balisage.hpp"

namespace fieldleaf::balisage {
namespace {

TEST(TexteVersBalisage, UneDivParLigne) {
    // Each row is checked in both directions, so the pair must be an exact round trip. A newline
    // separates lines rather than ending them: "a\n" is two lines and gives two divs, while the
    // empty text gives no div at all.
    const struct {
        std::string texte;
        std::string balisage;
    } cas[] = {
        {"", ""},
        {"a", "<div>a</div>"},
        {"a\n\nb", "<div>a</div><div><br></div><div>b</div>"},
        {"a\n", "<div>a</div><div><br></div>"},
        {"\n", "<div><br></div><div><br></div>"},
        // The double quote is escaped here; the no-break space stays as it is.
        {"a & <b> \"q\" x\xC2\xA0y", "<div>a &amp; &lt;b&gt; &quot;q&quot; x\xC2\xA0y</div>"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(texteVersBalisage(c.texte), c.balisage) << c.texte;
        EXPECT_EQ(lectureTexte(c.balisage), c.texte) << c.balisage;
    }
}

// The text is the authority. With markup reading "a b", the text "a c" is rebuilt as a plain div,
// and a text that merely starts the same way is rebuilt too. Markup that does match is still
// sanitised before it is returned, as the font size 6 row shows.
TEST(FormeAffichage, MontreLeHtmlSeulementSIlCorrespondAuTexte) {
    const std::string gras = "<div>a <b>b</b></div>";
    const struct {
        const char* nom;
        std::string texte;
        std::optional<std::string> html;
        std::string attendu;
    } cas[] = {
        {"sans_html", "a\nb", std::nullopt, "<div>a</div><div>b</div>"},
        {"html_a_jour", "a b", gras, gras},
        {"html_perime_le_texte_gagne", "a c", gras, "<div>a c</div>"},
        {"html_perime_prefixe", "a b\nc", gras, "<div>a b</div><div>c</div>"},
        {"html_plus_long_que_le_texte", "a", gras, "<div>a</div>"},
        {"html_assaini_a_l_affichage", "x", R"~(<font size="6">x</font>)~",
         R"~(<div><span class="ts-t">x</span></div>)~"},
        {"texte_vide_html_vide", "", std::string(), ""},
        {"texte_vide_html_plein", "", gras, ""},
        {"html_avec_ligne_vide", "a\n\nb", "<div><i>a</i></div><div><br></div><div>b</div>",
         "<div><i>a</i></div><div><br></div><div>b</div>"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(formeAffichage(c.texte, c.html), c.attendu) << c.nom;
    }
}

// An absent html means the text alone can rebuild the content. The decision falls after
// sanitising: a link or an unlisted colour leaves only plain divs, so nothing is kept.
TEST(LireEditeur, HtmlSeulementAvecMiseEnForme) {
    const struct {
        std::string contenu;
        std::string texte;
        std::optional<std::string> html;
    } cas[] = {
        {"<div>simple</div><div><br></div>", "simple\n", std::nullopt},
        {"", "", std::nullopt},
        {"texte<br>suite", "texte\nsuite", std::nullopt},
        {"<div>un <b>mot</b></div>", "un mot", "<div>un <b>mot</b></div>"},
        {R"~(<div><font color="#d32f2f">rouge</font></div>)~", "rouge",
         R"~(<div><span class="tc-r">rouge</span></div>)~"},
        // The normal-colour choice leaves no formatting behind.
        {R"~(<div><font color="#010203">x</font></div>)~", "x", std::nullopt},
        {"<div><a href=\"x\">lien</a></div>", "lien", std::nullopt},
    };
    for (const auto& c : cas) {
        const LectureEditeur l = lireEditeur(c.contenu);
        EXPECT_EQ(l.texte, c.texte) << c.contenu;
        EXPECT_EQ(l.html, c.html) << c.contenu;
    }
}

// The scan looks for a lowercase opening name followed by a word boundary, which is why "<b" at
// the very end counts, but "<br>" and "<blockquote>" do not. Escaped text such as &lt;b&gt; has no
// real angle bracket and never matches.
TEST(ContientMiseEnForme, ElementNommeSuiviDUneLimiteDeMot) {
    const struct {
        const char* balisage;
        bool attendu;
    } cas[] = {
        {"<div>a</div>", false},
        {"<div><b>a</b></div>", true},
        {"<div><i>a</i></div>", true},
        {"<div><u>a</u></div>", true},
        {"<div><s>a</s></div>", true},
        {R"~(<span class="tc-r">)~", true},
        {"<div>a<br></div>", false},
        {"<blockquote>", false},
        {"<spanx>", false},
        {"<b", true},
        {"<div>&lt;b&gt;</div>", false},
        {"<B>", false},
        {"", false},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(contientMiseEnForme(c.balisage), c.attendu) << c.balisage;
    }
}

// The length counts characters, not UTF-8 bytes: the check mark, its variation selector and one
// space give 3. At most one following space belongs to the mark, and the mark must be at the very
// start of the text.
TEST(LongueurMarque, CompteLesUnitesDeLaMarque) {
    const struct {
        const char* texte;
        int longueur;
    } cas[] = {
        {"⬜ x", 2},
        {"✅\xEF\xB8\x8F x", 3},
        {"✅\xEF\xB8\x8F", 2},
        {"✅x", 1},
        {"⬜", 1},
        {"⬜  x", 2},
        {"x", 0},
        {"", 0},
        {" ⬜ x", 0},
        {"\xEF\xB8\x8F x", 0},
        {"\xE2\xAC", 0},  // truncated mark
        {"☑ x", 0},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(longueurMarque(c.texte), c.longueur) << c.texte;
    }
}

}  // namespace
}  // namespace fieldleaf::balisage
