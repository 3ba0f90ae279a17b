// Records from other devices and files may be malformed: nothing here may
// throw (other than the documented invalid_argument of operations that would
// have to overwrite a card list that is not a list) or alter a note it does
// not change.

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/model/cartes.hpp"
#include "core/model/fils.hpp"
#include "core/model/horloge.hpp"
#include "core/model/note.hpp"

namespace fieldleaf {
namespace {

// Each entry pairs a label, shown by SCOPED_TRACE when a check fails, with the raw text of a note.
// The text must itself be valid JSON: both tests parse it before their checks begin, so a syntax
// error would fail the test without reaching the model code.
struct Malforme {
    const char* nom;
    const char* note;
};

// The first seven entries have no card list at all: the note is not an object, or `blocs` is
// absent, text, an object or null. The other seven do have an array in `blocs`, with the damage
// inside the cards. A new entry falls into one group or the other, and this decides whether
// operations may change it.
const Malforme kMalformes[] = {
    {"note liste", R"([1,2])"},
    {"note texte", R"("note")"},
    {"note nulle", "null"},
    {"sans blocs", R"({"id":"n","titre":"T"})"},
    {"blocs texte", R"({"id":"n","blocs":"a"})"},
    {"blocs objet", R"({"id":"n","blocs":{"id":"a"}})"},
    {"blocs nul", R"({"id":"n","blocs":null})"},
    {"cartes non objets", R"({"id":"n","titre":5,"blocs":[1,"a",null,[],true]})"},
    {"champs de mauvais type", R"({"id":"n","titre":["x"],"supprime":"oui","hlc":12,"blocs":[
        {"id":5,"type":"texte","texte":3},
        {"id":"a","type":7,"texte":null,"groupe":9,"html":1},
        {"id":"g","type":"groupe","texte":{},"groupe":"g"},
        {"id":"b","type":"texte","texte":"x","groupe":"g","html":false}]})"},
    {"parties sans cle ni id", R"({"id":"n","blocs":[
        {"id":"a","type":"photo","texte":"","suite":[{},{"type":"pdf"},{"type":"maquette","taille":"9"}]},
        {"type":"pdf"}, {"id":"m","type":"maquette","fils":"x","recap":5}]})"},
    {"suite pas une liste", R"({"id":"n","blocs":[
        {"id":"a","type":"photo","cle":"k","texte":"","suite":"b"},
        {"id":"b","type":"pdf","cle":"k","nom":"n","texte":"","suite":{"id":"c"}}]})"},
    {"entrees de suite non objets", R"({"id":"n","blocs":[
        {"id":"a","type":"photo","cle":"k","texte":"","suite":[1,null,"m",{"id":"m","type":"maquette"}]}]})"},
    {"dessins et fils mal formes", R"({"id":"n","blocs":[
        {"id":"a","type":"photo","cle":"k","origine":7,"traits":"x","texte":""},
        {"id":"m","type":"maquette","cle":"k","nom":"n","texte":"","fils":[1,{"points":"x"}],"recap":"a"}]})"},
    {"ids en double", R"({"id":"n","blocs":[
        {"id":"a","type":"groupe"},{"id":"a","type":"texte","texte":"","groupe":"a"},
        {"id":"a","type":"photo","cle":"k","texte":"","suite":[{"id":"a","cle":"j"}]}]})"},
};

// Ids tried against each note. "a", "b", "g" and "m" belong to cards in some entries, "c" occurs
// only inside a `suite` that is not a list, "n" is the id of the note itself, and "zz" matches
// nothing.
const std::vector<std::string> kIds = {"a", "b", "c", "g", "m", "n", "zz"};

// Both callers test `is_object()` first, so `champ` is never asked here for a field of a list, a
// text or a null.
bool blocsEnListe(const Json& note) {
    const Json* blocs = champ(note, "blocs");
    return blocs && blocs->is_array();
}

// Runs an operation that adds cards: a note that cannot hold cards gives an
// invalid_argument and stays as it was.
template <typename Operation>
void ajoutSur(const Json& note, Operation operation) {
    // The operation works on a copy, which leaves the original available for comparison after a
    // throw.
    Json copie = note;
    try {
        operation(copie);
    } catch (const std::invalid_argument&) {
        // A throw must come before the first edit, so the copy still equals the note. It is also
        // legitimate only when there is no card list: the same exception on a note whose `blocs`
        // is an array fails the next check. Another exception type is not caught here and fails
        // the test.
        EXPECT_EQ(copie, note);
        EXPECT_FALSE(note.is_object() && blocsEnListe(note));
    }
}

