#pragma once

// Small ASCII helpers for attribute and style values. Internal to core/markup.

#include <algorithm>
#include <string_view>

#include "core/base/ascii.hpp"

namespace fieldleaf::balisage::detail {

// HTML's ASCII white space.
inline bool estEspaceAscii(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

using ascii::egalSansCasse;
using ascii::minuscule;

inline std::string_view rogner(std::string_view v) {
    while (!v.empty() && estEspaceAscii(v.front())) v.remove_prefix(1);
    while (!v.empty() && estEspaceAscii(v.back())) v.remove_suffix(1);
    return v;
}

// Lower-cases `v` into `tampon`, which must hold at least v.size() chars.
inline std::string_view enMinuscules(std::string_view v, char* tampon) {
    std::transform(v.begin(), v.end(), tampon, minuscule);
    return {tampon, v.size()};
}

inline bool toutChiffres(std::string_view v) {
    return std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a white-space separated list (a class attribute) holds `mot`.
inline bool contientMot(std::string_view liste, std::string_view mot) {
    std::size_t i = 0;
    while (i < liste.size()) {
        while (i < liste.size() && estEspaceAscii(liste[i])) ++i;
        std::size_t fin = i;
        while (fin < liste.size() && !estEspaceAscii(liste[fin])) ++fin;
        if (fin > i && liste.substr(i, fin - i) == mot) return true;
        i = fin;
    }
    return false;
}

}  // namespace fieldleaf::balisage::detail
