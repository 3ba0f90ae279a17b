#pragma once

// Reading the arguments of a bridge call. Every reader throws Erreur
// "argument" naming the argument when it is missing or of the wrong kind, so
// that the page gets a clear rejection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <limits>

#include "core/base/octets.hpp"
#include "core/model/record.hpp"

namespace fieldleaf::arguments {

[[noreturn]] void refuser(std::string_view nom, std::string_view attendu);

std::string texte(const Json& args, std::string_view nom);
// Absent or null gives nullopt.
std::optional<std::string> texteOuNul(const Json& args, std::string_view nom);
std::int64_t entier(const Json& args, std::string_view nom);
std::vector<std::string> textes(const Json& args, std::string_view nom);
// The value as given; absent gives null.
Json valeur(const Json& args, std::string_view nom);
// Absent or null gives an empty object; anything else must be an object.
Json objet(const Json& args, std::string_view nom);
// A list, or null when absent or null.
Json listeOuNul(const Json& args, std::string_view nom);

// The bytes of a picked file (`chemin`, read by the core) or of `base64` text
// the page made; exactly one of the two must be given. Only regular files are
// read, and no more than `limite` bytes (code "trop" beyond). Worker lane.
Octets octets(const Json& args, std::size_t limite = std::numeric_limits<std::size_t>::max());

}  // namespace fieldleaf::arguments
