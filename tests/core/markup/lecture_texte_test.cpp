/*
 * Checks the plain text that lectureTexte reads from markup, both in the stored form and in looser
 * forms with lists, paragraphs and root-level breaks. Each table row becomes one named test that
 * compares a single reading with its expected text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/markup/balisage.hpp"

namespace fieldleaf::balisage {
namespace {

struct CasLecture {
    const char* nom;
    std::string balisage;
    std::string texte;
};

void PrintTo(const CasLecture& c, std::ostream* os) {
    *os << c.nom;
}

class LectureTexte : public testing::TestWithParam<CasLecture> {};

TEST_P(LectureTexte, SuitLesLignesDuMoteur) {
    EXPECT_EQ(lectureTexte(GetParam().balisage), GetParam().texte);
}

// Blocks that open together share one line, while an empty block still takes one, so
// "<div></div><div>b</div>" reads "\nb". A final break at block or root level is silent. The
// expected text with entities is split before its last letter because "e" is a hex digit and would
// otherwise be taken into the \xA0 escape.
const CasLecture kCas[] = {
    {"vide", "", ""},
    {"forme_stockee_avec_ligne_vide", "<div>a</div><div><br></div><div>b</div>", "a\n\nb"},
    {"ligne_faite_d_un_saut", "<div><br></div>", ""},
    {"sauts_au_niveau_racine", "a<br>b", "a\nb"},
    {"saut_final_de_la_racine", "a<br>", "a"},
    {"saut_final_d_un_bloc", "<div>a<br></div>", "a"},
    {"saut_final_dans_un_element_en_ligne", "<div><b>a<br></b></div>", "a\n"},
    {"saut_seul", "<br>", ""},
    {"deux_sauts", "<br><br>", "\n"},
    {"blocs_imbriques_partagent_la_ligne", "<div><div>a</div></div>", "a"},
    {"texte_apres_un_bloc", "<div>a</div>b", "a\nb"},
    {"saut_apres_un_bloc", "<div>a</div><br>", "a\n"},
    {"texte_apres_bloc_imbrique", "<div><p>a</p>b</div>", "a\nb"},
    {"liste", "<ul><li>a</li><li>b</li></ul>", "a\nb"},
    {"mise_en_forme_transparente",
     R"~(<div><span class="ts-g"><span class="tc-b">x</span></span> <b>y</b></div>)~", "x y"},
    {"entites_decodees", "<div>a&amp;b&lt;c&gt;&quot;d&nbsp;e</div>",
     "a&b<c>\"d\xC2\xA0"
     "e"},
    {"commentaires_ignores", "<div>a</div><!--c-->", "a"},
    {"bloc_vide", "<div></div><div>b</div>", "\nb"},
};
INSTANTIATE_TEST_SUITE_P(Cas, LectureTexte, testing::ValuesIn(kCas),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace fieldleaf::balisage
