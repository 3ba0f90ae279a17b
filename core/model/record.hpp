#pragma once

// Records are plain JSON objects kept whole: key order and fields this
// program does not know travel on unchanged. The accessors below never throw
// on a missing or wrongly typed field, because records come from other
// devices and from files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fieldleaf {

using Json = nlohmann::ordered_json;

// The field, or nullptr when the record is not an object or lacks the key.
const Json* champ(const Json& objet, std::string_view cle);
Json* champ(Json& objet, std::string_view cle);

// The text of a field; "" when absent or not text.
std::string texteDe(const Json& objet, std::string_view cle);

// The text of a field; nullopt when absent or not text.
std::optional<std::string> texteOpt(const Json& objet, std::string_view cle);

// True only for a boolean field holding true.
bool boolDe(const Json& objet, std::string_view cle);

// A numeric field as a double; `defaut` when absent or not a number.
double nombreDe(const Json& objet, std::string_view cle, double defaut = 0.0);

// A list field; an empty list when absent or not a list.
const Json& listeDe(const Json& objet, std::string_view cle);

// True when the field is present and is text equal to `valeur`.
bool texteEgal(const Json& objet, std::string_view cle, std::string_view valeur);

// Removes a field when the record is an object; does nothing otherwise.
void retirerChamp(Json& objet, std::string_view cle);

// Text without leading and trailing white space (ASCII and the Unicode spaces
// that text fields commonly carry: no-break space, ideographic space...).
std::string_view rogner(std::string_view texte);
bool estBlanc(std::string_view texte);

}  // namespace fieldleaf
