/*
 * Tests the reader for JSON that comes from outside: its depth limit, its repair of lone
 * surrogates, its refusals and the key order it keeps. Small builders make texts of an exact
 * depth, and codeDe turns the outcome into a string, so that one table can hold both accepted and
 * refused texts.
 */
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
