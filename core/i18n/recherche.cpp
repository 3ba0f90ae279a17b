#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {
namespace {

bool toutAscii(std::string_view texte) {
    for (char c : texte) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::string cleRecherche(std::string_view texte) {
    // Plain ASCII has nothing to decompose: lower-case it in one pass.
    if (toutAscii(texte)) {
        std::string sortie(texte);
        for (char& c : sortie) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return sortie;
    }

    // Buffers reused from call to call: the listing calls this for every note.
    thread_local icu::UnicodeString source;
    thread_local icu::UnicodeString decompose;
    thread_local icu::UnicodeString sansMarques;
    UErrorCode etat = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(etat);
    if (U_FAILURE(etat)) return std::string(texte);

    // UTF-16 never needs more code units than UTF-8 has bytes.
    const auto capacite = static_cast<int32_t>(texte.size());
    int32_t longueur = 0;
    u_strFromUTF8WithSub(source.getBuffer(capacite), capacite, &longueur, texte.data(), capacite,
                         0xFFFD, nullptr, &etat);
    source.releaseBuffer(U_SUCCESS(etat) ? longueur : 0);
    if (U_FAILURE(etat)) return std::string(texte);
    decompose.remove();
    nfd->normalize(source, decompose, etat);
    if (U_FAILURE(etat)) return std::string(texte);

    sansMarques.remove();
    for (int32_t i = 0; i < decompose.length();) {
        const UChar32 c = decompose.char32At(i);
        if ((U_GET_GC_MASK(c) & U_GC_M_MASK) == 0) sansMarques.append(c);
        i += U16_LENGTH(c);
    }
    sansMarques.toLower(icu::Locale::getRoot());

    std::string sortie;
    sortie.reserve(texte.size());
    sansMarques.toUTF8String(sortie);
    return sortie;
}

}  // namespace fieldleaf::i18n
