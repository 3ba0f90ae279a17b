/*
 * Matches each preferred language tag by its first two letters against the fixed list of interface
 * languages, so "de-AT" gives "de".
 */
#include <algorithm>

#include "core/base/ascii.hpp"
#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {

const std::vector<std::string>& languesDisponibles() {
    static const std::vector<std::string> langues{"fr", "en", "es", "de"};
    return langues;
}

std::string resoudreLangue(std::string_view choix, const std::vector<std::string>& preferees) {
    // An explicit code is returned without being looked up in the list.
    if (choix != "auto") return std::string(choix);
    const auto& disponibles = languesDisponibles();
    for (const auto& preferee : preferees) {
        const std::string code = ascii::enMinuscules(std::string_view(preferee).substr(0, 2));
        if (std::find(disponibles.begin(), disponibles.end(), code) != disponibles.end()) {
            return code;
        }
    }
    return "en";
}

}  // namespace fieldleaf::i18n
