#pragma once

// Kinds of stored files: "jpeg", "png", "pdf", "ifc" (a gzip-compressed model).

#include <cstddef>
#include <string>
#include <string_view>

namespace fieldleaf {

// The largest PDF a note takes (30 MiB, inclusive): bigger ones are refused
// with their size, before anything is read.
inline constexpr std::size_t kTaillePdfMax = 31'457'280;

struct GenreFichier {
    std::string_view type;
    std::string_view mime;
    std::string_view extension;
};

// The kind of a stored file type; an unknown type is written out as a JPEG.
GenreFichier genreFichier(std::string_view type);
std::string_view mimeDuType(std::string_view type);
std::string_view extensionDuType(std::string_view type);

// The kind from a file name's extension (after the last ".", the whole name
// without one, compared in lower case): "pdf", "gz" → "ifc", "png", else "jpeg".
std::string_view typeDuNomFichier(std::string_view nom);

}  // namespace fieldleaf
