// The interface languages and the one rule that picks the current one, for
// the window, the headless hub, the command line and the exports alike.

#include <algorithm>
#include <cstdlib>

#include "core/base/ascii.hpp"
#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {

namespace {

bool estLangueInterface(std::string_view code) {
    const auto& disponibles = languesDisponibles();
    return std::find(disponibles.begin(), disponibles.end(), code) != disponibles.end();
}

// An entry that names no language: the C library's own locale.
bool sansLangue(std::string_view valeur) {
    return valeur.empty() || valeur == "C" || valeur.starts_with("C.") || valeur == "POSIX";
}

}  // namespace

const std::vector<std::string>& languesDisponibles() {
    static const std::vector<std::string> langues{"fr", "en", "es", "de"};
    return langues;
}

std::string resoudreLangue(std::string_view choix, const std::vector<std::string>& preferees) {
    if (estLangueInterface(choix)) return std::string(choix);
    for (const auto& preferee : preferees) {
        // Only the first two characters count, so "de_DE.UTF-8" and "DE" both give "de"; an entry
        // shorter than that is taken whole and matches nothing.
        const std::string code = ascii::enMinuscules(std::string_view(preferee).substr(0, 2));
        if (estLangueInterface(code)) return code;
    }
    return "en";
}

std::vector<std::string> languesSysteme(LireVariable lire) {
    // The lambda captures nothing, so it converts to the plain function pointer that LireVariable
    // is.
    if (lire == nullptr) lire = [](const char* nom) -> const char* { return std::getenv(nom); };
    std::vector<std::string> langues;
    const auto garder = [&langues](std::string_view valeur) {
        if (!sansLangue(valeur)) langues.emplace_back(valeur);
    };
    if (const char* liste = lire("LANGUAGE")) {
        std::string_view reste = liste;
        while (!reste.empty()) {
            const std::size_t fin = reste.find(':');
            garder(reste.substr(0, fin));
            // Without a colon, substr has already taken the whole rest. The loop must stop here:
            // npos + 1 wraps to 0, so remove_prefix would drop nothing and the last entry would be
            // read for ever.
            if (fin == std::string_view::npos) break;
            reste.remove_prefix(fin + 1);
        }
    }
    // Every variable that is set is kept, not just the first, so a language may appear twice;
    // resoudreLangue stops at the first one it knows.
    for (const char* nom : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* valeur = lire(nom)) garder(valeur);
    return langues;
}

std::string langueInterface(const nlohmann::ordered_json& reglage,
                            const std::vector<std::string>& preferees) {
    // get<std::string> throws on another JSON type, so a null or a number becomes "auto", which is
    // no language code and leaves the choice to the preferred languages.
    return resoudreLangue(reglage.is_string() ? reglage.get<std::string>() : "auto", preferees);
}

std::string langueInterface(const nlohmann::ordered_json& reglage) {
    return langueInterface(reglage, languesSysteme());
}

}  // namespace fieldleaf::i18n
