#pragma once

// Instants as records and settings keep them: ISO-8601 UTC text, read back
// (instantIso in horloge.hpp writes them).

#include <cstdint>
#include <optional>
#include <string_view>

namespace fieldleaf {

// "YYYY-MM-DDTHH:MM:SS[.fraction]Z" as milliseconds since 1970; nullopt for
// anything else.
std::optional<std::int64_t> lireInstant(std::string_view texte);

}  // namespace fieldleaf
