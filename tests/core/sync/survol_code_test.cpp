/*
 * Runs survolerCode over a table of request bodies and checks its two answers: whether the survey
 * could read the body, and the raw JSON text of the last top-level code. A readable body without a
 * code is a third outcome, with lu true and brut empty, which the table keeps apart from a body
 * the survey gives up on.
 */
#include "core/sync/survol_code.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fieldleaf::test {
namespace {

TEST(SurvolCode, FindsTheLastTopLevelCodeOrLeavesItToTheReader) {
    struct Cas {
        std::string corps;
        bool lu;
        // JSON source text, not a decoded value: a string keeps its quotes and its backslashes,
        // and a number stays as bare digits.
        std::optional<std::string> brut;
    };
    const Cas cas[] = {
        {R"({"type":"resume","code":"ABCD2345","version":2})", true, R"("ABCD2345")"},
        {R"( { "code" : "X" , "version" : 2 } )"
         "\n",
         true, R"("X")"},
        {R"({"code":"X","notes":[],"code":"Y"})", true, R"("Y")"},  // the last wins
        {R"({"code":12345678})", true, "12345678"},
        {R"({"code":"a\"b"})", true, R"("a\"b")"},
        {R"({"type":"resume"})", true, std::nullopt},
        {R"({})", true, std::nullopt},
        // Nested codes are not the envelope's; brackets inside strings do not count.
        {R"({"notes":[{"code":"N"},"]}"],"x":{"code":"M"},"code":"Z"})", true, R"("Z")"},
        {R"({"notes":[[],[[]],{}],"code":"Z"})", true, R"("Z")"},
        // What the survey does not read, the envelope reader decides.
        {"", false, std::nullopt},
        {"[1,2]", false, std::nullopt},
        {R"("code")", false, std::nullopt},
        {R"({"code":"X"} x)", false, std::nullopt},
        {R"({"code":"X")", false, std::nullopt},
        {R"({"code":"X",})", false, std::nullopt},
        {R"({"code" "X"})", false, std::nullopt},
        {R"({"co\u0064e":"X"})", false, std::nullopt},  // a key with an escape
        {R"({"notes":[[],"code":"X"})", false, std::nullopt},
        {R"({"code":"X","notes":"})", false, std::nullopt},  // a string never closed
        {R"({"code":})", false, std::nullopt},
        {R"({"code":"X"}})", false, std::nullopt},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.corps);
        const CodeSurvole s = survolerCode(c.corps);
        EXPECT_EQ(s.lu, c.lu);
        // For a body that is not read, brut is left unchecked.
        if (c.lu) {
            // Fatal because the dereference below needs a value; a mismatch ends the whole table,
            // not just this case.
            ASSERT_EQ(s.brut.has_value(), c.brut.has_value());
            if (c.brut) {
                EXPECT_EQ(*s.brut, *c.brut);
            }
        }
    }
}

}  // namespace
}  // namespace fieldleaf::test
