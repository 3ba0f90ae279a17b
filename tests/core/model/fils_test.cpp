/*
 * Checks the measuring, totalling and cleaning of wires, each a JSON object with a list of 3D
 * points in metres and a spare length, "reserve". The lengths are tested first, because the totals
 * per type are sums of them. Malformed input is part of each table: bad entries are skipped or
 * replaced by defaults.
 */
#include "core/model/fils.hpp"

#include <gtest/gtest.h>

#include "core/model/identifiants.hpp"

namespace fieldleaf {
namespace {

TEST(Fils, Longueurs) {
    struct Cas {
        const char* nom;
        const char* fil;
        double tracee;
        double totale;
    };
    // The traced length sums the straight distances between successive points: [0,0,0] to [1,2,2]
    // is 3, and [1,2,3] adds 1, giving 4. Invalid points are dropped before measuring, so their
    // neighbours are joined. The total adds the reserve only when the traced length is above zero,
    // and a negative or non-numeric reserve counts as 0.
    const Cas cas[] = {
        {"un point et une reserve", R"({"reserve":2,"points":[[0,0,0]]})", 0, 0},
        {"deux points a 3 m", R"({"reserve":0.5,"points":[[0,0,0],[0,3,0]]})", 3, 3.5},
        {"trois dimensions", R"({"reserve":0,"points":[[0,0,0],[1,2,2],[1,2,3]]})", 4, 4},
        {"reserve negative", R"({"reserve":-4,"points":[[0,0,0],[3,4,0]]})", 5, 5},
        {"reserve non numerique", R"({"reserve":"2","points":[[0,0,0],[3,4,0]]})", 5, 5},
        {"points invalides sautes", R"({"points":[[0,0,0],"x",[0,0],[0,0,2]]})", 2, 2},
        {"deux points confondus", R"({"reserve":1,"points":[[1,1,1],[1,1,1]]})", 0, 0},
        {"pas de points", R"({"reserve":1})", 0, 0},
        {"pas un objet", R"(17)", 0, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const Json fil = Json::parse(c.fil);
        EXPECT_DOUBLE_EQ(longueurTracee(fil), c.tracee);
        EXPECT_DOUBLE_EQ(longueurTotale(fil), c.totale);
    }
}

TEST(Fils, TotauxParType) {
    // Types are grouped after trimming and ignoring case, accented letters included, and rows
    // follow first appearance with the first spelling. "3G2,5" gets (2 + 1) + (4 + 0) = 7 m from
    // two wires; the one-point wire adds neither its reserve of 5 nor a count.
    const Json fils = Json::parse(R"([
        {"type":" 3G2,5 ","reserve":1,"points":[[0,0,0],[0,0,2]]},
        {"type":"rj45","points":[[0,0,0],[0,0,1]]},
        {"type":"3g2,5","reserve":0,"points":[[0,0,0],[0,0,4]]},
        {"type":"3G2,5","reserve":5,"points":[[0,0,0]]},
        {"type":"Câble É","points":[[0,0,0],[0,0,1]]},
        {"type":"câble é","points":[[0,0,0],[0,0,1]]},
        {"points":[[0,0,0],[0,0,1]]},
        "pas un fil"
    ])");
    const auto totaux = totauxParType(fils);
    ASSERT_EQ(totaux.size(), 4u);
    EXPECT_EQ(totaux[0].type, "3G2,5");
    EXPECT_DOUBLE_EQ(totaux[0].metres, 7);
    EXPECT_EQ(totaux[0].nombre, 2);
    EXPECT_EQ(totaux[1].type, "rj45");
    EXPECT_EQ(totaux[2].type, "Câble É");
    EXPECT_EQ(totaux[2].nombre, 2);
    EXPECT_EQ(totaux[3].type, "");
    EXPECT_TRUE(totauxParType(Json("x")).empty());
}

TEST(Fils, Normalisation) {
    struct Cas {
        const char* nom;
        const char* venu;
        const char* attendu;  // without ids when the id is made here
    };
    // A colour needs "#" and six hex digits, in either case, or it becomes "#e53935". A point
    // needs exactly three numbers, so [4,5,6,7] goes as well as [1,2]. Missing or mistyped fields
    // are filled in, and the dumps also fix the key order.
    const Cas cas[] = {
        {"pas une liste", R"({"a":1})", "[]"},
        {"entrees non objets", R"([1,"x",null,[]])", "[]"},
        {"fil complet garde",
         R"([{"id":"f1","nom":"N","type":"T","couleur":"#A1b2C3","reserve":1.5,"points":[[0,1,2]]}])",
         R"([{"id":"f1","nom":"N","type":"T","couleur":"#A1b2C3","reserve":1.5,"points":[[0,1,2]]}])"},
        {"couleur nommee", R"([{"id":"f","couleur":"red"}])",
         R"([{"id":"f","nom":"","type":"","couleur":"#e53935","reserve":0,"points":[]}])"},
        {"couleur trop courte, reserve negative, types faux",
         R"([{"id":"f","nom":3,"type":null,"couleur":"#abc","reserve":-2,"points":"x"}])",
         R"([{"id":"f","nom":"","type":"","couleur":"#e53935","reserve":0,"points":[]}])"},
        {"points filtres",
         R"([{"id":"f","reserve":"3","points":[[1,2,3],[1,2],[1,2,"3"],[4,5,6,7],7,[7,8,9]]}])",
         R"([{"id":"f","nom":"","type":"","couleur":"#e53935","reserve":0,"points":[[1,2,3],[7,8,9]]}])"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(normaliserFils(Json::parse(c.venu)).dump(), Json::parse(c.attendu).dump());
    }
    // A missing, empty or non-string id is replaced by a new one. Its value changes at each run,
    // so only its form can be checked.
    for (const char* sansId : {R"([{"nom":"a"}])", R"([{"id":""}])", R"([{"id":5}])"}) {
        const Json fils = normaliserFils(Json::parse(sansId));
        ASSERT_EQ(fils.size(), 1u);
        EXPECT_TRUE(estUuid(fils[0]["id"].get<std::string>()));
    }
}

}  // namespace
}  // namespace fieldleaf
