#include "core/base/json_externe.hpp"

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"

namespace fieldleaf::test {
namespace {

using Json = nlohmann::ordered_json;

// Repeats the opening text, then the closing one: imbrique(2) is "[[]]".
std::string imbrique(std::size_t profondeur, const std::string& ouvre = "[",
                     const std::string& ferme = "]") {
    std::string texte;
    texte.reserve(profondeur * (ouvre.size() + ferme.size()));
    for (std::size_t i = 0; i < profondeur; ++i) texte += ouvre;
    for (std::size_t i = 0; i < profondeur; ++i) texte += ferme;
    return texte;
}

// {"a":{"a":...{}}}, `profondeur` objects.
std::string objets(std::size_t profondeur) {
    // The innermost {} is one of the levels, so the loop and the closing braces each count
    // profondeur - 1. objets(3) is {"a":{"a":{}}}. The depth must be at least 1, since 0 - 1 would
    // wrap around.
    std::string texte;
    for (std::size_t i = 1; i < profondeur; ++i) texte += R"({"a":)";
    texte += "{}";
    texte.append(profondeur - 1, '}');
    return texte;
}

// An empty string means the text was read.
std::string codeDe(const std::string& texte) {
    try {
        lireJsonExterne(texte);
        return "";
    } catch (const Erreur& e) {
        return e.code();
    }
}

TEST(JsonExterne, NestingIsBoundedAt512) {
    struct Cas {
        const char* nom;
        std::string texte;
        bool lu;
    };
    // Lists and objects share one count: an object around 511 lists makes 512 levels. The side by
    // side case opens 1023 lists but goes no deeper than 1 + 511, so it is depth that counts and
    // not the total. The million-level texts would be likely to exhaust the stack of a reader that
    // recursed once per level.
    const Cas cas[] = {
        {"512 lists", imbrique(512), true},
        {"513 lists", imbrique(513), false},
        {"512 objects", objets(512), true},
        {"513 objects", objets(513), false},
        {"512 mixed", R"({"a":)" + imbrique(511) + "}", true},
        {"513 mixed", R"({"a":)" + imbrique(512) + "}", false},
        {"a million deep", imbrique(1'000'000), false},
        {"a million open, never closed", std::string(1'000'000, '['), false},
        {"deep but side by side", "[" + imbrique(511) + "," + imbrique(511) + "]", true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(codeDe(c.texte), c.lu ? "" : "illisible");
        EXPECT_EQ(estJsonExterneLisible(c.texte), c.lu);
    }
    // What was read is whole and can be walked (dumped, copied) safely.
    const Json lu = lireJsonExterne(imbrique(512));
    EXPECT_EQ(lu.dump(), imbrique(512));
}

// {"k0":0,"k1":1,...}, then `doublons` keys again from the first, valued -1.
std::string cles(std::size_t n, std::size_t doublons = 0) {
    std::string texte = "{";
    for (std::size_t i = 0; i < n; ++i)
        texte += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    for (std::size_t i = 0; i < doublons; ++i) texte += "\"k" + std::to_string(i) + "\":-1,";
    texte.back() = '}';
    return texte;
}

// The tree is the one the library's own parser builds: same values, same key
// order (duplicates: the last value, in the place of the first), on shapes
// on both sides of the point where keys stop being scanned and are indexed.
TEST(JsonExterne, BuildsWhatTheLibraryBuilds) {
    const std::string cas[] = {
        "{}",
        "[]",
        "0",
        R"("texte")",
        R"({"a":1,"b":[1,2,{"c":null}],"a":{"x":true}})",  // a scalar replaced by an object
        R"({"a":{"x":1,"y":2},"b":0,"a":[3]})",            // an object replaced by a list
        R"({"a":{"a":{"a":1,"a":2},"a":3}})",              // the same key at each level
        R"([{"a":1,"a":2},{"a":3},{"b":1,"a":4,"b":5}])",
        R"({"":1,"":2," ":3})",
        R"({"\u00e9":1,"é":2})",  // one key, written two ways
        cles(15, 15),
        cles(16, 16),
        cles(17, 17),
        cles(2'000, 2'000),
        cles(2'000, 1),
        "[" + cles(40, 3) + "," + cles(40, 40) + "]",
        R"({"n":-1.5e3,"m":18446744073709551615,"o":-9223372036854775808,"p":false})",
    };
    for (const auto& texte : cas) {
        SCOPED_TRACE(texte.substr(0, 80));
        const Json attendu = Json::parse(texte);
        const Json lu = lireJsonExterne(texte);
        EXPECT_EQ(lu, attendu);
        EXPECT_EQ(lu.dump(), attendu.dump());  // the order too
    }
}

TEST(JsonExterne, ManyKeysAndLongListsAreReadWhole) {
    // 80,000 keys: the ordered map's own insertion scans every key before
    // (seconds); the reader indexes them.
    const Json objet = lireJsonExterne(cles(80'000, 80'000));
    ASSERT_EQ(objet.size(), 80'000u);
    std::size_t i = 0;
    for (const auto& [cle, valeur] : objet.items()) {
        ASSERT_EQ(cle, "k" + std::to_string(i));
        ASSERT_EQ(valeur, -1);  // every key written twice: the second wins
        ++i;
    }
    std::string liste = "[";
    for (int j = 0; j < 200'000; ++j) liste += std::to_string(j) + ",";
    liste.back() = ']';
    const Json lu = lireJsonExterne(liste);
    ASSERT_EQ(lu.size(), 200'000u);
    EXPECT_EQ(lu.back(), 199'999);
    // Many small objects side by side, each with its own keys.
    std::string objets = "[";
    for (int j = 0; j < 20'000; ++j)
        objets += R"({"id":)" + std::to_string(j) + R"(,"id":1,"t":[]},)";
    objets.back() = ']';
    const Json petits = lireJsonExterne(objets);
    ASSERT_EQ(petits.size(), 20'000u);
    EXPECT_EQ(petits[19'999].dump(), R"({"id":1,"t":[]})");
}

TEST(JsonExterne, RefusesTextCutOrBrokenInsideLargeObjects) {
    std::string coupe = cles(5'000);
    coupe.pop_back();
    std::string virgule = cles(5'000);
    virgule.insert(virgule.size() - 1, ",");
    std::string sansValeur = cles(5'000);
    sansValeur.insert(sansValeur.size() - 1, R"(,"k":)");
    for (const auto& texte : {coupe, virgule, sansValeur}) {
        SCOPED_TRACE(texte.substr(texte.size() - 20));
        EXPECT_EQ(codeDe(texte), "illisible");
        EXPECT_FALSE(estJsonExterneLisible(texte));
    }
}

TEST(JsonExterne, LoneSurrogatesBecomeReplacementCharacters) {
    const std::pair<std::string, std::string> cas[] = {
        {R"("\ud800")", "\xEF\xBF\xBD"},
        {R"("a\udfffb")",
         "a\xEF\xBF\xBD"
         "b"},
        {R"("\ud800\ud800\udc00")", "\xEF\xBF\xBD\xF0\x90\x80\x80"},  // lone, then a pair
        {R"("\udc00\ud800")", "\xEF\xBF\xBD\xEF\xBF\xBD"},            // reversed pair
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},                    // a pair stays
        {R"("\ud800x")", "\xEF\xBF\xBDx"},
        {R"("\\ud800")", "\\ud800"},  // an escaped backslash, then plain text
        {R"("\\\ud800")", "\\\xEF\xBF\xBD"},
        {R"("\u00e9\n")", "\xC3\xA9\n"},
    };
    for (const auto& [texte, attendu] : cas) {
        SCOPED_TRACE(texte);
        EXPECT_EQ(lireJsonExterne(texte), Json(attendu));
    }
    // In keys too, and the rest of the document is kept.
    const Json objet = lireJsonExterne(R"({"t\udbff":["\udc01",1]})");
    EXPECT_EQ(objet, Json({{"t\xEF\xBF\xBD", Json::array({"\xEF\xBF\xBD", 1})}}));
}

TEST(JsonExterne, RefusesWhatIsNotJsonAndKeepsKeyOrder) {
    for (const char* texte : {"", "{", "[1,]", "not json", R"({"a":1} x)", R"("\u12")"}) {
        SCOPED_TRACE(texte);
        EXPECT_EQ(codeDe(texte), "illisible");
    }
    EXPECT_EQ(lireJsonExterne(R"({"z":1,"a":2,"m":[true,null]})").dump(),
              R"({"z":1,"a":2,"m":[true,null]})");
    // The last of duplicate keys wins, as the phones' envelope expects.
    EXPECT_EQ(lireJsonExterne(R"({"code":"X","code":"Y"})")["code"], "Y");
}

}  // namespace
}  // namespace fieldleaf::test
