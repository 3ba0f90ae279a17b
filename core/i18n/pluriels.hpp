// CLDR cardinal plural rules per language, made once and shared.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class PluralRules;
U_NAMESPACE_END

namespace fieldleaf::i18n {

std::shared_ptr<const icu::PluralRules> reglesPluriel(std::string_view langue);

// "one", "other"... for a number under the given rules.
std::string categoriePluriel(const icu::PluralRules& regles, double nombre);

}  // namespace fieldleaf::i18n
