// The embedded catalogues, parsed once and flattened to dotted keys.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace fieldleaf::i18n {

// "groupe.message" or "groupe.sousGroupe.message" -> text.
using Catalogue = std::map<std::string, std::string, std::less<>>;

// The catalogue of a language, or nullptr when the library carries none.
const Catalogue* catalogue(std::string_view langue);

// The text of a key in one catalogue, or nullptr.
const std::string* texte(const Catalogue* catalogue, std::string_view cle);

}  // namespace fieldleaf::i18n
