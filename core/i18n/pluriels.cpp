/*
 * Creates the ICU plural rules of a language on first request and keeps them in a map for the
 * whole process, so later calls share one object.
 */
#include "core/i18n/pluriels.hpp"

#include <map>
#include <mutex>
#include <stdexcept>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include "core/i18n/icu_texte.hpp"

namespace fieldleaf::i18n {

std::shared_ptr<const icu::PluralRules> reglesPluriel(std::string_view langue) {
    static std::mutex verrou;
    static std::map<std::string, std::shared_ptr<const icu::PluralRules>, std::less<>> regles;
    // Held through lookup and creation, so two threads cannot build the same language twice.
    std::lock_guard garde(verrou);
    auto it = regles.find(langue);
    if (it != regles.end()) return it->second;
    UErrorCode etat = U_ZERO_ERROR;
    std::shared_ptr<const icu::PluralRules> nouvelles(icu::PluralRules::forLocale(
        icu::Locale(std::string(langue).c_str()), UPLURAL_TYPE_CARDINAL, etat));
    // Throwing before emplace keeps a failed language out of the map.
    if (U_FAILURE(etat) || !nouvelles) {
        throw std::runtime_error("no plural rules for language " + std::string(langue));
    }
    regles.emplace(std::string(langue), nouvelles);
    return nouvelles;
}

std::string categoriePluriel(const icu::PluralRules& regles, double nombre) {
    return versUtf8(regles.select(nombre));
}

}  // namespace fieldleaf::i18n
