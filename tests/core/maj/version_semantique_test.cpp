/*
 * Checks the reading and ordering of semantic versions, and whether a Debian package version
 * matches an announced release. lireVersion gives an empty optional for text that does not follow
 * the grammar, and estPlusRecente then answers false whichever side the bad text is on. A caller
 * can therefore compare without checking first, and unreadable text never leads to an update.
 */
#include "core/maj/version_semantique.hpp"

#include <gtest/gtest.h>

namespace fieldleaf::test {
namespace {

TEST(VersionSemantique, OrdersAsSemver) {
    // Each pair: the first is strictly older than the second.
    const std::pair<const char*, const char*> avantApres[] = {
        {"1.7.0", "1.8.0"},
        {"1.9.0", "1.10.0"},  // numeric, not text
        {"1.7.9", "1.7.10"},
        {"1.99.99", "2.0.0"},
        {"1.8.0-beta", "1.8.0"},  // a pre-release comes before its release
        {"1.7.0", "1.8.0-rc.1"},
        {"1.8.0-alpha", "1.8.0-alpha.1"},
        {"1.8.0-alpha.1", "1.8.0-alpha.beta"},  // numeric before alphanumeric
        {"1.8.0-beta.2", "1.8.0-beta.11"},
        {"1.8.0-beta.11", "1.8.0-rc.1"},
        {"1.8.0-RC", "1.8.0-rc"},  // ASCII order
        {"1.8.0", "18446744073709551615.0.0"},
    };
    for (const auto& [avant, apres] : avantApres) {
        // The first argument is the candidate and the second the reference. Both directions are
        // checked, since a function that always answered true would pass the first line alone.
        EXPECT_TRUE(estPlusRecente(apres, avant)) << apres << " > " << avant;
        EXPECT_FALSE(estPlusRecente(avant, apres)) << avant << " < " << apres;
    }
}

TEST(VersionSemantique, EqualVersionsAreNotNewer) {
    const std::pair<const char*, const char*> egales[] = {
        {"1.7.0", "1.7.0"},
        {"v1.7.0", "1.7.0"},
        {"1.7.0+build.5", "1.7.0"},  // build metadata never counts
        {"1.8.0-rc.1+a", "1.8.0-rc.1+b"},
    };
    for (const auto& [a, b] : egales) {
        EXPECT_FALSE(estPlusRecente(a, b)) << a << " vs " << b;
        EXPECT_FALSE(estPlusRecente(b, a)) << b << " vs " << a;
        // Equality must ignore build metadata as the order does: 1.8.0-rc.1+a equals 1.8.0-rc.1+b.
        // Both texts must be valid here, because the optionals are dereferenced directly.
        EXPECT_EQ(*lireVersion(a), *lireVersion(b));
    }
}

TEST(VersionSemantique, ReadsItsParts) {
    const auto v = lireVersion("v2.10.3-beta.4+abc");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->majeure, 2u);
    EXPECT_EQ(v->mineure, 10u);
    EXPECT_EQ(v->corrective, 3u);
    // Pre-release parts are kept as text, numbers included, and the build part "abc" is not among
    // them.
    EXPECT_EQ(v->avantPublication, (std::vector<std::string>{"beta", "4"}));
}

TEST(VersionSemantique, RefusesWhatIsNotAVersion) {
    // The number 18446744073709551616 is 2^64, one more than 64 bits can hold, and is refused
    // rather than wrapped to 0. Leading zeros, empty parts and surrounding spaces are refused too,
    // but a single "v" in front is allowed.
    for (const char* texte :
         {"", "1", "1.8", "1.8.0.1", "1.8.x", "01.8.0", "1.08.0", "1.8.0-", "1.8.0-beta..1",
          "1.8.0-01", "1.8.0+", "1.8.0+a..b", " 1.8.0", "1.8.0 ", "1.-8.0", "1.8.0-é",
          "18446744073709551616.0.0", "vv1.8.0", "1.8.0-beta_1"}) {
        EXPECT_FALSE(lireVersion(texte)) << '"' << texte << '"';
        // Nothing unreadable is ever newer, on either side.
        EXPECT_FALSE(estPlusRecente(texte, "1.7.0")) << texte;
        EXPECT_FALSE(estPlusRecente("1.8.0", texte)) << texte;
    }
}

TEST(VersionSemantique, APackageIsTheReleaseItDeclares) {
    struct Cas {
        const char* paquet;
        const char* annoncee;
        bool meme;
    };
    // The package side may carry an epoch before ":" and a revision after the last "-". So
    // "2:1.8.0-3" reads as 1.8.0, and "1.8.0-rc.1-2" loses only "-2" and keeps its pre-release. An
    // epoch that is not a number, as in "x:1.8.0", matches nothing.
    const Cas cas[] = {
        {"1.8.0", "1.8.0", true},
        {"1.8.0", "v1.8.0", true},
        {"1.8.0-1", "1.8.0", true},    // Debian revision
        {"2:1.8.0-3", "1.8.0", true},  // and epoch
        {"1.8.0-rc.1", "1.8.0-rc.1", true},
        {"1.8.0-rc.1-2", "1.8.0-rc.1", true},
        {"1.7.0", "1.8.0", false},  // an older package under a newer number
        {"1.7.0-1", "1.8.0", false},
        {"1.8.0-rc.1", "1.8.0", false},
        {"1.8.0", "1.8.0-rc.1", false},
        {"x:1.8.0", "1.8.0", false},
        {"", "1.8.0", false},
        {"1.8.0", "", false},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(estVersionDuPaquet(c.paquet, c.annoncee), c.meme)
            << c.paquet << " / " << c.annoncee;
}

}  // namespace
}  // namespace fieldleaf::test
