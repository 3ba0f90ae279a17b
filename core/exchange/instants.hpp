#pragma once

// Instants as the settings keep them: ISO-8601 UTC text.

#include <cstdint>
#include <optional>
#include <string_view>

namespace fieldleaf::echange {

// "YYYY-MM-DDTHH:MM:SS[.fraction]Z" as milliseconds since 1970; nullopt for
// anything else.
std::optional<std::int64_t> lireInstant(std::string_view texte);

}  // namespace fieldleaf::echange
