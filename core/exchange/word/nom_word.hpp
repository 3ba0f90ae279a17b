#pragma once

#include <string>
#include <string_view>

namespace fieldleaf::echange {

inline constexpr std::string_view kMimeWord =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// The note file's name rule (trimmed title or `repli`, forbidden runs as one
// "_", 80 UTF-16 units) with ".docx".
std::string nomFichierWord(std::string_view titre, std::string_view repli);

}  // namespace fieldleaf::echange
