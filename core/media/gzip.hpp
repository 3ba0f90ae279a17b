// gzip (RFC 1952) for the stored IFC models.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/media/erreur.hpp"

namespace fieldleaf::media {

// Default bound on what decompression may produce: well above the largest
// building models, far below what a crafted archive could expand to.
inline constexpr std::size_t kTailleGzipMax = std::size_t{1} << 30;

// Compresses at zlib's level 6 into one gzip member.
std::string compresserGzip(std::string_view octets);

// Decompresses one or more concatenated gzip members. Throws ErreurMedia
// "gzip" on damaged, truncated or trailing data, and when the result would
// exceed tailleMax bytes.
std::string decompresserGzip(std::string_view octets, std::size_t tailleMax = kTailleGzipMax);

}  // namespace fieldleaf::media
