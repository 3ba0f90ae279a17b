/*
 * Maps a stored file type to its MIME type and extension through one table, and a file name back
 * to a type.
 */
#include "core/model/genres_fichiers.hpp"

#include <array>

#include "core/base/ascii.hpp"

namespace fieldleaf {
namespace {

constexpr std::array<GenreFichier, 4> kGenres = {{
    {"jpeg", "image/jpeg", "jpg"},
    {"png", "image/png", "png"},
    {"pdf", "application/pdf", "pdf"},
    {"ifc", "application/gzip", "gz"},
}};

}  // namespace

GenreFichier genreFichier(std::string_view type) {
    for (const GenreFichier& genre : kGenres) {
        if (genre.type == type) return genre;
    }
    // The fallback is the first row, so "jpeg" must stay at the top of the table.
    return kGenres[0];
}

std::string_view mimeDuType(std::string_view type) {
    return genreFichier(type).mime;
}

std::string_view extensionDuType(std::string_view type) {
    return genreFichier(type).extension;
}

std::string_view typeDuNomFichier(std::string_view nom) {
    // Only the last extension counts: "plan.ifc.gz" gives "gz", hence "ifc". A bare "PDF" is taken
    // as its own extension.
    const auto point = nom.rfind('.');
    const std::string extension =
        ascii::enMinuscules(point == std::string_view::npos ? nom : nom.substr(point + 1));
    if (extension == "pdf") return "pdf";
    if (extension == "gz") return "ifc";
    if (extension == "png") return "png";
    return "jpeg";
}

}  // namespace fieldleaf
