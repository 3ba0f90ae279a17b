// The sections a printed or Word copy holds, and the print layout the page
// appends while printing, read back from a real store.

#include <gtest/gtest.h>

#include "core/base/adresses.hpp"
#include "core/base/erreur.hpp"
#include "core/exchange/impression.hpp"
#include "core/exchange/sections_export.hpp"
#include "core/i18n/localisation.hpp"
#include "core/pont/operations.hpp"
#include "tests/core/exchange/fixture.hpp"

namespace fieldleaf::test {
namespace {

// The address an img tag carries for a stored file is the common prefix followed by the hash, so a
// test can tell which picture was printed by searching the page for it.
std::string adresse(const std::string& hash) {
    return std::string(kAdresseFichiers) + hash;
}

using echange::FiltreCartes;
using echange::sectionsExport;

// A card joins a group by naming its header's id in "groupe". The key is left out when the
// argument is empty, so the card is a free one rather than a member of a group without id.
Json texte(std::string id, std::string t, std::string groupe = "") {
    Json c{{"id", id}, {"type", "texte"}, {"texte", t}};
    if (!groupe.empty()) c["groupe"] = groupe;
    return c;
}

// A group header is a block in the same list as the cards, told apart by its type; its "texte" is
// the group's title.
Json entete(std::string id, std::string t) {
    return Json{{"id", id}, {"type", "groupe"}, {"texte", t}};
}

// Free f1, group g1 {m1, m2}, free f2, group g2 {m3}.
Json noteGroupee() {
    // The title of g2 is empty on purpose: the print test expects the replacement heading "Groupe"
    // for it. Other tests change blocks by index, with 0 for f1 and 1 for the header g1, so keep
    // the order.
    return Json{{"titre", "t"},
                {"blocs", Json::array({texte("f1", "a"), entete("g1", "Un"), texte("m1", "b", "g1"),
                                       texte("m2", "c", "g1"), texte("f2", "d"), entete("g2", ""),
                                       texte("m3", "e", "g2")})}};
}

// Each section as "header:card,card" ("-" for free cards).
std::vector<std::string> resume(const Json& note, const FiltreCartes& filtre) {
    // Flattens the sections into short strings, in the order received, so that a table can state
    // the grouping and the order of the cards together. The full note gives "-:f1", "g1:m1,m2",
    // "-:f2", "g2:m3".
    std::vector<std::string> sortie;
    for (const auto& s : sectionsExport(note, filtre)) {
        std::string ligne = s.entete ? texteDe(*s.entete, "id") : "-";
        ligne += ":";
        for (std::size_t i = 0; i < s.cartes.size(); ++i)
            ligne += (i ? "," : "") + texteDe(*s.cartes[i], "id");
        sortie.push_back(ligne);
    }
    return sortie;
}

// A filter without value keeps the whole note, while an empty set chooses nothing and gives no
// section. The two must not be confused.
TEST(SectionsExport, FiltreLesCartesEtLesGroupes) {
    using Ids = std::unordered_set<std::string>;
    struct Cas {
        const char* nom;
        FiltreCartes filtre;
        std::vector<std::string> attendu;
    };
    // Choosing m2 alone still brings its header, giving "g1:m2". Once g1 is dropped, f1 and f2
    // become neighbours and share one section.
    const std::vector<Cas> cas = {
        {"tout", std::nullopt, {"-:f1", "g1:m1,m2", "-:f2", "g2:m3"}},
        {"un membre garde son groupe", Ids{"m2"}, {"g1:m2"}},
        // A group left out does not split the free cards around it.
        {"groupes sautés", Ids{"f1", "f2"}, {"-:f1,f2"}},
        {"libre puis groupe", Ids{"f1", "m3"}, {"-:f1", "g2:m3"}},
        {"rien de choisi", Ids{}, {}},
        {"id inconnu", Ids{"zz"}, {}},
    };
    const Json note = noteGroupee();
    for (const Cas& c : cas) EXPECT_EQ(resume(note, c.filtre), c.attendu) << c.nom;

    // A note without a "blocs" list is read as an empty one and does not throw.
    EXPECT_TRUE(sectionsExport(Json{{"titre", "vide"}}, std::nullopt).empty());
    // The title is trimmed at both ends before use, and the second argument replaces it when
    // nothing but white space remains.
    EXPECT_EQ(echange::titreGroupe(entete("g", "  Toit \n"), "Groupe"), "Toit");
    EXPECT_EQ(echange::titreGroupe(entete("g", " \t"), "Groupe"), "Groupe");
}

// The second argument holds the ids of cards to show without their drawing. For card p that swaps
// "cle" (aa) for "origine" (bb); card q has no "origine", so it keeps cc even when listed.
TEST(SectionsExport, ChoixDeLaPhoto) {
    const Json dessinee{{"id", "p"}, {"cle", "aa"}, {"origine", "bb"}};
    const Json simple{{"id", "q"}, {"cle", "cc"}};
    EXPECT_EQ(echange::clePhoto(dessinee, {}), "aa");
    EXPECT_EQ(echange::clePhoto(dessinee, {"p"}), "bb");
    EXPECT_EQ(echange::clePhoto(simple, {"q"}), "cc");  // nothing undrawn to show
}

// The folder is declared before the store because members are built in declaration order and the
// store needs the folder's path. Destruction runs the other way, so the store closes before its
// folder goes.
class ImpressionTest : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    Magasin magasin{dossier.chemin()};

