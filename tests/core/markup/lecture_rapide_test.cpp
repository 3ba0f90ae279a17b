/*
 * Checks the fast comparison of stored markup with a text, which answers true or false for markup
 * it recognises and nothing for markup it leaves to the parser. Accepted rows are also run through
 * assainir and lectureTexte, so the quick path cannot drift from the full one. Refused rows show
 * how strict the recognition is.
 */
#include "core/markup/lecture_rapide.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/markup/balisage.hpp"

namespace fieldleaf::balisage::detail {
namespace {

// A last break directly in the div adds no newline, but one inside an inline element does: "a<br>"
// in a div reads "a", and the same inside b reads "a\n".
TEST(LectureRapide, LitLaFormeStockee) {
    const struct {
        std::string html;
        std::string texte;
    } cas[] = {
        {"", ""},
        {"<div>a</div><div><br></div><div>b</div>", "a\n\nb"},
        {"<div>a<br></div>", "a"},
        {"<div><b>a<br></b></div>", "a\n"},
        {"<div><br><br></div>", "\n"},
        {R"(<div><span class="ts-t"><span class="tc-m"><b><i><u><s>x</s></u></i></b></span></span></div>)",
         "x"},
        {"<div>&amp;&lt;&gt;&nbsp;\"'</div>", "&<>\xC2\xA0\"'"},
        {"<div>é ⬜ ✅\xEF\xB8\x8F \xF0\x9F\x98\x80\t</div>", "é ⬜ ✅\xEF\xB8\x8F \xF0\x9F\x98\x80\t"},
        {"<div><b></b></div>", ""},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(lectureStockeeEgale(c.html, c.texte), true) << c.html;
        // One extra newline must give false rather than no answer: the markup is still recognised,
        // only the text differs.
        EXPECT_EQ(lectureStockeeEgale(c.html, c.texte + "\n"), false) << c.html;
        // The same answers as the full path.
        EXPECT_EQ(assainir(c.html), c.html);
        EXPECT_EQ(lectureTexte(c.html), c.texte);
    }
}

TEST(LectureRapide, LaisseAuParseurCeQuiNEstPasExactementStocke) {
    const char* cas[] = {
        "<div></div>",
        "<div>a>b</div>",
        "<div>a\xC2\xA0</div>",
        "<div>&quot;</div>",
        "<div>&amp</div>",
        "<div>&AMP;</div>",
        "<div><b>a</i></div>",
        "<div><b>a</div>",
        "<div>a</b></div>",
        "<p>a</p>",
        "<div>a</div>b",
        "a<div>b</div>",
        "<div>a",
        "<DIV>a</DIV>",
        "<div><br/></div>",
        "<div><span>a</span></div>",
        R"(<div><span class="ts-x">a</span></div>)",
        R"(<div><span class='ts-p'>a</span></div>)",
        "<div>\r</div>",
        "<div>\x01</div>",
        "<div>\x7F</div>",
        "<div>\xC2\x85</div>",
        "<div>\xFF</div>",
        "<div>\xC3</div>",
        "<div>\xED\xA0\x80</div>",
        "<div>\xEF\xBF\xBE</div>",
        "<div>\xC0\xAF</div>",
        "<div><!-- c -->a</div>",
    };
    for (const char* html : cas) {
        // The text passed is the parser's own reading, so a mismatch cannot explain the result;
        // the refusal comes from the markup alone.
        EXPECT_EQ(lectureStockeeEgale(html, lectureTexte(html)), std::nullopt) << html;
    }
}

// Nesting of 65 elements is beyond what the fast reader follows, yet display must still return the
// markup unchanged through the parser.
TEST(LectureRapide, ImbricationProfondeLaisseeAuParseur) {
    std::string html = "<div>";
    for (int i = 0; i < 65; ++i) html += "<b>";
    html += "x";
    for (int i = 0; i < 65; ++i) html += "</b>";
    html += "</div>";
    EXPECT_EQ(lectureStockeeEgale(html, "x"), std::nullopt);
    EXPECT_EQ(formeAffichage("x", html), html);
}

}  // namespace
}  // namespace fieldleaf::balisage::detail
