/*
 * Puts broken, random and extremely nested markup through the whole module and checks properties
 * instead of fixed outputs where it can. Malformed samples and random tag mixtures go to one
 * shared function that compares the sanitiser, the editor reading, the display form and the fast
 * reader with each other. Deep nesting runs on a thread with a small stack, where recursion that
 * follows the input would overflow. The last test checks the depth limiter on its own, with small
 * limits.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <random>
#include <regex>
#include <string>

#include "core/markup/balisage.hpp"
#include "core/markup/fragment_html.hpp"
#include "core/markup/lecture_rapide.hpp"

namespace fieldleaf::balisage {
namespace {

// Judges structure alone: each lead byte announces how many continuation bytes must follow. A
// stray 0x80 matches no lead pattern, gets -1 and is refused.
bool utf8Valide(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int suite = c < 0x80         ? 0
                          : (c >> 5) == 6  ? 1
                          : (c >> 4) == 14 ? 2
                          : (c >> 3) == 30 ? 3
                                           : -1;
        // The character needs suite + 1 bytes, hence the <= comparison. For a string cut to
        // "\xE2\x9C", two bytes remain and suite is 2, so it is refused before the loop below
        // could read past the end.
        if (suite < 0 || s.size() - i <= static_cast<std::size_t>(suite)) return false;
        for (int k = 1; k <= suite; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += suite + 1;
    }
    return true;
}

// Every run from "<" to the next ">" must match the permitted list in full. This works on stored
// markup because angle brackets in its text are written as entities.
bool seulementLaFormeStockee(const std::string& html) {
    static const std::regex kBalise("<[^>]*>");
    static const std::regex kPermises(
        R"~(</?(div|b|i|u|s)>|<br>|</span>|<span class="t[sc]-[pgtrovbm]">)~");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kBalise);
         it != std::sregex_iterator(); ++it) {
        if (!std::regex_match(it->str(), kPermises)) return false;
    }
    return true;
}

// What must hold for any input: the stored form is stable, plain, valid
// UTF-8, reads the same whether read directly or through the editor path,
// and is shown as it is next to the text it gave.
void verifierInvariants(const std::string& entree) {
    const std::string stockee = assainir(entree);
    // Adds the input, with special bytes escaped, to any failure reported until the function
    // returns. Without it a failing random input could not be identified.
    SCOPED_TRACE(testing::Message()
                 << "entree: " << testing::PrintToString(entree) << "\nstockee: " << stockee);
    EXPECT_EQ(assainir(stockee), stockee);
    EXPECT_TRUE(utf8Valide(stockee));
    EXPECT_TRUE(seulementLaFormeStockee(stockee));
    const LectureEditeur lecture = lireEditeur(entree);
    // The editor path starts from the raw input, the other from the stored form; both must give
    // the same text. The raw input's direct reading is only checked for valid UTF-8 further down.
    EXPECT_EQ(lecture.texte, lectureTexte(stockee));
    EXPECT_TRUE(utf8Valide(lecture.texte));
    EXPECT_EQ(lecture.html.has_value(), contientMiseEnForme(stockee));
    EXPECT_EQ(formeAffichage(lecture.texte, stockee), stockee);
    EXPECT_TRUE(utf8Valide(lectureTexte(entree)));

    // The fast reader takes every stored form the sanitiser writes, and
    // agrees with the parser on whatever else it accepts.
    EXPECT_EQ(detail::lectureStockeeEgale(stockee, lecture.texte), true);
    // An extra character must produce false, not an empty answer, which proves that the stored
    // form was recognised and really compared.
    EXPECT_EQ(detail::lectureStockeeEgale(stockee, lecture.texte + "x"), false);
    // An answer of either kind means the fast reader took the raw input for stored markup, so the
    // sanitiser must leave that input untouched and the comparison must succeed.
    if (detail::lectureStockeeEgale(entree, lectureTexte(entree)).has_value()) {
        EXPECT_EQ(stockee, entree);
        EXPECT_EQ(detail::lectureStockeeEgale(entree, lectureTexte(entree)), true);
    }
}

TEST(Robustesse, BalisageMalForme) {
    // The sample with null bytes passes its length, 21, because construction from a plain literal
    // would stop at the first null.
    const std::string cas[] = {
        "<div><b>pas fermé",
        "<<<>>>&&&;",
        "</div></b></span>texte",
        "<div",
        "<span style=\"color:rgb(\">x",
        "<span style='font-weight:bold' class=>x</span",
        "\xFF\xFE\x80 octets <b>\xC3</b>\xE2\x9C",
        std::string("nul\0au milieu<b>\0</b>", 21),
        "&#0;&#xD800;&#x110000;&bogus;&amp",
        "<table><tr><td>a</td></tr></table>b",
        "<svg><foreignObject><b>x</b></foreignObject></svg>",
        "<math><mi>x</mi></math><br>",
        "<template><b>caché</b></template>visible",
        "<select><option>a<option>b</select>",
        "<html><head><title>t</title></head><body><div>a</div></body></html>",
        "<script>if (a<b && c>d) x();</script>",
        "<p><div><p>a</div></p></p>",
        "<b><i>mal</b>imbriqué</i>",
        "<plaintext><div>tout est texte",
        "<frameset><frame></frameset>",
        "<!-- commentaire non fermé <div>",
        "<![CDATA[x]]><?php echo ?>",
        "\r\n<div>\r</div>\r",
    };
    for (const std::string& entree : cas) verifierInvariants(entree);
}

TEST(Robustesse, SoupeDeBalisesAleatoire) {
    const char* morceaux[] = {
        "<div>",
        "</div>",
        "<p>",
        "</p>",
        "<br>",
        "<b>",
        "</b>",
        "<i>",
        "</i>",
        "<u>",
        "<s>",
        "</s>",
        "<em>",
        "<strong>",
        "</span>",
        "</font>",
        "<ul>",
        "<ol>",
        "<li>",
        "</li>",
        "</ul>",
        "<h2>",
        "</h2>",
        "<blockquote>",
        "<a href=x>",
        "</a>",
        "<img>",
        "<!--c-->",
        "<table>",
        "<td>",
        "<svg>",
        "<template>",
        "<select>",
        "<span class=\"ts-g tc-b\">",
        "<span style=\"font-weight:700;color:rgb(21,101,192)\">",
        "<font size=\"2\" color=\"#d32f2f\">",
        "<span style=\"text-decoration: underline\">",
        "a",
        "bc d",
        "&amp;",
        "&nbsp;",
        "\xC2\xA0",
        "\xFF",
        "<",
        ">",
        "&",
        "\n",
        " ",
        "⬜ ",
        "✅",
    };
    // The fixed seed makes a failure repeatable on the same standard library. Changing the list of
    // pieces or the order of draws changes every input that follows.
    std::mt19937 alea(20261213);
    // Both bounds are inclusive, so the upper one is the last index.
    std::uniform_int_distribution<std::size_t> choix(0, std::size(morceaux) - 1);
    std::uniform_int_distribution<int> longueur(0, 24);
    for (int n = 0; n < 1500; ++n) {
        std::string entree;
        // The length is drawn once, when the loop starts; a draw of 0 leaves the input empty,
        // which is a valid case as well.
        for (int k = longueur(alea); k > 0; --k) entree += morceaux[choix(alea)];
        verifierInvariants(entree);
        // Expectations do not stop the test, so this ends the run at the first bad input instead
        // of piling up reports.
        if (testing::Test::HasFailure()) break;
    }
}

// Runs `f` on a thread with a small stack, as the engine thread of a
// desktop build may have, so that recursion on the input's depth shows.
void surPetitePile(const std::function<void()>& f) {
    pthread_attr_t attributs;
    pthread_attr_init(&attributs);
    pthread_attr_setstacksize(&attributs, 256 * 1024);
    pthread_t fil;
    // A lambda without captures converts to the plain function pointer that pthread_create
    // expects; the callable itself travels through the void pointer.
    auto lancer = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    // On failure ASSERT returns from this function, so an unset thread id is never joined. The
    // macro needs a void return type here, and the caller carries on.
    ASSERT_EQ(pthread_create(&fil, &attributs, lancer, const_cast<std::function<void()>*>(&f)), 0);
    // The thread uses the callable by address, and the callable may refer to the caller's locals,
    // so it must finish before this function returns.
    pthread_join(fil, nullptr);
    pthread_attr_destroy(&attributs);
}

// The count must not be negative, since it is converted to an unsigned size for the reservation.
std::string repeter(std::string_view motif, int fois) {
    std::string s;
    s.reserve(motif.size() * fois);
    for (int i = 0; i < fois; ++i) s += motif;
    return s;
}

// The openers are never closed. Plain spans and nested blocks vanish into a single div, while
// formatting elements are kept up to kProfondeurMax and dropped beyond it.
TEST(Robustesse, ImbricationTresProfonde) {
    constexpr int kProfondeur = 100000;
    const int garde = detail::kProfondeurMax;
    const struct {
        const char* ouverture;
        std::string stockee;
        std::string texte;
    } cas[] = {
        {"<span>", "<div>x</div>", "x"},
        {"<div>", "<div>x</div>", "x"},
        {"<ul><li>", "<div>x</div>", "x"},
        {"<b>", "<div>" + repeter("<b>", garde) + "x" + repeter("</b>", garde) + "</div>", "x"},
        {"<span class=\"ts-g\">",
         "<div>" + repeter("<span class=\"ts-g\">", garde) + "x" + repeter("</span>", garde) +
             "</div>",
         "x"},
    };
    for (const auto& c : cas) {
        const std::string entree = repeter(c.ouverture, kProfondeur) + "x";
        // Filled by the thread through references and read only after the join, so the
        // expectations below run on the main thread.
        std::string stockee, texte, affichage;
        LectureEditeur lecture;
        surPetitePile([&] {
            stockee = assainir(entree);
            texte = lectureTexte(entree);
            lecture = lireEditeur(entree);
            affichage = formeAffichage("x", entree);
        });
        EXPECT_EQ(stockee, c.stockee) << c.ouverture;
        EXPECT_EQ(texte, c.texte) << c.ouverture;
        EXPECT_EQ(lecture.texte, c.texte) << c.ouverture;
        EXPECT_EQ(affichage, c.stockee) << c.ouverture;
    }
}

// No value means nothing had to be cut. With a limit of 2, the third b goes together with its
// closing tag, giving "<b><b>x</b></b>y". Void elements, comments and stray angle brackets do not
// add depth, and a ">" inside a quoted attribute does not end the tag.
TEST(BornerProfondeur, RetireLesBalisesTropProfondes) {
    const struct {
        const char* nom;
        const char* entree;
        int max;
        std::optional<std::string> attendu;
    } cas[] = {
        {"sous_la_borne", "<b><i>x</i></b>", 2, std::nullopt},
        {"au_dessus", "<b><b><b>x</b></b></b>y", 2, "<b><b>x</b></b>y"},
        {"elements_vides_non_comptes", "<b><br><img src=a><hr>x</b>", 1, std::nullopt},
        {"commentaires_non_comptes", "<b><!-- <i><i> -->x</b>", 1, std::nullopt},
        {"chevron_dans_un_attribut", "<span title=\"a>b\"><span>x</span></span>", 1,
         "<span title=\"a>b\">x</span>"},
        {"texte_avec_chevrons", "a < b <3 </ >", 0, std::nullopt},
        {"fin_de_balise_absente", "<b><i class=\"x", 1, "<b>"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(detail::bornerProfondeur(c.entree, c.max), c.attendu) << c.nom;
    }
}

}  // namespace
}  // namespace fieldleaf::balisage
