#pragma once

#include <string>
#include <string_view>

#include "core/base/octets.hpp"  // sha256Hex, a stored file's key

namespace fieldleaf {

// The tutorial note's fixed id.
inline constexpr std::string_view kIdExemple = "e9e7e000-0000-4000-8000-000000000001";

// A new version-4 UUID in lower case (8-4-4-4-12), from 16 random bytes of
// libsodium with the version and variant bits set. Thread-safe.
std::string nouvelId();

// True for 36 characters of lower-case hexadecimal digits in groups of
// 8-4-4-4-12. Version and variant digits are not checked, so that ids made by
// other devices' UUID services are accepted.
bool estUuid(std::string_view texte);

// True for 64 lower-case hexadecimal digits.
bool estHash(std::string_view texte);

}  // namespace fieldleaf
