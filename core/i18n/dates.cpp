// Short and long dates of Localisation, written with ICU's patterns for the
// current language.
#include <map>
#include <memory>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "core/i18n/icu_texte.hpp"
#include "core/i18n/instant_iso.hpp"
#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {
namespace {

enum class Forme { courte, longue };

// Day, abbreviated month and year; weekday, day, full month and year followed
// by a space and the 24-hour time with two-digit hours.
icu::UnicodeString motif(const icu::Locale& locale, Forme forme, UErrorCode& etat) {
    std::unique_ptr<icu::DateTimePatternGenerator> generateur(
        icu::DateTimePatternGenerator::createInstance(locale, etat));
    if (U_FAILURE(etat)) return {};
    if (forme == Forme::courte) return generateur->getBestPattern(u"yMMMd", etat);
    icu::UnicodeString date = generateur->getBestPattern(u"yMMMMEEEEd", etat);
    icu::UnicodeString heure =
        generateur->getBestPattern(u"HHmm", UDATPG_MATCH_HOUR_FIELD_LENGTH, etat);
    return date + u" " + heure;
}

std::unique_ptr<icu::TimeZone> fuseauNomme(std::string_view fuseau) {
    if (fuseau.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(versIcu(fuseau)));
}

// Formatters are costly to build and not safe to share between threads: each
// thread keeps its own per language, form and zone.
icu::SimpleDateFormat* formateur(const std::string& langue, Forme forme, std::string_view fuseau) {
    thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>, std::less<>>
        formateurs;
    std::string cle = langue;
    cle += forme == Forme::courte ? "|c|" : "|l|";
    cle += fuseau;
    auto it = formateurs.find(cle);
    if (it != formateurs.end()) return it->second.get();

    UErrorCode etat = U_ZERO_ERROR;
    const icu::Locale locale(langue.c_str());
    auto nouveau =
        std::make_unique<icu::SimpleDateFormat>(motif(locale, forme, etat), locale, etat);
    if (U_FAILURE(etat)) return nullptr;
    nouveau->adoptTimeZone(fuseauNomme(fuseau).release());
    return formateurs.emplace(std::move(cle), std::move(nouveau)).first->second.get();
}

std::string ecrireDate(const std::string& langue, Forme forme, std::string_view iso,
                       std::string_view fuseau) {
    icu::SimpleDateFormat* format = formateur(langue, forme, fuseau);
    if (format == nullptr) return {};
    auto instant = lireInstantIso(iso, format->getTimeZone());
    if (!instant) return {};
    icu::UnicodeString texte;
    format->format(*instant, texte);
    return versUtf8(texte);
}

}  // namespace

std::string Localisation::dateCourte(std::string_view iso, std::string_view fuseau) const {
    return ecrireDate(langue_, Forme::courte, iso, fuseau);
}

std::string Localisation::dateLongue(std::string_view iso, std::string_view fuseau) const {
    return ecrireDate(langue_, Forme::longue, iso, fuseau);
}

}  // namespace fieldleaf::i18n
