/*
 * Checks adding cards to a note and changing their text, plain or rich. Table cases start from a
 * fresh note built from JSON, make the change, then compare a compact layout string or the dumped
 * card. In the layout string "#g" is a group header and "a@g" a card that belongs to g; generated
 * ids are mapped to letters because they are not known in advance. Dumps also fix the order of the
 * keys, which Json keeps.
 */
#include <gtest/gtest.h>

#include "core/model/cartes.hpp"
#include "tests/core/model/fabrique.hpp"

namespace fieldleaf {
namespace {

using essai::kDeuxGroupes;
using essai::noteDe;
using essai::resume;

TEST(Cartes, Ajouter) {
    Json note = noteDe(kDeuxGroupes);
    const Json texte = cartes::ajouterTexte(note, std::nullopt);
    EXPECT_EQ(texte.dump(),
              R"({"id":")" + texte["id"].get<std::string>() + R"(","type":"texte","texte":""})");
    const Json photo = cartes::ajouterPhoto(note, "k1", "g");
    EXPECT_EQ(photo["groupe"], "g");
    const Json pdf = cartes::ajouterPdf(note, "k2", "plan.pdf", std::nullopt);
    const Json maquette = cartes::ajouterMaquette(note, "k3", "m.ifc", 1234, "h");
    std::vector<std::string> cles;
    for (const auto& [cle, valeur] : maquette.items()) cles.push_back(cle);
    EXPECT_EQ(cles,
              (std::vector<std::string>{"id", "type", "cle", "nom", "taille", "texte", "groupe"}));
    EXPECT_EQ(pdf["nom"], "plan.pdf");
    // Cards given a group land after its last member, the others at the end in call order, so T
    // comes before F.
    EXPECT_EQ(
        resume(note,
               {{texte["id"], "T"}, {photo["id"], "P"}, {pdf["id"], "F"}, {maquette["id"], "M"}}),
        "#g a@g b@g P@g c #h d@h M@h T F");

    // An unknown group is dropped instead of stored, so the card does not point at a missing
    // header.
    const Json sansGroupe = cartes::ajouterTexte(note, "groupe-absent");
    EXPECT_FALSE(sansGroupe.contains("groupe"));
    EXPECT_EQ(note["blocs"].back(), sansGroupe);

    // A note without a card list gets one on the first addition.
    Json sansBlocs = Json::object();
    cartes::ajouterTexte(sansBlocs, std::nullopt);
    EXPECT_EQ(sansBlocs["blocs"].size(), 1u);
}

TEST(Cartes, AjouterApres) {
    const char* blocs = R"([
        {"id":"g","type":"groupe"},
        {"id":"a","type":"photo","cle":"k","texte":"","groupe":"g","suite":[{"id":"p2","cle":"k2"}]},
        {"id":"b","type":"texte","texte":""}
    ])";
    struct Cas {
        const char* nom;
        const char* apres;
        const char* attendu;
    };
    // The new card takes the group of the card it follows. An id found inside a `suite` counts as
    // the card that holds it: p2 places the new card after a, not inside the suite. An unknown id
    // falls back to the end, without a group.
    const Cas cas[] = {
        {"apres une carte groupee", "a", "#g a@g N@g b"},
        {"apres une partie de suite", "p2", "#g a@g N@g b"},
        {"apres une carte libre", "b", "#g a@g b N"},
        {"id inconnu: a la fin", "zz", "#g a@g b N"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json note = noteDe(blocs);
        const Json nouvelle = cartes::ajouterTexteApres(note, c.apres, "Recap");
        EXPECT_EQ(nouvelle["texte"], "Recap");
        EXPECT_EQ(resume(note, {{nouvelle["id"], "N"}}), c.attendu);

        // A second fresh note, so that the text card inserted above does not shift the expected
        // order.
        Json note2 = noteDe(blocs);
        const Json image = cartes::ajouterImageApres(note2, "vue", c.apres, "Vue 3D");
        EXPECT_EQ(image["type"], "photo");
        EXPECT_EQ(image["cle"], "vue");
        EXPECT_EQ(image["texte"], "Vue 3D");
        EXPECT_EQ(resume(note2, {{image["id"], "N"}}), c.attendu);
    }
}

TEST(Cartes, Texte) {
    const char* blocs = R"([{"id":"a","type":"texte","texte":"x","html":"<b>x</b>"}])";
    struct Cas {
        const char* nom;
        const char* id;
        const char* texte;
        bool change;
        const char* carte;
    };
    // Markup goes away with the old text it described; writing the same text is no change and
    // keeps it.
    const Cas cas[] = {
        {"nouveau texte retire le html", "a", "y", true,
         R"({"id":"a","type":"texte","texte":"y"})"},
        {"meme texte", "a", "x", false,
         R"({"id":"a","type":"texte","texte":"x","html":"<b>x</b>"})"},
        {"carte absente", "zz", "y", false,
         R"({"id":"a","type":"texte","texte":"x","html":"<b>x</b>"})"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json note = noteDe(blocs);
        EXPECT_EQ(cartes::texte(note, c.id, c.texte), c.change);
        EXPECT_EQ(note["blocs"][0].dump(), Json::parse(c.carte).dump());
    }
}

TEST(Cartes, TexteRiche) {
    const char* blocs = R"([{"id":"a","type":"texte","texte":"x","html":"<b>x</b>"}])";
    struct Cas {
        const char* nom;
        const char* texte;
        std::optional<std::string> html;
        bool change;
        const char* carte;
    };
    // Text and markup are compared together: a change in either gives true. Missing and empty
    // markup mean the same, and both leave the card without an `html` key.
    const Cas cas[] = {
        {"identique", "x", "<b>x</b>", false,
         R"({"id":"a","type":"texte","texte":"x","html":"<b>x</b>"})"},
        {"autre balisage", "x", "<i>x</i>", true,
         R"({"id":"a","type":"texte","texte":"x","html":"<i>x</i>"})"},
        {"sans balisage", "x", std::nullopt, true, R"({"id":"a","type":"texte","texte":"x"})"},
        {"balisage vide", "x", "", true, R"({"id":"a","type":"texte","texte":"x"})"},
        {"autre texte", "y", "<b>y</b>", true,
         R"({"id":"a","type":"texte","texte":"y","html":"<b>y</b>"})"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json note = noteDe(blocs);
        EXPECT_EQ(cartes::texteRiche(note, "a", c.texte, c.html), c.change);
        EXPECT_EQ(note["blocs"][0].dump(), Json::parse(c.carte).dump());
    }
    Json simple = noteDe(R"([{"id":"a","type":"texte","texte":"x"}])");
    EXPECT_FALSE(cartes::texteRiche(simple, "a", "x", std::nullopt));
    EXPECT_FALSE(cartes::texteRiche(simple, "a", "x", ""));
    EXPECT_FALSE(cartes::texteRiche(simple, "zz", "y", std::nullopt));
}

}  // namespace
}  // namespace fieldleaf
