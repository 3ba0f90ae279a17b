/*
 * Checks that lists and objects are cut into exact slices of their JSON text: escapes and inner
 * spacing stay, blanks around a slice go. Text of another top-level kind yields nothing rather
 * than an error.
 */
#include "core/base/decoupage_json.hpp"

#include <gtest/gtest.h>

namespace fieldleaf::test {
namespace {

// The elements of a list as texts, walked one at a time.
std::vector<std::string> elements(std::string_view texte) {
    std::vector<std::string> trouves;
    ParcoursListe parcours(texte, {0, static_cast<std::uint32_t>(texte.size())});
    // An empty view ends the walk; no element can be mistaken for it, as even an empty JSON string
    // has its two quotes.
    for (std::string_view e = parcours.suivant(); !e.empty(); e = parcours.suivant())
        trouves.emplace_back(e);
    return trouves;
}

// Brackets, commas and quotes inside strings never cut an element.
TEST(DecoupageJson, ElementsOfAListWhateverTheyHold) {
    struct Cas {
        const char* texte;
        std::vector<std::string> attendus;
    };
    // In the fifth case the escaped quote leaves its string open, so the comma and bracket after
    // it stay inside; after two backslashes the quote does close.
    const Cas cas[] = {
        {"[]", {}},
        {" [ ] ", {}},
        {"[1,-2.5e3,true,null]", {"1", "-2.5e3", "true", "null"}},
        {R"([ "a]", "b\",[" , "\\"])", {R"("a]")", R"("b\",[")", R"("\\")"}},
        {R"([{"a":[1,{"b":"}"}]},[[]] ,{}])", {R"({"a":[1,{"b":"}"}]})", "[[]]", "{}"}},
        {"[\n\t{\"x\" : 1}\r\n]", {"{\"x\" : 1}"}},
        {R"({"pas":"une liste"})", {}},
    };
    for (const Cas& c : cas) EXPECT_EQ(elements(c.texte), c.attendus) << c.texte;
}

// Keys are compared undecoded: the escaped one keeps its quotes and all six characters of its
// escape.
TEST(DecoupageJson, MembersOfTheTopObjectWithTheirRawKeys) {
    const std::string texte =
        R"( { "format" : "x", "notes":[{"id":"}"}], "\u0066":{"a":[]} ,"n":-1 } )";
    std::vector<std::pair<std::string, std::string>> membres;
    for (const auto& [cle, valeur] : membresObjet(texte))
        membres.emplace_back(cle.dans(texte), valeur.dans(texte));
    const std::vector<std::pair<std::string, std::string>> attendus = {
        {R"("format")", R"("x")"},
        {R"("notes")", R"([{"id":"}"}])"},
        {R"("\u0066")", R"({"a":[]})"},
        {R"("n")", "-1"}};
    EXPECT_EQ(membres, attendus);
    for (const char* pasUnObjet : {"[1]", "\"texte\"", "", "  "})
        EXPECT_TRUE(membresObjet(pasUnObjet).empty()) << pasUnObjet;
}

}  // namespace
}  // namespace fieldleaf::test
