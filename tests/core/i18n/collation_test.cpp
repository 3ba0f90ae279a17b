/*
 * Checks text ordering and search folding against tables of expected results. Each ordering case
 * is tried as a pair, as the swapped pair and through sort keys, so the two routes of Collation
 * cannot drift apart. Folding by cleRecherche is compared with fixed strings, then with
 * cleDeReference, which works on the whole text in separate passes.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {
namespace {

// Reduces a result to -1, 0 or 1, since std::string::compare promises only a sign: 7 gives 1 - 0 =
// 1, and -3 gives 0 - 1 = -1.
int signe(int n) {
    return (n > 0) - (n < 0);
}

struct CasComparaison {
    std::string langue;
    // When true, accents and case do not count, so "é" equals "e"; when false, "é" sorts after
    // "e".
    bool ignorer;
    std::string a;
    std::string b;
    int attendu;
};

TEST(Collation, ComparerEtCleTriConcordent) {
    const CasComparaison cas[] = {
        {"fr", true, "Note 2", "Note 10", -1},
        {"fr", false, "Note 2", "Note 10", -1},
        {"en", true, "file9", "file010", -1},
        {"fr", true, "é", "e", 0},
        {"fr", true, "É", "e", 0},
        {"fr", true, "Élan", "elan", 0},
        {"de", true, "Straße", "STRASSE", 0},
        {"fr", false, "é", "e", 1},
        {"fr", false, "e", "E", -1},
        {"fr", true, "éa", "eb", -1},
        {"fr", true, "zèbre", "Zoo", -1},
        {"es", true, "nube", "ñandú", -1},
        {"es", true, "ñu", "oca", -1},
        {"fr", true, "", "a", -1},
    };
    for (const auto& c : cas) {
        Collation collation(c.langue, c.ignorer);
        EXPECT_EQ(signe(collation.comparer(c.a, c.b)), c.attendu) << c.a << " / " << c.b;
        EXPECT_EQ(signe(collation.comparer(c.b, c.a)), -c.attendu) << c.b << " / " << c.a;
        // Keys are compared as plain bytes, without the collator, and must still give the sign
        // that comparer gave.
        EXPECT_EQ(signe(collation.cleTri(c.a).compare(collation.cleTri(c.b))), c.attendu)
            << c.a << " / " << c.b;
    }
}

TEST(Collation, TriDUneListe) {
    std::vector<std::string> titres{"Note 10", "note 2", "Étage", "abri", "Note 1", "Eau"};
    Collation collation("fr", true);
    // No two titles are equal under this collation, so std::sort, which is not stable, has a
    // single valid result.
    std::sort(titres.begin(), titres.end(), [&](const std::string& a, const std::string& b) {
        return collation.comparer(a, b) < 0;
    });
    EXPECT_EQ(titres,
              (std::vector<std::string>{"abri", "Eau", "Étage", "Note 1", "note 2", "Note 10"}));
}

TEST(CleRecherche, SansAccentsEtEnMinuscules) {
    const std::pair<std::string, std::string> cas[] = {
        {"Éléphant", "elephant"},
        {"ÇA CRÈVE L'ŒIL", "ca creve l'oeil"},
        {"Straße STRAẞE", "strasse strasse"},
        {"œuvre Œuvre oeuvre", "oeuvre oeuvre oeuvre"},
        {"Ægir æther", "aegir aether"},
        {"Ñandú", "nandu"},
        {"e\u0301cole", "ecole"},
        {"Ångström", "angstrom"},
        {"ΟΔΌΣ οδός", "οδοσ οδοσ"},
        {"한글", "\u1112\u1161\u11ab\u1100\u1173\u11af"},
        {"ﬁ İ", "ﬁ i"},
        {"Plain ASCII 42!", "plain ascii 42!"},
        {"", ""},
        {"✓ Déjà 📷", "✓ deja 📷"},
    };
    for (const auto& [texte, attendu] : cas) {
        EXPECT_EQ(cleRecherche(texte), attendu) << texte;
    }
}

// The whole text normalised at once, as the definition reads.
std::string cleDeReference(const std::string& texte) {
    UErrorCode etat = U_ZERO_ERROR;
    const icu::UnicodeString decompose = icu::Normalizer2::getNFDInstance(etat)->normalize(
        icu::UnicodeString::fromUTF8(texte), etat);
    icu::UnicodeString sansMarques;
    // Steps by code point: an emoji outside the BMP takes two UTF-16 units, and a step of one
    // would land inside its pair.
    for (int32_t i = 0; i < decompose.length(); i += U16_LENGTH(decompose.char32At(i))) {
        const UChar32 c = decompose.char32At(i);
        if ((U_GET_GC_MASK(c) & U_GC_M_MASK) == 0) sansMarques.append(c);
    }
    // Lowering comes first so that one replacement serves both cases: "Œ" becomes "œ", then "oe".
    // The root locale keeps Turkish casing rules out, and a final sigma made by the lowering is
    // folded to the ordinary one.
    sansMarques.toLower(icu::Locale::getRoot())
        .findAndReplace(u"\u03c2", u"\u03c3")
        .findAndReplace(u"\u0153", u"oe")
        .findAndReplace(u"\u00e6", u"ae")
        .findAndReplace(u"\u00df", u"ss");
    std::string sortie;
    return sansMarques.toUTF8String(sortie);
}

TEST(CleRecherche, CommeLaDecompositionDuTexteEntier) {
    const std::string textes[] = {
        "Réunion de CHANTIER n°12 — Électricité, plomberie, menuiseries extérieures",
        "Ça, c'est l'Œuvre d'Ångström à Zürich : ÑANDÚ, Straße, İstanbul, ẞ, Æ, æ",
        "a\u0328\u0301 e\u0301\u0323 o\u0302\u0300 \u1e69 \u01d5",
        "ΆΈΉΊΌΎΏ ΣΊΣΥΦΟΣ \u0419\u0401\u0439 Ǆǅǆ ﬀ Ⅻ ｆｕｌｌ",
        "한국어 가나다 ᄀ\u1161",
        "✓ 👋🏽 ☑️ 🗂️ ＋ \u00a0«\u00a0x\u00a0»",
    };
    for (const auto& texte : textes) EXPECT_EQ(cleRecherche(texte), cleDeReference(texte)) << texte;
}

TEST(CleRecherche, OctetsInvalidesRemplaces) {
    // 0xff can never occur in UTF-8 and 0xc3 lacks its second byte, so each gives its own U+FFFD.
    EXPECT_EQ(cleRecherche("A\xff\xc3"), "a\ufffd\ufffd");
}

}  // namespace
}  // namespace fieldleaf::i18n
