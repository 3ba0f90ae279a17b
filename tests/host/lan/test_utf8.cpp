#include <gtest/gtest.h>

#include "host/lan/utf8.hpp"

namespace fieldleaf {
namespace {

TEST(Utf8, StrictValidation) {
    const std::pair<std::string, bool> cas[] = {
        {"", true},
        {"plain ascii, long enough to use the word path 0123456789", true},
        {"\xc3\xa9t\xc3\xa9", true},  // été
        {"\xe2\x82\xac", true},       // €
        {"\xf0\x9f\x98\x80", true},   // 😀
        {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF
        {"\xed\x9f\xbf", true},       // U+D7FF
        {"\xee\x80\x80", true},       // U+E000
        {"\x80", false},              // lone continuation
        {"\xc0\xaf", false},          // overlong /
        {"\xc1\xbf", false},          // overlong
        {"\xe0\x9f\xbf", false},      // overlong 3 bytes
        {"\xf0\x8f\xbf\xbf", false},  // overlong 4 bytes
        {"\xed\xa0\x80", false},      // surrogate
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\xff", false},
        {"abc\xe2\x82", false},           // cut at the end
        {"\xe2\x28\xa1", false},          // bad continuation
        {"0123456789abcdef\xc3", false},  // cut after the fast path
        {std::string("nul\0inside", 10), true},
    };
    for (const auto& [texte, attendu] : cas) {
        EXPECT_EQ(estUtf8Valide(texte), attendu) << ::testing::PrintToString(texte);
    }
}

}  // namespace
}  // namespace fieldleaf
