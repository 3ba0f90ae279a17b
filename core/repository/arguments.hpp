#pragma once

// Reading the arguments of a bridge call. Every reader throws
// std::invalid_argument naming the argument when it is missing or of the
// wrong kind, so that the page gets a clear rejection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/record.hpp"

namespace fieldleaf::arguments {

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

// The bytes of a picked file (`chemin`) or of `base64` text; exactly one of
// the two must be given. Only regular files are read. Bytes already read by
// preparer() (a binary `octets` field, which JSON text cannot carry) come first.
std::string octets(const Json& args);

// A binary field set by preparer(); nullopt when absent.
std::optional<std::string> binaire(const Json& args, std::string_view nom);
Json enBinaire(std::string_view octets);

}  // namespace fieldleaf::arguments
