/*
 * Covers cards made of several media parts: merging and splitting cards, reordering parts, and
 * attaching a drawing, wires or a summary to one part. The card's own media is the first part and
 * the entries of `suite` follow, so a part id can name a card or an entry inside one. Tests change
 * notes built from JSON, then compare dumps, which include key order, or a short layout string.
 * Refused calls are checked too, since they must leave the note as it was.
 */
#include <gtest/gtest.h>

#include "core/model/cartes.hpp"
#include "tests/core/model/fabrique.hpp"

namespace fieldleaf {
namespace {

using essai::noteDe;
using essai::resume;

// Passed to fusionner to obtain the markup of a card. Without `html`, the plain text is wrapped in
// a div, so plain and rich cards can be joined.
std::string balisage(const Json& carte) {
    const std::string html = texteDe(carte, "html");
    return html.empty() ? "<div>" + texteDe(carte, "texte") + "</div>" : html;
}

TEST(Fusion, TexteEtMedias) {
    struct Cas {
        const char* nom;
        const char* blocs;
        std::vector<std::string> ids;
        std::optional<std::string> resultat;
        const char* attendu;  // the card list after the merge
    };
    // Cards merge in note order whatever the order of `ids`, and the first one gives the id and
    // group. The first media found becomes the card's own and later ones go to `suite`: in the
    // first case t takes photo k1 and f follows. Texts are joined by a line break, skipping blank
    // ones.
    const Cas cas[] = {
        {"texte, photo commentee, pdf",
         R"([{"id":"t","type":"texte","texte":"Note"},
             {"id":"p","type":"photo","cle":"k1","texte":"Vue","ocr":"LU","autre":1},
             {"id":"f","type":"pdf","cle":"k2","nom":"plan.pdf","texte":"  "}])",
         {"f", "p", "t"},
         "t",
         R"([{"id":"t","type":"photo","cle":"k1","ocr":"LU","texte":"Note\nVue",
              "suite":[{"id":"f","type":"pdf","cle":"k2","nom":"plan.pdf"}]}])"},
        {"deux textes",
         R"([{"id":"a","type":"texte","texte":"A "},{"id":"b","type":"texte","texte":"B"}])",
         {"a", "b"},
         "a",
         R"([{"id":"a","type":"texte","texte":"A \nB"}])"},
        {"une seule carte",
         R"([{"id":"a","type":"texte","texte":"A"},{"id":"b","type":"texte","texte":"B"}])",
         {"a"},
         std::nullopt,
         R"([{"id":"a","type":"texte","texte":"A"},{"id":"b","type":"texte","texte":"B"}])"},
        {"entete ignore",
         R"([{"id":"g","type":"groupe","texte":"G"},{"id":"a","type":"texte","texte":"A","groupe":"g"}])",
         {"g", "a"},
         std::nullopt,
         R"([{"id":"g","type":"groupe","texte":"G"},{"id":"a","type":"texte","texte":"A","groupe":"g"}])"},
        {"groupe de la premiere garde, autres cartes retirees",
         R"([{"id":"g","type":"groupe","texte":"G"},
             {"id":"m","type":"maquette","cle":"k","nom":"m","taille":9,"texte":"","groupe":"g",
              "suite":[{"id":"q","cle":"k4"}]},
             {"id":"x","type":"texte","texte":"X"},
             {"id":"d","type":"pdf","cle":"k5","nom":"d.pdf","texte":""}])",
         {"d", "m"},
         "m",
         R"([{"id":"g","type":"groupe","texte":"G"},
             {"id":"m","type":"maquette","cle":"k","nom":"m","taille":9,"texte":"","groupe":"g",
              "suite":[{"id":"q","cle":"k4"},{"id":"d","type":"pdf","cle":"k5","nom":"d.pdf"}]},
             {"id":"x","type":"texte","texte":"X"}])"},
        {"premiere sans media: la premiere partie prend son id",
         R"([{"id":"t","type":"texte","texte":""},{"id":"p","type":"photo","cle":"k","texte":""}])",
         {"t", "p"},
         "t",
         R"([{"id":"t","type":"photo","cle":"k","texte":""}])"},
        {"balisage riche des cartes",
         R"([{"id":"a","type":"texte","texte":"A","html":"<b>A</b>"},
             {"id":"v","type":"texte","texte":""},
             {"id":"b","type":"texte","texte":"B"}])",
         {"a", "v", "b"},
         "a",
         R"([{"id":"a","type":"texte","texte":"A\nB","html":"<b>A</b><div>B</div>"}])"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json note = noteDe(c.blocs);
        // Headers in the list are ignored, and with fewer than two cards left there is no merge:
        // nullopt, note untouched. Merging cards that had no markup adds none.
        EXPECT_EQ(cartes::fusionner(note, c.ids, balisage), c.resultat);
        EXPECT_EQ(note["blocs"].dump(), Json::parse(c.attendu).dump());
    }
}