    // Calls the operation by name with JSON arguments, so the reading of the arguments is tested
    // along with the layout. Null for "cartes" prints the whole note, and null for "photos" keeps
    // the drawn pictures.
    Json mise(const Json& note, Json cartes = nullptr, Json photos = nullptr,
              std::string langue = "fr") {
        return appeler(magasin.depot, "miseEnPageImpression",
                       Json{{"noteId", texteDe(note, "id")},
                            {"cartes", cartes},
                            {"photos", photos},
                            {"langue", langue}});
    }
};

// Each needle found after the previous one.
void dansLOrdre(const std::string& html, const std::vector<std::string>& morceaux) {
    // The search resumes after the end of the last match, so a needle listed twice must occur
    // twice. A failed ASSERT leaves this helper only: the calling test goes on with its next line.
    std::size_t pos = 0;
    for (const std::string& m : morceaux) {
        const std::size_t trouve = html.find(m, pos);
        ASSERT_NE(trouve, std::string::npos) << "« " << m << " » après " << pos << " dans\n"
                                             << html;
        pos = trouve + m.size();
    }
}

// The search resumes one character after each match, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
std::size_t compter(const std::string& html, const std::string& m) {
    std::size_t n = 0;
    for (auto p = html.find(m); p != std::string::npos; p = html.find(m, p + 1)) ++n;
    return n;
}

// A title of blanks counts as none, and two different replacements apply: "Note" for the page
// title and the file name, "Note sans titre" for the heading inside the sheet.
TEST_F(ImpressionTest, NoteVideOuSansTexte) {
    const i18n::Localisation fr("fr");
    Json vide = magasin.note(Json::array(), "  ");
    Json r = mise(vide);
    EXPECT_EQ(r["titre"], "Note");
    EXPECT_EQ(r["nom"], "Note.pdf");
    // The expected date is formatted from the note's own "modifie_le" with the same language, so
    // the test does not depend on how a long date is worded.
    dansLOrdre(r["html"], {"<div class=\"print-sheet\">", "<header class=\"pr-head\"><h1>",
                           "Note sans titre</h1><p>" + fr.dateLongue(texteDe(vide, "modifie_le")),
                           "</p></header><p>Cette note est vide.</p></div>"});

    // Blank text cards make one empty section and no sentence.
    Json blanche = magasin.note(Json::array({texte("a", " "), texte("b", "")}), "Toit");
    // The "empty note" sentence depends on there being no cards, not on there being no printed
    // text: two blank cards give an empty section instead.
    r = mise(blanche);
    EXPECT_EQ(r["titre"], "Toit");
    EXPECT_EQ(compter(r["html"], "<section class=\"pr-group\"></section>"), 1u);
    EXPECT_EQ(compter(r["html"], "Cette note est vide."), 0u);
}

// One title goes through three rules: unchanged as the page title, with < and > turned into
// underscores in the file name, and as HTML entities in the sheet.
TEST_F(ImpressionTest, SectionsGroupesEtTexteEchappe) {
    Json blocs = noteGroupee()["blocs"];
    // The escape byte and the bell are dropped but the printable "[31m" between them stays, as the
    // check on the text ending in "[31m</div>" shows.
    blocs[0]["texte"] = "a <b>&\"\x1b[31m\x07";
    blocs[1]["texte"] = "Façade <Nord>\x01";
    Json note = magasin.note(blocs, "Titre & <fin>");
    Json r = mise(note);
    const std::string html = r["html"];
    EXPECT_EQ(r["titre"], "Titre & <fin>");    // a page title, set as text
    EXPECT_EQ(r["nom"], "Titre & _fin_.pdf");  // the note file's rule
    // A group's heading is wrapped with its first card in "pr-debut", and the second card follows
    // outside that wrapper. Wrapping the whole group, or the heading alone, would break this
    // sequence.
    dansLOrdre(html,
               {"<h1>Titre &amp; &lt;fin&gt;</h1>", "<section class=\"pr-group\">",
                "<div class=\"pr-full\"><div>a &lt;b&gt;&amp;", "</section>",
                "<section class=\"pr-group\"><div class=\"pr-debut\"><h2>Façade &lt;Nord&gt;</h2>"
                "<div class=\"pr-full\"><div>b</div></div></div>",
                "<div class=\"pr-full\"><div>c</div></div></section>",
                "<section class=\"pr-group\"><div class=\"pr-full\"><div>d", "<h2>Groupe</h2>"});
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    // Control characters stay out of the printed text.
    EXPECT_EQ(
        std::count_if(html.begin(), html.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
        0)
        << html;
    dansLOrdre(html, {"&lt;b&gt;&amp;&quot;[31m</div>"});
    // Titles take another path than card texts, so the removal of control characters is checked
    // there as well.
    EXPECT_NE(std::string(mise(magasin.note(blocs, "Toit\x07\x1b"))["html"]).find("<h1>Toit</h1>"),
              std::string::npos);

    // Two cards chosen: each under its own heading when it has one.
    const std::string choisi = mise(note, Json::array({"m2", "f2"}))["html"];
    // Card m2 brings the heading of g1 and f2 stands free, which makes two sections and two
    // full-width cards; nothing of m1 or of g2 is left.
    EXPECT_EQ(compter(choisi, "<section"), 2u);
    dansLOrdre(choisi,
               {"<h2>Façade &lt;Nord&gt;</h2><div class=\"pr-full\"><div>c</div>", "d</div>"});
    EXPECT_EQ(compter(choisi, "pr-full"), 2u);
}

// One card with four attachments in "suite" becomes five rows, in order. It covers a stored photo,
// a photo whose file is not stored, a PDF with an empty name and a model whose name needs
// escaping.
TEST_F(ImpressionTest, PartiesDesCartesMedia) {
    const std::string h1 = magasin.fichier("jpeg un");
    const std::string h2 = magasin.fichier("jpeg deux");
    const std::string origine = magasin.fichier("jpeg sans dessin");
    // This has the length of a SHA-256 in hexadecimal, but no file was stored under it, so the row
    // must hold a sentence instead of a broken picture.
    const std::string absente(64, 'f');
    Json carte{
        {"id", "p"},
        {"type", "photo"},
        {"cle", h1},
        {"origine", origine},
        {"texte", "Vue <est>"},
        {"suite",
         Json::array({{{"id", "s1"}, {"cle", h2}},
                      {{"id", "s2"}, {"cle", absente}},
                      {{"id", "s3"}, {"type", "pdf"}, {"cle", h2}, {"nom", ""}},
                      {{"id", "s4"}, {"type", "maquette"}, {"cle", h2}, {"nom", "b<1>.ifc"}}})}};
    Json note = magasin.note(Json::array({carte}));

    const std::string html = mise(note)["html"];
    // The class "pr-suite" marks a row that another row of the same card follows, so the fifth row
    // is without it. The attachments "s1" and "s2" have no type and are laid out as photos. The
    // empty PDF name becomes "document.pdf".
    dansLOrdre(
        html,
        {"<div class=\"pr-row pr-suite\"><div class=\"pr-photo\"><img src=\"" + adresse(h1) +
             "\" alt=\"\"></div><div class=\"pr-text\"><div>Vue &lt;est&gt;</div></div></div>",
         "<div class=\"pr-row pr-suite\"><div class=\"pr-photo\"><img src=\"" + adresse(h2) +
             "\" alt=\"\"></div><div class=\"pr-text\"></div></div>",
         "<div class=\"pr-row pr-suite\"><div class=\"pr-photo\"><span>Photo non disponible sur "
         "cet appareil</span></div><div class=\"pr-text\"></div></div>",
         "<div class=\"pr-row pr-small pr-suite\"><div class=\"pr-pdf\">📄 Document joint : "
         "document.pdf</div><div class=\"pr-text\"></div></div>",
         "<div class=\"pr-row pr-small\"><div class=\"pr-pdf\">🏗 Maquette jointe : "
         "b&lt;1&gt;.ifc</div><div class=\"pr-text\"></div></div>"});
    // The comment belongs to the card and is printed beside its first part only; the other rows
    // keep an empty text cell.
    EXPECT_EQ(compter(html, "Vue &lt;est&gt;"), 1u);

    // The undrawn picture where the note screen shows it.
    const std::string sansDessin = mise(note, nullptr, Json{{"p", "origine"}})["html"];
    EXPECT_NE(sansDessin.find(adresse(origine)), std::string::npos);
    EXPECT_EQ(sansDessin.find(adresse(h1)), std::string::npos);

    // A media card without comment: an empty text cell. English texts.
    Json seule = magasin.note(
        Json::array({{{"id", "x"}, {"type", "pdf"}, {"cle", h2}, {"nom", "plan.pdf"}}}));
    dansLOrdre(
        mise(seule, nullptr, nullptr, "en")["html"],
        {"<div class=\"pr-row pr-small\"><div class=\"pr-pdf\">📄 Attached document: plan.pdf</div>"
         "<div class=\"pr-text\"></div></div>"});
}

// An unknown note has its own code, while a wrong JSON type and an unknown language share
// "argument". Null is a valid value for "cartes" and "photos", so the cases use a string and an
// array.
TEST_F(ImpressionTest, ArgumentsRefuses) {
    Json note = magasin.note(Json::array());
    struct Cas {
        const char* nom;
        Json arguments;
        std::string code;
    };
    const std::vector<Cas> cas = {
        {"note inconnue", Json{{"noteId", "nope"}}, "introuvable"},
        {"cartes pas une liste", Json{{"noteId", note["id"]}, {"cartes", "a"}}, "argument"},
        {"photos pas un objet", Json{{"noteId", note["id"]}, {"photos", Json::array()}},
         "argument"},
        {"langue inconnue", Json{{"noteId", note["id"]}, {"langue", "xx"}}, "argument"},
    };
    for (const Cas& c : cas) {
        // Reaching the line after the call means that nothing was thrown, which is itself the
        // failure. An exception of another type is not caught here and fails the test too.
        try {
            appeler(magasin.depot, "miseEnPageImpression", c.arguments);
            ADD_FAILURE() << c.nom;
        } catch (const Erreur& e) {
            EXPECT_EQ(e.code(), c.code) << c.nom;
        }
    }
}

}  // namespace
}  // namespace fieldleaf::test