// Covers the functions that only read a note. They share one EXPECT_NO_THROW, so the first throw
// ends the sequence for that note, and the trace names the entry but not the function.
TEST(Malformes, ValeursDerivees) {
    for (const Malforme& m : kMalformes) {
        SCOPED_TRACE(m.nom);
        const Json note = Json::parse(m.note);
        EXPECT_NO_THROW({
            texteRecherche(note);
            titreAffiche(note, "Photos", "Nouvelle note");
            estVide(note);
            fichiersReferences(note);
            fichiersReferences(std::vector<Json>{note, note}, false);
            premierePhoto(note);
            tutorielIntact(note);
            for (const Json& carte : listeDe(note, "blocs")) {
                partiesDe(carte);
                for (const Json& partie : partiesDe(carte)) totauxParType(listeDe(partie, "fils"));
            }
            for (const std::string& id : kIds) trouverPartie(note, id);
            tic(texteOpt(note, "hlc"), "moi", 1);
            avancer(texteOpt(note, "hlc"), texteDe(note, "hlc"), "moi", 1);
        });
        // Anything in `blocs` counts as a card: such a note is never taken for empty.
        if (!listeDe(note, "blocs").empty()) {
            EXPECT_FALSE(estVide(note));
        }
    }
}

// Runs 14 operations with 7 ids on each of the 14 notes, then the additions, which report failure
// differently. Positions 0 and 99 try both ends: the longest `blocs` in the table has five
// entries, so 99 is always past the end.
TEST(Malformes, OperationsSurLesCartes) {
    const auto balisage = [](const Json& carte) { return texteDe(carte, "texte"); };
    // The strokes and threads passed in are well formed, so whatever goes wrong comes from the
    // note.
    const Json traits = Json::parse(R"([{"c":"#000000","w":1,"p":[0,0]}])");
    const Json fils = Json::parse(R"([{"id":"f","points":[[0,0,0],[1,1,1]]}])");
    for (const Malforme& m : kMalformes) {
        SCOPED_TRACE(m.nom);
        const Json note = Json::parse(m.note);
        const bool utilisable = note.is_object() && blocsEnListe(note);

        // Operations that answer "no change" on a note without a card list.
        const std::vector<std::function<bool(Json&, const std::string&)>> operations = {
            [](Json& n, const std::string&) { return (cartes::normaliserDisposition(n), false); },
            [](Json& n, const std::string& id) { return cartes::texte(n, id, "t"); },
            [](Json& n, const std::string& id) {
                return cartes::texteRiche(n, id, "t", "<b>t</b>");
            },
            [](Json& n, const std::string& id) { return cartes::supprimerBloc(n, id).has_value(); },
            [](Json& n, const std::string& id) { return cartes::placer(n, id, 0); },
            [](Json& n, const std::string& id) { return cartes::placer(n, id, 99); },
            [](Json& n, const std::string& id) {
                return cartes::sortirDuGroupe(n, {id, "b"});
            },
            [&](Json& n, const std::string& id) {
                // The list deliberately repeats a card when `id` is "a", "b" or "m", and holds an
                // unknown one when it is "zz".
                return cartes::fusionner(n, {id, "a", "b", "m"}, balisage).has_value();
            },
            [](Json& n, const std::string& id) { return cartes::defusionner(n, {id}); },
            [](Json& n, const std::string& id) { return cartes::deplacerPartie(n, id, 0, 1); },
            [&](Json& n, const std::string& id) {
                return cartes::enregistrerDessin(n, id, cartes::Dessin{"d", traits});
            },
            [](Json& n, const std::string& id) { return cartes::enregistrerDessin(n, id, {}); },
            [&](Json& n, const std::string& id) { return cartes::definirFils(n, id, fils); },
            [](Json& n, const std::string& id) {
                return cartes::definirRecap(n, id, "r").has_value();
            },
        };
        for (const std::string& id : kIds) {
            for (std::size_t i = 0; i < operations.size(); ++i) {
                SCOPED_TRACE("operation " + std::to_string(i) + " sur " + id);
                // A fresh copy for each call keeps one operation's edits from reaching the next.
                Json copie = note;
                bool change = false;
                EXPECT_NO_THROW(change = operations[i](copie, id));
                // Operation 0 returns no verdict and its lambda always answers false, so on a
                // usable note it may edit freely; it must therefore stay first in the vector.
                // Elsewhere false means the note is identical. On a note without a card list the
                // comparison is made whatever the answer, operation 0 included.
                if ((!change && i != 0) || !utilisable) {
                    EXPECT_EQ(copie, note);
                }
            }
            ajoutSur(note, [&](Json& n) { cartes::ajouterTexteApres(n, id, "x"); });
            ajoutSur(note, [&](Json& n) { cartes::ajouterImageApres(n, "k", id, ""); });
            ajoutSur(note, [&](Json& n) { cartes::grouper(n, {id}, {id, "T"}); });
        }
        // These additions take no id from `kIds`, so once per note is enough.
        ajoutSur(note, [](Json& n) { cartes::ajouterTexte(n, "g"); });
        ajoutSur(note, [](Json& n) { cartes::ajouterPhoto(n, "k", std::nullopt); });
        ajoutSur(note, [](Json& n) { cartes::ajouterPdf(n, "k", "a.pdf", "zz"); });
        ajoutSur(note, [](Json& n) { cartes::ajouterMaquette(n, "k", "m", 3, std::nullopt); });
    }
}

}  // namespace
}  // namespace fieldleaf