TEST(Fusion, RangeLesGroupesAvantDeFusionner) {
    Json note = noteDe(R"([{"id":"a","type":"texte","texte":"A","groupe":"g"},
        {"id":"g","type":"groupe","texte":"G"},{"id":"b","type":"texte","texte":"B"}])");
    // a first moves behind its header, so the merged card ends inside g.
    EXPECT_EQ(cartes::fusionner(note, {"a", "b"}, balisage), "a");
    EXPECT_EQ(resume(note), "#g a@g");
    // Unmerged but disordered notes stay as they were.
    Json intacte = noteDe(R"([{"id":"a","groupe":"g"},{"id":"g","type":"groupe"}])");
    EXPECT_FALSE(cartes::fusionner(intacte, {"a"}, balisage));
    EXPECT_EQ(resume(intacte), "a@g #g");
}

TEST(Fusion, DefusionnerRendLaFusion) {
    const char* blocs = R"([
        {"id":"g","type":"groupe","texte":""},
        {"id":"p","type":"photo","cle":"k1","texte":"Com","html":"<b>Com</b>","groupe":"g",
         "suite":[{"id":"f","type":"pdf","cle":"k2","nom":"a.pdf"},{"id":"q","cle":"k3","ocr":""}]},
        {"id":"t","type":"texte","texte":""}
    ])";
    Json note = noteDe(blocs);
    // The first part stays on p with the text and markup; the entries of `suite` become cards
    // right after it, with their own ids, an empty text and the same group. q has no `type`, which
    // means photo, so the type is written out. t has nothing to split, yet the result is still
    // true.
    EXPECT_TRUE(cartes::defusionner(note, {"p", "t"}));
    EXPECT_EQ(note["blocs"].dump(), Json::parse(R"([
        {"id":"g","type":"groupe","texte":""},
        {"id":"p","type":"photo","cle":"k1","texte":"Com","html":"<b>Com</b>","groupe":"g"},
        {"id":"f","type":"pdf","cle":"k2","nom":"a.pdf","texte":"","groupe":"g"},
        {"id":"q","type":"photo","cle":"k3","ocr":"","texte":"","groupe":"g"},
        {"id":"t","type":"texte","texte":""}
    ])")
                                        .dump());
    // No `suite` is left, so a second call changes nothing, and the unknown id is ignored.
    EXPECT_FALSE(cartes::defusionner(note, {"p", "t", "zz"}));
}

TEST(Parties, DeplacerPartie) {
    const char* troisParties = R"([{"id":"c","type":"photo","cle":"k0","texte":"T","groupe":"g",
        "suite":[{"id":"p1","type":"pdf","cle":"k1","nom":"a.pdf"},{"id":"p2","cle":"k2"}]}])";
    struct Cas {
        const char* nom;
        long de;
        long vers;
        bool change;
        const char* carte;
    };
    // Index 0 is the card's own media, 1 and 2 the entries of `suite`. The id c, text and group
    // stay with the card while media moves: 0 to 2 gives k1, k2, k0, so the card takes k1, and k0
    // goes last under the id p1 that k1 gave up. A photo in the suite is written without `type`.
    const Cas cas[] = {
        {"premiere a la fin", 0, 2, true,
         R"({"id":"c","type":"pdf","cle":"k1","nom":"a.pdf","texte":"T","groupe":"g",
             "suite":[{"id":"p2","cle":"k2"},{"id":"p1","cle":"k0"}]})"},
        {"derniere en tete", 2, 0, true,
         R"({"id":"c","type":"photo","cle":"k2","texte":"T","groupe":"g",
             "suite":[{"id":"p2","cle":"k0"},{"id":"p1","type":"pdf","cle":"k1","nom":"a.pdf"}]})"},
        {"dans la suite", 1, 2, true,
         R"({"id":"c","type":"photo","cle":"k0","texte":"T","groupe":"g",
             "suite":[{"id":"p2","cle":"k2"},{"id":"p1","type":"pdf","cle":"k1","nom":"a.pdf"}]})"},
        {"meme index", 1, 1, false, nullptr},
        {"hors bornes", 0, 3, false, nullptr},
        {"negatif", -1, 0, false, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json note = noteDe(troisParties);
        const Json avant = note;
        // Three parts allow 0 to 2; equal, negative or larger indexes give false and leave the
        // card as it was.
        EXPECT_EQ(cartes::deplacerPartie(note, "c", c.de, c.vers), c.change);
        EXPECT_EQ(note["blocs"][0].dump(),
                  c.carte ? Json::parse(c.carte).dump() : avant["blocs"][0].dump());
    }
    Json texte = noteDe(R"([{"id":"t","type":"texte","texte":""}])");
    // A text card has no media parts, so there is nothing to move.
    EXPECT_FALSE(cartes::deplacerPartie(texte, "t", 0, 0));
    EXPECT_FALSE(cartes::deplacerPartie(texte, "zz", 0, 1));
}

