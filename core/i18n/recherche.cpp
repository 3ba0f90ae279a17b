#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {
namespace {

constexpr UChar32 kSigmaFinal = 0x03C2;
constexpr UChar32 kSigma = 0x03C3;

void ajouterMinuscule(UChar32 c, std::string& sortie) {
    if ((U_GET_GC_MASK(c) & U_GC_M_MASK) != 0) return;
    c = u_tolower(c);
    // The final form depends on where the letter stands; a search key must not.
    if (c == kSigmaFinal) c = kSigma;
    char octets[U8_MAX_LENGTH];
    int32_t longueur = 0;
    U8_APPEND_UNSAFE(octets, longueur, c);
    sortie.append(octets, static_cast<std::size_t>(longueur));
}

}  // namespace

// Each character is decomposed on its own: canonical reordering only moves
// combining marks, and every one of them is dropped.
std::string cleRecherche(std::string_view texte) {
    UErrorCode etat = U_ZERO_ERROR;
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
        U8_NEXT_OR_FFFD(octets, i, taille, c);
        if (nfd != nullptr && nfd->getDecomposition(c, decomposition)) {
            for (int32_t j = 0; j < decomposition.length();) {
                const UChar32 d = decomposition.char32At(j);
                ajouterMinuscule(d, sortie);
                j += U16_LENGTH(d);
            }
        } else {
            ajouterMinuscule(c, sortie);
        }
    }
    return sortie;
}

}  // namespace fieldleaf::i18n
