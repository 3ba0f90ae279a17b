// UTF-8 <-> ICU text conversions shared by the localisation sources.
#pragma once

#include <string>
#include <string_view>

#include <unicode/unistr.h>

namespace fieldleaf::i18n {

inline icu::UnicodeString versIcu(std::string_view texte) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(texte.data(), static_cast<int32_t>(texte.size())));
}

inline std::string versUtf8(const icu::UnicodeString& texte) {
    std::string sortie;
    texte.toUTF8String(sortie);
    return sortie;
}

}  // namespace fieldleaf::i18n
