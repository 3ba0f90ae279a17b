/*
 * Checks how a release document in JSON becomes a version, a package address and a signature for
 * this system, and when it is offered as an update. lirePublication walks the platform keys in the
 * order given and falls back to the top-level fields; its errors separate an unreadable document
 * from one with nothing to install. publicationAOffrir adds the comparison with the installed
 * version.
 */
#include "core/maj/publication.hpp"

#include <gtest/gtest.h>

#include "core/base/erreur.hpp"

namespace fieldleaf::test {
namespace {

// Order matters: the first key with a usable entry wins, so the most specific one comes first.
constexpr std::string_view kCles[] = {"linux-x86_64-deb", "linux-x86_64"};

// Empty when the document is accepted, otherwise the code of the Erreur; the publication read is
// dropped.
std::string codeDe(const std::string& document) {
    try {
        lirePublication(document, kCles);
        return "";
    } catch (const Erreur& e) {
        return e.code();
    }
}

TEST(Publication, ReadsEachFormOfTheDocument) {
    struct Cas {
        const char* nom;
        const char* document;
        const char* version;
        const char* url;
    };
    // An entry needs both url and signature to count. In the last case the "-deb" entry has no
    // signature, so the search moves on to "linux-x86_64" and returns y.deb. The version is kept
    // as written, with its "v" if it has one.
    const Cas cas[] = {
        {"per system", R"({"version":"1.8.0","notes":"n","pub_date":"2026-12-01T10:00:00Z",
            "platforms":{"windows-x86_64":{"url":"https://w/x.msi","signature":"sw"},
                         "linux-x86_64":{"url":"https://l/x.deb","signature":"sl"}}})",
         "1.8.0", "https://l/x.deb"},
        {"the most specific key first", R"({"version":"1.8.0","platforms":{
            "linux-x86_64":{"url":"https://l/x.tar","signature":"s1"},
            "linux-x86_64-deb":{"url":"https://l/x.deb","signature":"s2"}}})",
         "1.8.0", "https://l/x.deb"},
        {"top level", R"({"version":"1.8.0","url":"https://l/x.deb","signature":"s"})", "1.8.0",
         "https://l/x.deb"},
        {"name instead of version", R"({"name":"v1.9.0","url":"u","signature":"s"})", "v1.9.0",
         "u"},
        {"version wins over name",
         R"({"version":"1.9.0","name":"2.0.0","url":"u","signature":"s"})", "1.9.0", "u"},
        {"our system missing, top level kept", R"({"version":"1.8.0","url":"u","signature":"s",
            "platforms":{"windows-x86_64":{"url":"w","signature":"sw"}}})",
         "1.8.0", "u"},
        {"an entry without signature is skipped", R"({"version":"1.8.0","platforms":{
            "linux-x86_64-deb":{"url":"https://l/x.deb"},
            "linux-x86_64":{"url":"https://l/y.deb","signature":"s"}}})",
         "1.8.0", "https://l/y.deb"},
    };
    for (const Cas& c : cas) {
        const Publication p = lirePublication(c.document, kCles);
        EXPECT_EQ(p.version, c.version) << c.nom;
        EXPECT_EQ(p.url, c.url) << c.nom;
        EXPECT_FALSE(p.signature.empty()) << c.nom;
    }
    // Relies on the first case being the one with notes and a date; keep it at index 0 when adding
    // others.
    const Publication complet = lirePublication(cas[0].document, kCles);
    EXPECT_EQ(complet.notes, "n");
    EXPECT_EQ(complet.date, "2026-12-01T10:00:00Z");
    EXPECT_EQ(complet.signature, "sl");
}

TEST(Publication, RefusesDocumentsWithNothingToInstall) {
    // "illisible" is for text that is not a JSON object, including valid JSON such as an array.
    // "maj" is for an object without a usable version, such as the number 18 or "latest", or
    // without a signed package for our keys.
    const std::pair<const char*, const char*> cas[] = {
        {"", "illisible"},
        {"<html>404</html>", "illisible"},
        {"[1,2]", "illisible"},
        {R"({"version":"1.8.0","url":"u","signature":"s")", "illisible"},
        {R"({"url":"u","signature":"s"})", "maj"},  // no version
        {R"({"version":"","url":"u","signature":"s"})", "maj"},
        {R"({"version":18,"url":"u","signature":"s"})", "maj"},
        {R"({"version":"latest","url":"u","signature":"s"})", "maj"},
        {R"({"version":"1.8.0"})", "maj"},  // no package
        {R"({"version":"1.8.0","url":"u"})", "maj"},
        {R"({"version":"1.8.0","url":"u","signature":""})", "maj"},
        {R"({"version":"1.8.0","platforms":{"windows-x86_64":{"url":"w","signature":"s"}}})",
         "maj"},
        {R"({"version":"1.8.0","platforms":{"linux-x86_64":"u"}})", "maj"},
    };
    for (const auto& [document, code] : cas) EXPECT_EQ(codeDe(document), code) << document;
}

TEST(Publication, OffersOnlyANewerVersion) {
    // Wraps a version in an otherwise complete document, so the answers below depend on the
    // version alone.
    const auto document = [](const char* version) {
        return std::string(R"({"version":")") + version + R"(","url":"u","signature":"s"})";
    };
    EXPECT_TRUE(publicationAOffrir(document("1.8.0"), "1.7.0", kCles));
    EXPECT_TRUE(publicationAOffrir(document("1.10.0"), "1.9.0", kCles));
    EXPECT_FALSE(publicationAOffrir(document("1.7.0"), "1.7.0", kCles));
    EXPECT_FALSE(publicationAOffrir(document("1.6.3"), "1.7.0", kCles));
    // A release candidate comes before its release, so someone who already has 1.7.0 is not
    // offered 1.7.0-rc.2.
    EXPECT_FALSE(publicationAOffrir(document("1.7.0-rc.2"), "1.7.0", kCles));
}

TEST(Publication, ThisBuildNamesItsSystem) {
    // An assertion and not an expectation: front() on an empty container is undefined, so the test
    // must stop here.
    ASSERT_FALSE(clesPlateforme().empty());
#if defined(__linux__) && defined(__x86_64__)
    EXPECT_EQ(clesPlateforme().front(), "linux-x86_64-deb");
#endif
}

}  // namespace
}  // namespace fieldleaf::test
