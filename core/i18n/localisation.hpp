// Message catalogues, plural choice, dates, text comparison and search keys in
// the four interface languages. The catalogues (i18n/*.json) are compiled into
// the library; the UI reads the same files with i18next.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/uversion.h>
#include <nlohmann/json.hpp>

U_NAMESPACE_BEGIN
class Collator;
class PluralRules;
U_NAMESPACE_END

namespace fieldleaf::i18n {

// The interface languages, French first: {"fr", "en", "es", "de"}.
const std::vector<std::string>& languesDisponibles();

// The language to use for the setting `langue`: an interface language's code
// is kept as it is; "auto" (or anything else) takes the first two characters,
// lower-cased, of each preferred language in order and keeps the first
// interface language found, else "en".
std::string resoudreLangue(std::string_view choix, const std::vector<std::string>& preferees);

// The system's preferred languages, most wanted first, as a POSIX system gives
// them: LANGUAGE (a colon-separated list), then LC_ALL, LC_MESSAGES, LANG.
// "C", "C.<codeset>" and "POSIX" name no language and are left out. `lire`
// reads one variable (null when unset; no reader: the environment's).
using LireVariable = const char* (*)(const char*);
std::vector<std::string> languesSysteme(LireVariable lire = nullptr);

// The one language rule of every start-up and export: the stored `langue`
// setting (any JSON value; unset, "auto" or not an interface language: the
// system's), else the system's preferred languages, else English.
std::string langueInterface(const nlohmann::ordered_json& reglage,
                            const std::vector<std::string>& preferees);
// The same with the system's languages read from the environment.
std::string langueInterface(const nlohmann::ordered_json& reglage);

class Localisation {
  public:
    explicit Localisation(std::string langue = "fr");

    void changerLangue(std::string langue);
    const std::string& langue() const { return langue_; }

    // The text of `cle` ("groupe.message" or "groupe.sousGroupe.message") in
    // the current language, else in French, else the key itself. Each
    // {{nom}} is replaced by valeurs[nom] as it is (no escaping); when
    // valeurs holds `count`, the _one/_other entry is chosen by the
    // language's cardinal plural rule.
    std::string traduire(std::string_view cle, const nlohmann::ordered_json& valeurs =
                                                   nlohmann::ordered_json::object()) const;

    // An ISO-8601 instant written in the current language, in the time zone
    // `fuseau` (an IANA id; empty: the system's zone). Short: day, abbreviated
    // month and year ("3 mars 2025"); long: weekday, day, month, year and
    // HH:mm ("samedi 1 mars 2025 08:05"). An unreadable instant gives "".
    std::string dateCourte(std::string_view iso, std::string_view fuseau = "") const;
    std::string dateLongue(std::string_view iso, std::string_view fuseau = "") const;

  private:
    std::string langue_;
    std::shared_ptr<const icu::PluralRules> pluriels_;
};

// Text comparison of a language with numeric ordering ("Note 2" < "Note 10");
// with ignorerCasseEtAccents, only base letters count ("é" == "E" == "e").
class Collation {
  public:
    Collation(std::string_view langue, bool ignorerCasseEtAccents);

    // Negative, zero or positive as a sorts before, with or after b.
    int comparer(std::string_view a, std::string_view b) const;
    // Bytes that compare (as std::string) in the same order as comparer().
    std::string cleTri(std::string_view texte) const;

  private:
    std::shared_ptr<const icu::Collator> collateur_;
};

// Search form of a text: canonical decomposition, every combining mark
// removed, lower case ("Éléphant" -> "elephant"; a final sigma counts as σ).
std::string cleRecherche(std::string_view texte);

// The words of a text: the pieces between runs of white space (ASCII and the
// Unicode spaces), in order, never empty.
std::vector<std::string> motsRecherche(std::string_view texte);

}  // namespace fieldleaf::i18n
