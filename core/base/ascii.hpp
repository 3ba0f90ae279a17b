#pragma once

// ASCII case and space helpers for protocol texts: HTML attributes, file
// extensions, language tags, URL schemes. Never for user text, which goes
// through ICU (core/i18n).

#include <algorithm>
#include <string>
#include <string_view>

namespace fieldleaf::ascii {

inline char minuscule(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string enMinuscules(std::string_view v) {
    std::string r(v);
    std::transform(r.begin(), r.end(), r.begin(), minuscule);
    return r;
}

inline bool egalSansCasse(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return minuscule(x) == minuscule(y);
           });
}

inline bool finitParSansCasse(std::string_view texte, std::string_view fin) {
    return texte.size() >= fin.size() &&
           egalSansCasse(texte.substr(texte.size() - fin.size()), fin);
}

}  // namespace fieldleaf::ascii
