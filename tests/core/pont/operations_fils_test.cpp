// Wires of a model part and their summary card, as the wire tool stores them
// through the bridge.

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"
#include "core/model/cartes.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/depot_fixture.hpp"

namespace fieldleaf::test {
namespace {

// Exercises the storing of wires on a model card and the upkeep of a text card that sums them up.
// Calls go through the bridge by operation name, and the results are read back from the stored
// note. The wires sit in the model's fils field and the summary card's id in its recap field,
// which is how later calls find that card again. SetUp builds one group holding a text, the model
// and another text, so that positions can be checked. The hlc stamp and the notification count
// show whether a call really wrote.
class FilsTest : public DepotTest {
  protected:
    std::string noteId;
    std::string maquetteId;
    std::string texteAvant;  // a card before the model, in the same group
    std::string texteApres;  // the card that followed the model

    // The order matters: the base fixture first, then the note, then the cards in the order they
    // should stand. Grouping puts a header card in front, so blocs becomes header, texteAvant,
    // model, texteApres.
    void SetUp() override {
        DepotTest::SetUp();
        noteId = texteDe(appel("creer"), "id");
        texteAvant = appel("ajouterTexte", {{"noteId", noteId}}).get<std::string>();
        depot.modifier(noteId, [&](Json& note) {
            maquetteId = texteDe(cartes::ajouterMaquette(note, fichier("ifc", "ifc"), "maison.ifc",
                                                         1200, std::nullopt),
                                 "id");
            return true;
        });
        texteApres = appel("ajouterTexte", {{"noteId", noteId}}).get<std::string>();
        appel("grouper", {{"noteId", noteId},
                          {"ids", Json::array({texteAvant, maquetteId, texteApres})},
                          {"options", {{"titre", "Séjour"}}}});
    }

    Json appel(std::string_view operation, Json args = Json::object()) {
        return appeler(depot, operation, std::move(args));
    }

    // Answers true when something was written and false when the note was left alone.
    Json fils(Json liste) {
        return appel("enregistrerFils",
                     {{"noteId", noteId}, {"partId", maquetteId}, {"fils", std::move(liste)}});
    }

    // Answers the id of the summary card, or null when the model part or the note is not found.
    Json recap(std::string texte) {
        return appel("recapFils", {{"noteId", noteId}, {"partId", maquetteId}, {"texte", texte}});
    }

    // Reads the note afresh on each call and returns a copy of the card, so the result outlives
    // the local note. Only top-level cards are searched; a model merged into another card is not
    // found this way.
    Json maquette() {
        const Json note = stockee(noteId);
        for (const Json& carte : note["blocs"])
            if (texteDe(carte, "id") == maquetteId) return carte;
        // ADD_FAILURE records the failure without stopping, so a null value is returned for the
        // caller to go on with.
        ADD_FAILURE() << "model card missing";
        return Json();
    }

    // Includes the group header, which is why callers drop the first id before comparing.
    std::vector<std::string> ordre() {
        std::vector<std::string> ids;
        const Json note = stockee(noteId);
        for (const Json& carte : note["blocs"]) ids.push_back(texteDe(carte, "id"));
        return ids;
    }
};

// Builds a wire with every stored field present and valid, so that a list can be compared as it
// stands with what comes back from the store.
Json fil(const char* id, const char* type, double reserve, Json points) {
    return {{"id", id},           {"nom", "Fil 1"},
            {"type", type},       {"couleur", "#1e88e5"},
            {"reserve", reserve}, {"points", std::move(points)}};
}

TEST_F(FilsTest, AWireListIsStoredOnlyWhenItChangesAndRemovedWhenEmpty) {
    const Json un = Json::array({fil("a", "3G2,5", 0.5, {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}})});
    EXPECT_EQ(fils(un), true);
    EXPECT_EQ(maquette()["fils"], un);
    const Json stampe = stockee(noteId)["hlc"];
    // Counted after the first save. Of the three calls that follow, only the one that empties the
    // list writes, hence avant + 1 at the end.
    const int avant = notifications;

