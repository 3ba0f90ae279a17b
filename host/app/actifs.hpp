#pragma once

// The UI's files, Brotli-compressed into the executable at build time and
// looked up by their path under the page's origin.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fieldleaf {

struct ActifEmbarque {
    std::string_view chemin;  // "/index.html"
    const unsigned char* compresse;
    std::size_t tailleCompressee;
    std::size_t taille;  // once decompressed
};

// The table written by the generator into the program.
std::span<const ActifEmbarque> actifsEmbarques();

// Decompressed bytes of the asset at `chemin` ("/" reads "/index.html"), or
// none when the table has no such path. Throws std::runtime_error when the
// embedded data does not decode, which only a broken build can cause.
std::optional<std::string> lireActif(std::span<const ActifEmbarque> table, std::string_view chemin);

// Content type from the extension, else from the first bytes, else
// "application/octet-stream".
std::string typeContenu(std::string_view chemin, std::string_view contenu);

}  // namespace fieldleaf
