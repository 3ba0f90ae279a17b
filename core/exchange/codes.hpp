#pragma once

// Codes of the exchange formats' failures (note file, backup archive).

#include <string>
#include <string_view>

#include "core/base/erreur.hpp"

namespace fieldleaf::echange {

inline constexpr std::string_view kIllisible = "illisible";    // not the format, or damaged
inline constexpr std::string_view kVersion = "version";        // made by a newer format
inline constexpr std::string_view kIncomplete = "incomplete";  // a saved file is not stored
// A backup archive handed to the note import: the page sends the user to the settings.
inline constexpr std::string_view kSauvegarde = "sauvegarde";

[[noreturn]] inline void echouer(std::string_view code, const std::string& detail) {
    throw Erreur(std::string(code), detail);
}

}  // namespace fieldleaf::echange
