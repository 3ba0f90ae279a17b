/*
 * Checks the making and recognising of ids and SHA-256 hashes, both written in lower-case hex.
 * Generated values are fed back to the recognisers, so the two sides must agree on the form.
 */
#include "core/model/identifiants.hpp"

#include <gtest/gtest.h>

#include <set>

namespace fieldleaf {
namespace {

TEST(Identifiants, NouvelIdEstUnUuidV4Unique) {
    std::set<std::string> vus;
    for (int i = 0; i < 200; ++i) {
        const std::string id = nouvelId();
        ASSERT_TRUE(estUuid(id)) << id;
        // Index 14 holds the UUID version digit and index 19 the variant digit, which is 8, 9, a
        // or b.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos) << id;
        vus.insert(id);
    }
    EXPECT_EQ(vus.size(), 200u);
}

TEST(Identifiants, FormeUuid) {
    struct Cas {
        std::string_view texte;
        bool attendu;
    };
    // Only the form counts: 36 characters, lower-case hex, dashes in their places. The second text
    // passes with "c" as its version digit.
    const Cas cas[] = {
        {kIdExemple, true},
        {"01234567-89ab-cdef-0123-456789abcdef", true},
        {"01234567-89AB-cdef-0123-456789abcdef", false},
        {"0123456789ab-cdef-0123-456789abcdef", false},
        {"01234567-89ab-cdef-0123-456789abcde", false},
        {"01234567-89ab-cdef-0123-456789abcdeg", false},
        {"01234567_89ab-cdef-0123-456789abcdef", false},
        {"", false},
    };
    for (const Cas& c : cas) EXPECT_EQ(estUuid(c.texte), c.attendu) << c.texte;
}

TEST(Identifiants, Sha256) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The explicit length 3 keeps the zero byte and the "b" in the string. Hashing must cover
    // them, so the result differs from that of "a" alone.
    EXPECT_EQ(sha256Hex(std::string("a\0b", 3)), sha256Hex(std::string("a\0b", 3)));
    EXPECT_NE(sha256Hex(std::string("a\0b", 3)), sha256Hex("a"));
    EXPECT_TRUE(estHash(sha256Hex("x")));
    EXPECT_FALSE(estHash("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"));
}

}  // namespace
}  // namespace fieldleaf
