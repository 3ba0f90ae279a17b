#pragma once

#include <string_view>

namespace fieldleaf {

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above
// U+10FFFF. Request bodies are checked before they reach the sync handler.
bool estUtf8Valide(std::string_view texte);

}  // namespace fieldleaf
