// Character references to a carriage return, a control, a non-character or
// past U+10FFFF give text the parser would not read back as written: the stored form holds
// what a second reading would give, so sanitising it again changes nothing
// and every reading of it agrees.

#include <gtest/gtest.h>

#include <string>

#include "core/markup/balisage.hpp"

namespace fieldleaf::balisage {
namespace {

TEST(ReferencesCaracteres, LaFormeStockeeSeRelitALIdentique) {
    struct Cas {
        std::string html;
        std::string stocke;
        std::string texte;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    const Cas cas[] = {
        {"a&#13;b", "<div>a\nb</div>", "a\nb"},
        {"<div>a&#13;&#10;b</div>", "<div>a\nb</div>", "a\nb"},
        {"<b>a&#2;b</b>", "<div><b>a" + fffd + "b</b></div>", "a" + fffd + "b"},
        {"x&#x7f;&#x85;&#xFDD0;&#xFFFF;", "<div>x" + fffd + "\xE2\x80\xA6" + fffd + fffd + "</div>",
         "x" + fffd + "\xE2\x80\xA6" + fffd + fffd},
        {"&#0;", "<div>" + fffd + "</div>", fffd},
        // The parser writes a lone byte for this one: never valid UTF-8 in a record.
        {"a&#xFeeeeeeeeeeee;b", "<div>a" + fffd + "b</div>", "a" + fffd + "b"},
    };
    for (const Cas& c : cas) {
        const std::string stocke = assainir(c.html);
        EXPECT_EQ(stocke, c.stocke) << c.html;
        EXPECT_EQ(assainir(stocke), stocke) << c.html;
        EXPECT_EQ(lectureTexte(c.html), c.texte) << c.html;
        EXPECT_EQ(lectureTexte(stocke), c.texte) << c.html;
        EXPECT_EQ(lireEditeur(c.html).texte, c.texte) << c.html;
        EXPECT_EQ(formeAffichage(c.texte, stocke), stocke) << c.html;
    }
}

}  // namespace
}  // namespace fieldleaf::balisage