    EXPECT_EQ(fils(un), false) << "the same list again";
    EXPECT_EQ(fils(Json::array()), true);
    EXPECT_FALSE(maquette().contains("fils")) << "an empty list leaves no field";
    EXPECT_NE(stockee(noteId)["hlc"], stampe);
    // Taken once the field is gone, to show that emptying a list that is already absent does not
    // stamp the note again.
    const Json vide = stockee(noteId)["hlc"];
    EXPECT_EQ(fils(Json::array()), false) << "a missing list counts as empty";
    EXPECT_EQ(stockee(noteId)["hlc"], vide);
    EXPECT_EQ(notifications, avant + 1);
}

TEST_F(FilsTest, WiresArriveInTheStoredShapeAndBadCallsChangeNothing) {
    // A badly shaped wire is repaired, not refused: the missing name and type become empty, a
    // colour that is not in #rrggbb form becomes #e53935, a reserve of -2 becomes 0, and a point
    // with two coordinates is dropped.
    EXPECT_EQ(fils({{{"id", "a"}, {"couleur", "red"}, {"reserve", -2}, {"points", {{1, 2}}}}}),
              true);
    const Json attendu = {{"id", "a"},    {"nom", ""},
                          {"type", ""},   {"couleur", "#e53935"},
                          {"reserve", 0}, {"points", Json::array()}};
    EXPECT_EQ(maquette()["fils"], Json::array({attendu}));
    // Taken after that first save, so the final comparison covers every refused call below, stamp
    // included.
    const Json avant = stockee(noteId);
    // A call without fils is refused, whereas a card without the field counts as having an empty
    // list: the argument is required even to clear the wires.
    const Json mauvais[] = {
        {{"noteId", noteId}, {"partId", maquetteId}, {"fils", "x"}},
        {{"noteId", noteId}, {"partId", maquetteId}},
        {{"noteId", noteId}, {"fils", Json::array()}},
        {{"noteId", noteId}, {"partId", maquetteId}, {"texte", 3}},
    };
    for (std::size_t i = 0; i < std::size(mauvais); ++i) {
        SCOPED_TRACE(mauvais[i].dump());
        // The row's position picks the operation: the first three go to enregistrerFils and the
        // fourth to recapFils. A new row for enregistrerFils has to go before the last one, and
        // the limit has to move with it.
        EXPECT_THROW(appel(i < 3 ? "enregistrerFils" : "recapFils", mauvais[i]), std::exception);
    }
    // Not a model part, or no such part or note: nothing stored.
    EXPECT_EQ(appel("enregistrerFils", {{"noteId", noteId},
                                        {"partId", texteAvant},
                                        {"fils", Json::array({fil("b", "", 0, Json::array())})}}),
              false);
    // An unknown part or note is an ordinary answer, null here and false for enregistrerFils, not
    // an exception.
    EXPECT_EQ(appel("recapFils", {{"noteId", noteId}, {"partId", "absent"}, {"texte", "x"}}),
              nullptr);
    EXPECT_EQ(appel("recapFils", {{"noteId", "absente"}, {"partId", maquetteId}, {"texte", "x"}}),
              nullptr);
    EXPECT_EQ(stockee(noteId), avant);
}

TEST_F(FilsTest, TheSummaryCardFollowsTheModelOnceAndIsUpdatedWhereItStands) {
    const Json id = recap("〰️ Longueurs\n• 3G2,5 : 7,50 m");
    ASSERT_TRUE(id.is_string());
    // The second call finds the card through the model's recap field and replaces its text, so the
    // id stays the same.
    EXPECT_EQ(recap("deuxième"), id) << "asked twice: the same card";
    std::vector<std::string> attendu = {texteAvant, maquetteId, id, texteApres};
    auto ids = ordre();
    ids.erase(ids.begin());  // the group header
    EXPECT_EQ(ids, attendu);
    const Json note = stockee(noteId);
    // Index 3 because the header is at 0, the first text at 1 and the model at 2. The reference
    // points into note, which therefore has to be a named copy.
    const Json& carte = note["blocs"][3];
    EXPECT_EQ(carte["texte"], "deuxième");
    EXPECT_EQ(carte["type"], "texte");
    EXPECT_EQ(carte["groupe"], note["blocs"][2]["groupe"]) << "in the model's group";
    EXPECT_EQ(maquette()["recap"], id);

    // Moved by hand and formatted: updated in place, as plain text.
    appel("texteEditeur",
          {{"noteId", noteId}, {"carteId", id}, {"balisage", "<div><b>x</b></div>"}});
    appel("placer", {{"noteId", noteId}, {"carteId", id}, {"index", 1}});
    // The order after the move is the one to keep: an update must not pull the card back behind
    // the model.
    const auto deplace = ordre();
    EXPECT_EQ(recap("troisième"), id);
    EXPECT_EQ(ordre(), deplace);
    const Json apres = stockee(noteId);
    for (const Json& c : apres["blocs"]) {
        if (c["id"] != id) continue;
        EXPECT_EQ(c["texte"], "troisième");
        // The formatted version must go along with the old text, or the card would still hold the
        // wording "x" in its html field.
        EXPECT_FALSE(c.contains("html"));
    }

    // Deleted: made again right after the model.
    appel("supprimerBloc", {{"noteId", noteId}, {"carteId", id}});
    const Json nouveau = recap("quatrième");
    ASSERT_TRUE(nouveau.is_string());
    // The id kept in recap no longer leads to a card, so a new one is made and the field is
    // pointed at it.
    EXPECT_NE(nouveau, id);
    ids = ordre();
    ids.erase(ids.begin());
    attendu = {texteAvant, maquetteId, nouveau, texteApres};
    EXPECT_EQ(ids, attendu);
    EXPECT_EQ(maquette()["recap"], nouveau);
}

TEST_F(FilsTest, ASavedListRewritesTheSummaryCardOnceThereIsOne) {
    const Json un = Json::array({fil("a", "3G2,5", 0, {{0, 0, 0}, {4, 0, 0}})});
    // The optional recap argument carries the new summary text along with the wires, so a single
    // call can update both.
    const auto enregistrer = [&](const Json& liste, const char* texte) {
        return appel(
            "enregistrerFils",
            {{"noteId", noteId}, {"partId", maquetteId}, {"fils", liste}, {"recap", texte}});
    };
    const auto nombreCartes = [&] { return stockee(noteId)["blocs"].size(); };
    const std::size_t avant = nombreCartes();
    // True because the wires were stored. The text is ignored as long as the model has no summary
    // card.
    EXPECT_EQ(enregistrer(un, "1 fil"), true);
    EXPECT_EQ(nombreCartes(), avant) << "no summary card is made unasked";
    EXPECT_FALSE(maquette().contains("recap"));

    const Json id = recap("1 fil");
    const auto texteCarte = [&] {
        const Json note = stockee(noteId);
        for (const Json& c : note["blocs"])
            if (c["id"] == id) return texteDe(c, "texte");
        return std::string("(missing)");
    };
    // The first wire is 4 long and the second 3, which gives the 7 m of the text; the caller
    // supplies that text and the operation stores it as given.
    const Json deux = Json::array({un[0], fil("b", "3G2,5", 0, {{0, 0, 0}, {0, 3, 0}})});
    EXPECT_EQ(enregistrer(deux, "2 fils, 7 m"), true);
    EXPECT_EQ(texteCarte(), "2 fils, 7 m");
    const Json stampe = stockee(noteId)["hlc"];
    // Both the wires and the text have to be unchanged for the call to write nothing; the next
    // call changes the text alone and does write.
    EXPECT_EQ(enregistrer(deux, "2 fils, 7 m"), false) << "nothing new: nothing written";
    EXPECT_EQ(stockee(noteId)["hlc"], stampe);
    EXPECT_EQ(enregistrer(deux, "2 wires, 7 m"), true) << "the same wires, another text";
    EXPECT_EQ(texteCarte(), "2 wires, 7 m");

    // A card the user deleted is not brought back by a save.
    appel("supprimerBloc", {{"noteId", noteId}, {"carteId", id}});
    const std::size_t sans = nombreCartes();
    // The wires go back from two to one, so the save still answers true, while the recap id left
    // on the model does not bring its card back.
    EXPECT_EQ(enregistrer(un, "1 fil"), true);
    EXPECT_EQ(nombreCartes(), sans);
    EXPECT_THROW(appel("enregistrerFils",
                       {{"noteId", noteId}, {"partId", maquetteId}, {"fils", un}, {"recap", 3}}),
                 std::exception);
}

TEST_F(FilsTest, TheNoteViewCountsTheWiresOfEachModelWithSomeLength) {
    // The view's fils is an object keyed by the model's id, and it is empty while there is nothing
    // to show.
    const auto vue = [&] { return appel("vueNote", {{"id", noteId}})["fils"]; };
    EXPECT_EQ(vue(), Json::object());
    // Wire a measures 4 + 3 plus its reserve of 0.5, so 7.5. Wire b has a single point and
    // therefore no run, so its reserve of 2 is left out of the length although the wire is
    // counted.
    fils(Json::array(
        {fil("a", "3G2,5", 0.5, {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}}), fil("b", "", 2, {{1, 1, 1}})}));
    const Json resume = vue()[maquetteId];
    EXPECT_EQ(resume["nombre"], 2) << "every wire of the list counts";
    EXPECT_DOUBLE_EQ(resume["metres"].get<double>(), 7.5) << "a one-point wire adds nothing";

