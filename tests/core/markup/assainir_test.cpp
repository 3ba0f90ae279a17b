/*
 * Checks the stored form that assainir gives for a wide range of input markup. Each case holds a
 * name, an input and the expected output, and both parameterised tests run on every case of two
 * tables, one about inline formatting and one about lines. The first test compares with the
 * expected text; the second feeds the output back in and expects no change. A new case therefore
 * gets both checks just by being added to a table.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/markup/balisage.hpp"

namespace fieldleaf::balisage {
namespace {

struct CasAssainir {
    const char* nom;
    std::string entree;
    std::string attendu;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as the struct. Failures then show the case name instead of the whole value.
void PrintTo(const CasAssainir& c, std::ostream* os) {
    *os << c.nom;
}

class Assainir : public testing::TestWithParam<CasAssainir> {};

TEST_P(Assainir, DonneLaFormeStockee) {
    EXPECT_EQ(assainir(GetParam().entree), GetParam().attendu);
}

// Compares the second pass with the first pass, not with the expected field, so stability is still
// judged when the expected text itself is wrong.
TEST_P(Assainir, EstStableSurSaPropreSortie) {
    const std::string une = assainir(GetParam().entree);
    EXPECT_EQ(assainir(une), une);
}

// Whatever the order in the source, a single span opens its wrappers as size, colour, b, i, u, s:
// "line-through underline" with green and bold gives tc-v, then b, u, s. A known colour class wins
// over a style colour, so tc-r stays red beside #1565c0, while the unknown tc-x lets the style
// decide.
const CasAssainir kCasFormes[] = {
    {"font_taille_et_couleur_rgb", R"~(<font size="5" color="rgb(21, 101, 192)">x</font>)~",
     R"~(<div><span class="ts-g"><span class="tc-b">x</span></span></div>)~"},
    {"span_style_gras_italique_souligne",
     R"~(<span style="font-weight: 700; font-style: italic; text-decoration: underline">x</span>)~",
     "<div><b><i><u>x</u></i></b></div>"},
    {"span_style_tout_avec_couleur",
     R"~(<span style="text-decoration-line: line-through underline; color: #2E7D32; font-weight: bold">x</span>)~",
     R"~(<div><span class="tc-v"><b><u><s>x</s></u></b></span></div>)~"},
    {"span_classes_taille_et_couleur", R"~(<span class="tc-m ts-t">x</span>)~",
     R"~(<div><span class="ts-t"><span class="tc-m">x</span></span></div>)~"},
    {"classe_couleur_avant_style", R"~(<span class="tc-r" style="color: #1565c0">x</span>)~",
     R"~(<div><span class="tc-r">x</span></div>)~"},
    {"classe_inconnue_puis_style",
     R"~(<span class="tc-x" style="color: rgb(239, 108, 0)">x</span>)~",
     R"~(<div><span class="tc-o">x</span></div>)~"},
    {"synonymes_de_styles", "<strong><em><u><strike>a</strike><del>b</del></u></em></strong>",
     "<div><b><i><u><s>a</s><s>b</s></u></i></b></div>"},
    {"font_tailles", R"~(<font size="1">a</font><font size="3">b</font><font size="7">c</font>)~",
     R"~(<div><span class="ts-p">a</span>b<span class="ts-t">c</span></div>)~"},
    {"font_taille_invalide", R"~(<font size=" 5">a</font><font size="+1">b</font>)~",
     "<div>ab</div>"},
    {"couleur_normale_abandonnee", R"~(<font color="#010203">a</font>)~", "<div>a</div>"},
    {"couleur_trois_chiffres_abandonnee",
     R"~(<font color="#15c">a</font><span style="color: #d33">b</span>)~", "<div>ab</div>"},
    {"couleur_hors_palette_abandonnee", R"~(<span style="color: rgb(1, 2, 3)">a</span>)~",
     "<div>a</div>"},
    {"style_et_classes_ignores_hors_span",
     R"~(<b class="ts-g tc-r" style="font-style: italic">a</b>)~", "<div><b>a</b></div>"},
    {"lien_perd_son_adresse", R"~(<a href="https://exemple.fr" title="t">lien</a>)~",
     "<div>lien</div>"},
    {"image_disparait", R"~(a<img src="x.png" alt="photo">b)~", "<div>ab</div>"},
    {"element_vide_garde", "<div><b></b></div>", "<div><b></b></div>"},
};
// The case name becomes the test name suffix, so within a table it must be unique and hold only
// ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formes, Assainir, testing::ValuesIn(kCasFormes),
                         [](const auto& info) { return std::string(info.param.nom); });

// A root-level break ends its line, so "a<br><br>b" closes the line of a, and the second break
// then opens the next line and stays there before b. A block inside an inline element makes no
// line of its own. An empty block gets a break so that it still stands for a line.
const CasAssainir kCasLignes[] = {
    {"vide", "", ""},
    {"texte_seul", "abc", "<div>abc</div>"},
    {"trois_lignes_dont_vide", "<div>a</div><div><br></div><div>b</div>",
     "<div>a</div><div><br></div><div>b</div>"},
    {"bloc_vide_recoit_un_saut", "<div></div>", "<div><br></div>"},
    {"liste_ordonnee", "<ol><li>un</li><li>deux</li></ol>", "<div>un</div><div>deux</div>"},
    {"titre_devient_ligne_normale", "<h1>Titre</h1><p>corps</p>",
     "<div>Titre</div><div>corps</div>"},
    {"blocs_imbriques", "<div><div>a</div><div>b</div></div>", "<div>a</div><div>b</div>"},
    {"listes_imbriquees", "<ul><li>a<ul><li>b</li></ul></li></ul>", "<div>a</div><div>b</div>"},
    {"texte_apres_bloc_imbrique", "<blockquote><p>a</p>b</blockquote>", "<div>a</div><div>b</div>"},
    {"saut_finissant_un_bloc", "<div>a<br></div>", "<div>a<br></div>"},
    {"saut_au_niveau_racine_finit_la_ligne", "a<br>b", "<div>a</div><div>b</div>"},
    {"double_saut_donne_ligne_vide", "a<br><br>b", "<div>a</div><div><br>b</div>"},
    {"saut_initial", "<br>", "<div><br></div>"},
    {"texte_autour_d_un_bloc", "a<div>b</div>c", "<div>a</div><div>b</div><div>c</div>"},
    {"bloc_dans_un_element_en_ligne", "<b>a<div>c</div>d</b>", "<div><b>acd</b></div>"},
    {"sauts_dans_la_mise_en_forme", "<div><b>a<br>b</b><br><i>c</i></div>",
     "<div><b>a<br>b</b><br><i>c</i></div>"},
    {"echappement", "<div>a &amp; &lt;b&gt; \"q\" 'x'&nbsp;y\xC2\xA0z</div>",
     "<div>a &amp; &lt;b&gt; \"q\" 'x'&nbsp;y&nbsp;z</div>"},
    {"commentaire_ignore", "<div>a<!-- note --></div>", "<div>a</div>"},
};
INSTANTIATE_TEST_SUITE_P(Lignes, Assainir, testing::ValuesIn(kCasLignes),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace fieldleaf::balisage