TEST(Parties, Dessin) {
    const char* blocs = R"([
        {"id":"p","type":"photo","cle":"brute","texte":"",
         "suite":[{"id":"q","cle":"b2","origine":"o2","traits":[{"c":"#000000","w":2,"p":[1,1]}]},
                  {"id":"f","type":"pdf","cle":"k","nom":"a.pdf"}]},
        {"id":"m","type":"maquette","cle":"ifc","nom":"m","texte":""}
    ])";
    const Json traits = Json::parse(R"([{"c":"#ff000066","w":4.5,"p":[0,0,3,4]}])");
    struct Cas {
        const char* nom;
        const char* partie;
        std::optional<cartes::Dessin> dessin;
        bool change;
        const char* attendu;  // the part after, or null when unchanged
    };
    // A first drawing moves the old `cle` to `origine` and puts the drawn image in `cle`. Drawing
    // again replaces `cle` and `traits` but keeps `origine`, here o2 and not b2, so removal can go
    // back to the undrawn picture. An empty stroke list acts as removal, and its key d3 is not
    // stored.
    const Cas cas[] = {
        {"premier dessin", "p", cartes::Dessin{"d1", traits}, true,
         R"({"id":"p","type":"photo","cle":"d1","texte":"","origine":"brute",
             "traits":[{"c":"#ff000066","w":4.5,"p":[0,0,3,4]}]})"},
        {"redessin garde l'origine", "q", cartes::Dessin{"d2", traits}, true,
         R"({"id":"q","cle":"d2","origine":"o2","traits":[{"c":"#ff000066","w":4.5,"p":[0,0,3,4]}]})"},
        {"retirer le dessin", "q", std::nullopt, true, R"({"id":"q","cle":"o2"})"},
        {"sans traits: retire", "q", cartes::Dessin{"d3", Json::array()}, true,
         R"({"id":"q","cle":"o2"})"},
        {"retirer sans dessin", "p", std::nullopt, false, nullptr},
        {"pdf", "f", cartes::Dessin{"d1", traits}, false, nullptr},
        {"maquette", "m", cartes::Dessin{"d1", traits}, false, nullptr},
        {"absente", "zz", cartes::Dessin{"d1", traits}, false, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json note = noteDe(blocs);
        const Json avant = note;
        EXPECT_EQ(cartes::enregistrerDessin(note, c.partie, c.dessin), c.change);
        // With no expected part, the whole note is compared to catch stray changes.
        if (!c.attendu) {
            EXPECT_EQ(note, avant);
            continue;
        }
        auto trouvee = trouverPartie(std::as_const(note), c.partie);
        ASSERT_TRUE(trouvee);
        Json partie = *trouvee.partie;
        // When the part is the card itself it also holds `suite`, which the expected text leaves
        // out. The erase works on a copy, so the note keeps it.
        partie.erase("suite");
        EXPECT_EQ(partie.dump(), Json::parse(c.attendu).dump());
    }
}

TEST(Parties, DessinAppliqueDeuxFoisPuisRetireRendLaPhotoBrute) {
    Json note = noteDe(R"([{"id":"p","type":"photo","cle":"brute","texte":""}])");
    const Json traits = Json::parse(R"([{"c":"#000000","w":1,"p":[0,0]}])");
    ASSERT_TRUE(cartes::enregistrerDessin(note, "p", cartes::Dessin{"d1", traits}));
    ASSERT_TRUE(cartes::enregistrerDessin(note, "p", cartes::Dessin{"d2", traits}));
    // This must still be the raw picture and not d1, otherwise removal would stop at the first
    // drawing.
    EXPECT_EQ(note["blocs"][0]["origine"], "brute");
    const Json dessinee = note;
    // Strokes that are not an array throw, and the note must stay equal to the copy taken just
    // before.
    EXPECT_THROW(cartes::enregistrerDessin(note, "p", cartes::Dessin{"d3", Json("x")}),
                 std::invalid_argument);
    EXPECT_EQ(note, dessinee);
    ASSERT_TRUE(cartes::enregistrerDessin(note, "p", std::nullopt));
    EXPECT_EQ(note["blocs"][0].dump(), R"({"id":"p","type":"photo","cle":"brute","texte":""})");
}

// The model sits in the suite of a grouped photo, so it has to be found below card level, and its
// summary card has to join group g.
constexpr const char* kAvecMaquette = R"([
    {"id":"g","type":"groupe","texte":""},
    {"id":"p","type":"photo","cle":"k","texte":"","groupe":"g",
     "suite":[{"id":"m","type":"maquette","cle":"ifc","nom":"m.ifc"}]},
    {"id":"t","type":"texte","texte":"fin"}
])";

