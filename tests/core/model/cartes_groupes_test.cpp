/*
 * Tests the layout rules of a note's flat card list, where a group is a header card followed by
 * the cards that name it. Notes built from JSON are normalised, moved, grouped, ungrouped or
 * trimmed, then order and membership are read back as a compact string: "#g a@g c" means header g,
 * its member a, then free card c. Where a return value is checked, it tells whether something
 * changed, or gives the group id or the removed card.
 */
#include <gtest/gtest.h>

#include "core/model/cartes.hpp"
#include "core/model/identifiants.hpp"
#include "tests/core/model/fabrique.hpp"

namespace fieldleaf {
namespace {

using essai::kDeuxGroupes;
using essai::noteDe;
using essai::resume;

TEST(Disposition, Normaliser) {
    struct Cas {
        const char* nom;
        const char* blocs;
        const char* attendu;
    };
    // Members are gathered right after their header in list order: in a@g, c, g, b@g the early a
    // moves behind g and ahead of b. A `groupe` that matches no header, or is not a string, is
    // removed and the card stays in place. Entries that are not objects are kept.
    const Cas cas[] = {
        {"sans groupe: intact", R"([{"id":"b"},{"id":"a"}])", "b a"},
        {"deja en ordre", kDeuxGroupes, "#g a@g b@g c #h d@h"},
        {"membre avant son entete", R"([{"id":"a","groupe":"g"},{"id":"c"},
            {"id":"g","type":"groupe"},{"id":"b","groupe":"g"}])",
         "c #g a@g b@g"},
        {"entete disparu: la carte devient libre et garde sa place",
         R"([{"id":"a"},{"id":"b","groupe":"zz"},{"id":"c"}])", "a b c"},
        {"groupe non textuel retire", R"([{"id":"a","groupe":5},{"id":"g","type":"groupe"}])",
         "a #g"},
        {"cartes non objets gardees",
         R"([1,{"id":"a","groupe":"g"},"x",{"id":"g","type":"groupe"}])", R"(1 "x" #g a@g)"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json note = noteDe(c.blocs);
        cartes::normaliserDisposition(note);
        EXPECT_EQ(resume(note), c.attendu);
    }
}

TEST(Disposition, VueGroupes) {
    const Json blocs = Json::parse(kDeuxGroupes);
    const auto vue = cartes::vueGroupes(blocs);
    ASSERT_EQ(vue.groupes.size(), 2u);
    // Indexes point into the flat list: g is 0, a and b are 1 and 2, c is 3. The three top-level
    // elements below are g, c and h.
    EXPECT_EQ(vue.groupes[0].membres, (std::vector<std::size_t>{1, 2}));
    ASSERT_EQ(vue.elements.size(), 3u);
    EXPECT_FALSE(vue.elements[1].estGroupe);
    EXPECT_EQ(vue.elements[1].index, 3u);
}

TEST(Cartes, Placer) {
    struct Cas {
        const char* nom;
        const char* id;
        long index;
        bool change;
        const char* attendu;
    };
    // The index is the final place among siblings, clamped to the ends: top-level elements for a
    // free card or a header, group members for a member. So g at 2 ends after c and h with its
    // members, and a at 99 goes last in g, not last in the note.
    const Cas cas[] = {
        {"carte libre en tete", "c", 0, true, "c #g a@g b@g #h d@h"},
        {"index au-dela de la fin", "c", 99, true, "#g a@g b@g #h d@h c"},
        {"index negatif", "c", -5, true, "c #g a@g b@g #h d@h"},
        {"meme place", "c", 1, false, "#g a@g b@g c #h d@h"},
        {"entete deplace tout le groupe", "g", 2, true, "c #h d@h #g a@g b@g"},
        {"membre reste dans son groupe", "a", 99, true, "#g b@g a@g c #h d@h"},
        {"membre en tete de groupe", "b", 0, true, "#g b@g a@g c #h d@h"},
        {"seul membre", "d", 0, false, "#g a@g b@g c #h d@h"},
        {"carte absente", "zz", 0, false, "#g a@g b@g c #h d@h"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json note = noteDe(kDeuxGroupes);
        EXPECT_EQ(cartes::placer(note, c.id, c.index), c.change);
        EXPECT_EQ(resume(note), c.attendu);
    }
}

TEST(Cartes, Grouper) {
    struct Cas {
        const char* nom;
        std::vector<std::string> ids;
        cartes::OptionsGroupe options;
        const char* attendu;  // N is the new group
    };
    // Selected cards keep note order, not request order: {d, b} gives b then d. A new group takes
    // the place of the first selected card, or goes before the group that held it, as with b in g.
    // Emptied groups keep their header.
    const Cas cas[] = {
        {"nouveau groupe a la place de la premiere carte", {"c"}, {}, "#g a@g b@g #N c@N #h d@h"},
        {"cartes de deux groupes", {"d", "b"}, {}, "#N b@N d@N #g a@g c #h"},
        {"groupe existant: apres les anciens membres",
         {"c", "a"},
         {"h", std::nullopt},
         "#g b@g #h d@h a@h c@h"},
        {"groupe existant absent: nouveau groupe",
         {"c"},
         {"zz", std::nullopt},
         "#g a@g b@g #N c@N #h d@h"},
        {"entete liste ignore", {"g", "c"}, {}, "#g a@g b@g #N c@N #h d@h"},
        {"rien de liste: groupe vide a la fin", {"zz"}, {}, "#g a@g b@g c #h d@h #N"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json note = noteDe(kDeuxGroupes);
        const std::string id = cartes::grouper(note, c.ids, c.options);
        // g and h are the ids in the sample note, so another id means a new group was made.
        const bool existant = id == "g" || id == "h";
        EXPECT_EQ(existant, c.options.groupe == "h");
        EXPECT_EQ(resume(note, existant ? std::map<std::string, std::string>{}
                                        : std::map<std::string, std::string>{{id, "N"}}),
                  c.attendu);
    }
}

TEST(Cartes, GrouperTitreDuNouveauGroupe) {
    struct Cas {
        std::optional<std::string> titre;
        const char* attendu;
    };
    // Titles are trimmed; a blank one and a missing one both give an empty `texte` on the header.
    const Cas cas[] = {{"  Salle 2 ", "Salle 2"}, {"   ", ""}, {std::nullopt, ""}};
    for (const Cas& c : cas) {
        Json note = noteDe(R"([{"id":"a","type":"texte","texte":""}])");
        const std::string id = cartes::grouper(note, {"a"}, {std::nullopt, c.titre});
        EXPECT_TRUE(estUuid(id));
        EXPECT_EQ(note["blocs"][0]["texte"], c.attendu);
        EXPECT_EQ(note["blocs"][0]["type"], "groupe");
        EXPECT_EQ(note["blocs"][1]["groupe"], id);
    }
}

TEST(Cartes, SortirDuGroupe) {
    struct Cas {
        const char* nom;
        std::vector<std::string> ids;
        bool change;
        const char* attendu;
    };
    // A card leaving its group lands right after the remaining members, so a goes behind b.
    // Several cards keep their note order, and a header left alone stays. Free cards and headers
    // are skipped.
    const Cas cas[] = {
        {"premier membre sort apres le groupe", {"a"}, true, "#g b@g a c #h d@h"},
        {"deux groupes", {"d", "a", "b"}, true, "#g a b c #h d"},
        {"carte libre: rien", {"c"}, false, "#g a@g b@g c #h d@h"},
        {"entete: rien", {"g"}, false, "#g a@g b@g c #h d@h"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json note = noteDe(kDeuxGroupes);
        EXPECT_EQ(cartes::sortirDuGroupe(note, c.ids), c.change);
        EXPECT_EQ(resume(note), c.attendu);
    }
}

TEST(Cartes, SupprimerBloc) {
    struct Cas {
        const char* nom;
        const char* id;
        bool supprime;
        const char* attendu;
    };
    // Deleting a header frees its members where they stand instead of deleting them with it.
    const Cas cas[] = {
        {"entete: membres libres sur place", "g", true, "a b c #h d@h"},
        {"membre", "b", true, "#g a@g c #h d@h"},
        {"absente", "zz", false, "#g a@g b@g c #h d@h"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Json note = noteDe(kDeuxGroupes);
        const auto retiree = cartes::supprimerBloc(note, c.id);
        ASSERT_EQ(retiree.has_value(), c.supprime);
        if (retiree) {
            EXPECT_EQ((*retiree)["id"], c.id);
        }
        EXPECT_EQ(resume(note), c.attendu);
    }
}

TEST(Cartes, SupprimerBlocRemetLesMembresSousLeurEntete) {
    // A stale member standing away from its header is brought back first.
    Json note = noteDe(R"([{"id":"g","type":"groupe"},{"id":"x"},{"id":"a","groupe":"g"}])");
    ASSERT_TRUE(cartes::supprimerBloc(note, "x"));
    EXPECT_EQ(resume(note), "#g a@g");
}

}  // namespace
}  // namespace fieldleaf