    // Only the one-point wire is left, so the total is zero and the model disappears from the view
    // altogether.
    fils(Json::array({fil("b", "", 2, {{1, 1, 1}})}));
    EXPECT_EQ(vue(), Json::object()) << "no length, no summary";
}

TEST_F(FilsTest, AModelMergedIntoAnotherCardIsFoundAmongItsParts) {
    std::string seconde;
    depot.modifier(noteId, [&](Json& note) {
        seconde = texteDe(
            cartes::ajouterMaquette(note, fichier("ifc2", "ifc"), "garage.ifc", 10, std::nullopt),
            "id");
        return true;
    });
    // The merge answers the id of the card that remains; the second model then lives in that
    // card's suite list and keeps its own id.
    const Json carte = appel("fusionner", {{"noteId", noteId}, {"ids", {maquetteId, seconde}}});
    ASSERT_TRUE(carte.is_string());
    const Json liste = Json::array({fil("g", "RJ45", 0, {{0, 0, 0}, {0, 2, 0}})});
    // The part is addressed by its own id; the caller does not have to know which card holds it.
    EXPECT_EQ(appel("enregistrerFils", {{"noteId", noteId}, {"partId", seconde}, {"fils", liste}}),
              true);
    const Json id =
        appel("recapFils", {{"noteId", noteId}, {"partId", seconde}, {"texte", "garage"}});
    ASSERT_TRUE(id.is_string());
    const Json note = stockee(noteId);
    const Json& blocs = note["blocs"];
    std::size_t i = 0;
    while (i < blocs.size() && blocs[i]["id"] != carte) ++i;
    // Covers two cases at once: a card that was not found, where i equals the size, and a card
    // with nothing after it. Either would make the next line read past the end.
    ASSERT_LT(i + 1, blocs.size());
    EXPECT_EQ(blocs[i + 1]["id"], id) << "right after the card holding the part";
    const Json& partie = blocs[i]["suite"][0];
    EXPECT_EQ(partie["id"], seconde);
    EXPECT_EQ(partie["fils"], liste);
    // The link to the summary card is kept on the part, not on the card around it, and the view
    // below is keyed by the part's id in the same way.
    EXPECT_EQ(partie["recap"], id);
    EXPECT_EQ(appel("vueNote", {{"id", noteId}})["fils"][seconde]["nombre"], 1);
}

}  // namespace
}  // namespace fieldleaf::test
