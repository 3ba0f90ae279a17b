/*
 * Folds text into a form that ignores case and accents, and cuts text into words, both straight
 * from UTF-8 bytes. Folding copies ASCII through a short path; other characters are decoded,
 * decomposed, and each resulting code point goes through one helper that drops marks, lower-cases
 * and spells out ligatures. Splitting compares raw bytes with the encodings of white space and
 * folds nothing, so its words keep their case and accents.
 */
#include <initializer_list>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {
namespace {

constexpr UChar32 kSigmaFinal = 0x03C2;
constexpr UChar32 kSigma = 0x03C3;

// Letters written as two in other texts ("oeuvre", "Strasse"): a search for
// either spelling finds both. Decomposition leaves them whole.
const char* enDeuxLettres(UChar32 minuscule) {
    switch (minuscule) {
        case 0x0153:
            return "oe";  // œ
        case 0x00E6:
            return "ae";  // æ
        case 0x00DF:
            return "ss";  // ß (and ẞ, whose lower case it is)
        default:
            return nullptr;
    }
}

void ajouterMinuscule(UChar32 c, std::string& sortie) {
    // "é" arrives here as "e" then U+0301, and the second call returns without writing.
    if ((U_GET_GC_MASK(c) & U_GC_M_MASK) != 0) return;
    // Lower-casing comes before the two tests below, which know only lower-case letters: "Œ"
    // becomes "œ" here and then "oe".
    c = u_tolower(c);
    // The final form depends on where the letter stands; a search key must not.
    if (c == kSigmaFinal) c = kSigma;
    if (const char* deux = enDeuxLettres(c)) {
        sortie.append(deux);
        return;
    }
    char octets[U8_MAX_LENGTH];
    int32_t longueur = 0;
    // This macro checks no bounds; U8_MAX_LENGTH bytes hold any code point.
    U8_APPEND_UNSAFE(octets, longueur, c);
    sortie.append(octets, static_cast<std::size_t>(longueur));
}

}  // namespace

// Each character is decomposed on its own: canonical reordering only moves
// combining marks, and every one of them is dropped.
std::string cleRecherche(std::string_view texte) {
    UErrorCode etat = U_ZERO_ERROR;
    // Fetched once for the process. If ICU fails, the pointer is null and characters are folded
    // without decomposition.
    static const icu::Normalizer2* const nfd = icu::Normalizer2::getNFDInstance(etat);
    thread_local icu::UnicodeString decomposition;

    std::string sortie;
    sortie.reserve(texte.size());
    const char* octets = texte.data();
    const auto taille = static_cast<int32_t>(texte.size());
    for (int32_t i = 0; i < taille;) {
        const auto octet = static_cast<unsigned char>(octets[i]);
        if (octet < 0x80) {
            sortie.push_back(octet >= 'A' && octet <= 'Z' ? static_cast<char>(octet + 32)
                                                          : static_cast<char>(octet));
            ++i;
            continue;
        }
        UChar32 c = 0;
        // Moves i past the character, or past the ill-formed bytes, which give U+FFFD, so the loop
        // goes on for any input.
        U8_NEXT_OR_FFFD(octets, i, taille, c);
        if (nfd != nullptr && nfd->getDecomposition(c, decomposition)) {
            for (int32_t j = 0; j < decomposition.length();) {
                const UChar32 d = decomposition.char32At(j);
                ajouterMinuscule(d, sortie);
                // A code point beyond U+FFFF takes two UTF-16 units, so j can't simply step by
                // one.
                j += U16_LENGTH(d);
            }
        } else {
            ajouterMinuscule(c, sortie);
        }
    }
    return sortie;
}

std::vector<std::string> motsRecherche(std::string_view texte) {
    // Gives the byte length of the white space starting at i, or 0 when there is none.
    auto espace = [&](std::size_t i) -> std::size_t {
        const auto c = static_cast<unsigned char>(texte[i]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        auto suite = [&](std::initializer_list<unsigned char> octets) {
            if (i + octets.size() > texte.size()) return false;
            std::size_t k = i;
            for (unsigned char o : octets) {
                if (static_cast<unsigned char>(texte[k++]) != o) return false;
            }
            return true;
        };
        if (suite({0xC2, 0x85}) || suite({0xC2, 0xA0})) return 2;
        // In order: U+1680, U+3000, U+FEFF and U+205F.
        if (suite({0xE1, 0x9A, 0x80}) || suite({0xE3, 0x80, 0x80}) || suite({0xEF, 0xBB, 0xBF}) ||
            suite({0xE2, 0x81, 0x9F})) {
            return 3;
        }
        if (c == 0xE2 && i + 2 < texte.size() && static_cast<unsigned char>(texte[i + 1]) == 0x80) {
            const auto d = static_cast<unsigned char>(texte[i + 2]);
            // U+2000..U+200A, U+2028, U+2029, U+202F
            if (d <= 0x8A || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
        }
        return 0;
    };
    std::vector<std::string> resultat;
    std::size_t debut = 0;
    std::size_t i = 0;
    while (i < texte.size()) {
        if (std::size_t n = espace(i)) {
            // The test skips empty pieces: in "a  b" the second space finds i equal to debut and
            // adds nothing.
            if (i > debut) resultat.emplace_back(texte.substr(debut, i - debut));
            i += n;
            debut = i;
        } else {
            // One byte at a time is enough: each multi-byte space begins with a lead byte, which
            // can't occur inside another well-formed character.
            ++i;
        }
    }
    if (i > debut) resultat.emplace_back(texte.substr(debut, i - debut));
    return resultat;
}

}  // namespace fieldleaf::i18n
