// The asset table generated from the test page, and the content types.

#include <gtest/gtest.h>

#include <fstream>

#include "host/app/actifs.hpp"

using namespace fieldleaf;

namespace {

// Opened in binary so the bytes compare exactly. A file that cannot be opened gives an empty
// string, as the iterators meet the end at once.
std::string fichierSource(const std::string& chemin) {
    std::ifstream flux(std::string(FIELDLEAF_PAGE_TEST) + chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Actifs, ChaqueFichierRevientIdentiqueApresBrotli) {
    const std::string chemins[] = {"/index.html", "/assets/index-CcZQIGKo.js",
                                   "/assets/index-CC-LEGUM.css", "/assets/vide.wasm",
                                   "/icons/icon-32.png"};
    // With the loop below, the equal size proves that the table holds these five paths and no
    // other. A file added to the test page must be added here too.
    EXPECT_EQ(actifsEmbarques().size(), std::size(chemins));
    for (const auto& chemin : chemins) {
        auto octets = lireActif(actifsEmbarques(), chemin);
        ASSERT_TRUE(octets) << chemin;
        EXPECT_EQ(*octets, fichierSource(chemin)) << chemin;
    }
    // The root path answers with the index page, though it is not one of the five listed.
    EXPECT_EQ(lireActif(actifsEmbarques(), "/"), fichierSource("/index.html"));
}

TEST(Actifs, CheminInconnuNeDonneRien) {
    // The lookup is exact: a folder, a missing leading slash, another letter case or a ".." that
    // would lead to a real asset all give an empty result.
    for (const char* chemin :
         {"/absent.html", "/assets/", "index.html", "/INDEX.HTML", "/assets/../index.html", ""})
        EXPECT_FALSE(lireActif(actifsEmbarques(), chemin)) << chemin;
}

TEST(Actifs, DonneesCorrompuesSontSignalees) {
    const unsigned char abime[] = {0xff, 0xff, 0xff};
    // The entry exists and announces 10 bytes once unpacked, but its three stored bytes do not
    // decompress. That must throw, because an empty result already means an unknown path.
    const ActifEmbarque table[] = {{"/x.js", abime, sizeof abime, 10}};
    EXPECT_THROW(lireActif(table, "/x.js"), std::runtime_error);
}

TEST(TypeContenu, ParExtensionPuisParContenu) {
    struct Cas {
        const char* chemin;
        std::string contenu;
        const char* type;
    };
    // MAJ.JS shows that letter case in the extension does not matter. The eight signature bytes
    // make a PNG even without an extension, while court.png, with two bytes, stays octet-stream:
    // the .png ending alone decides nothing. Contents with zero bytes inside pass their length, or
    // the string would stop at the first one.
    const Cas cas[] = {
        {"/index.html", "<!doctype html>", "text/html"},
        {"/assets/index-CC-LEGUM.css", "body{}", "text/css"},
        {"/assets/index-CcZQIGKo.js", "export {}", "text/javascript"},
        {"/assets/MAJ.JS", "", "text/javascript"},
        {"/icons/icon.svg", "<svg/>", "image/svg+xml"},
        {"/favicon.ico", std::string("\0\0\1\0", 4), "image/vnd.microsoft.icon"},
        {"/donnees.json", "{}", "application/json"},
        {"/icons/icon-32.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "image/png"},
        {"/icons/sans-extension", std::string("\x89PNG\r\n\x1a\n", 8), "image/png"},
        {"/assets/manrope-700-BZp_XxE4.woff2", "wOF2\0\1", "application/font-woff"},
        {"/assets/web-ifc-BDaIXFUT.wasm", std::string("\0asm\1\0\0\0", 8), "application/wasm"},
        {"/manifest.webmanifest", "{\"name\":\"Fieldleaf\"}", "application/octet-stream"},
        {"/assets/inconnu.bin", "", "application/octet-stream"},
        {"/assets/court.png", "\x89P", "application/octet-stream"},
    };
    for (const auto& c : cas) EXPECT_EQ(typeContenu(c.chemin, c.contenu), c.type) << c.chemin;
}
