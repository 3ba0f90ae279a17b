#pragma once

#include <string>
#include <string_view>

namespace fieldleaf {

// Standard base64 (RFC 4648, "=" padding optional). A leading data-URL header
// ("data:image/jpeg;base64,") is skipped, since that is what a page canvas
// gives. Throws std::invalid_argument on any other character.
std::string decoderBase64(std::string_view texte);

}  // namespace fieldleaf