TEST(Parties, DefinirFils) {
    const Json fil = Json::parse(R"([{"id":"f","nom":"","type":"3G2,5","couleur":"#e53935",
        "reserve":0,"points":[[0,0,0],[1,0,0]]}])");
    Json note = noteDe(kAvecMaquette);
    EXPECT_TRUE(cartes::definirFils(note, "m", fil));
    EXPECT_EQ(note["blocs"][1]["suite"][0]["fils"], fil);
    // Storing equal wires is no change; an empty array removes the key instead of storing an empty
    // list.
    EXPECT_FALSE(cartes::definirFils(note, "m", fil));
    EXPECT_TRUE(cartes::definirFils(note, "m", Json::array()));
    EXPECT_FALSE(note["blocs"][1]["suite"][0].contains("fils"));
    EXPECT_FALSE(cartes::definirFils(note, "m", Json::array()));
    EXPECT_FALSE(cartes::definirFils(note, "p", fil));  // a photo part has no wires
    EXPECT_FALSE(cartes::definirFils(note, "zz", fil));
    EXPECT_THROW(cartes::definirFils(note, "m", Json("x")), std::invalid_argument);
    EXPECT_EQ(note, noteDe(kAvecMaquette));
}

TEST(Parties, DefinirRecap) {
    Json note = noteDe(kAvecMaquette);
    // The summary is a text card placed right after the card that holds the model, in the same
    // group. Its id is kept in `recap` on the model part, so that later calls find it.
    const auto recap = cartes::definirRecap(note, "m", "3G2,5 : 12 m");
    ASSERT_TRUE(recap);
    EXPECT_EQ(note["blocs"][1]["suite"][0]["recap"], *recap);
    EXPECT_EQ(resume(note, {{*recap, "R"}}), "#g p@g R@g t");
    EXPECT_EQ(note["blocs"][2]["texte"], "3G2,5 : 12 m");

    // A second summary updates the same card and drops its formatting.
    note["blocs"][2]["html"] = "<b>x</b>";
    EXPECT_EQ(cartes::definirRecap(note, "m", "14 m"), recap);
    EXPECT_EQ(note["blocs"][2].dump(),
              R"({"id":")" + *recap + R"(","type":"texte","texte":"14 m","groupe":"g"})");

    // The user deleted the summary card: a new one comes after the model card.
    ASSERT_TRUE(cartes::supprimerBloc(note, *recap));
    const auto nouveau = cartes::definirRecap(note, "m", "15 m");
    ASSERT_TRUE(nouveau);
    EXPECT_NE(*nouveau, *recap);
    EXPECT_EQ(resume(note, {{*nouveau, "R"}}), "#g p@g R@g t");

    // A summary id that now names a card of another kind is not overwritten.
    note["blocs"][1]["suite"][0]["recap"] = "p";
    const auto autre = cartes::definirRecap(note, "m", "16 m");
    ASSERT_TRUE(autre);
    EXPECT_NE(*autre, "p");
    // p is the photo card, so its empty text shows that the summary went elsewhere.
    EXPECT_EQ(note["blocs"][1]["texte"], "");

    // A photo part and an unknown id get no summary card, hence nullopt.
    EXPECT_EQ(cartes::definirRecap(note, "p", "x"), std::nullopt);
    EXPECT_EQ(cartes::definirRecap(note, "zz", "x"), std::nullopt);
}

}  // namespace
}  // namespace fieldleaf
