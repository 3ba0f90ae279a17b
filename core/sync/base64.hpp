#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fieldleaf {

// RFC 4648 Base64, standard alphabet, with the padding the standard requires.
std::string base64(std::string_view octets);

// Strict reading: any character outside the alphabet, missing or extra
// padding, or stray bits after the last byte gives nullopt.
std::optional<std::string> depuisBase64(std::string_view texte);

}  // namespace fieldleaf
