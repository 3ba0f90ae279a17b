/*
 * Reads the page's embedded assets and names their content types. The two functions are
 * independent and work on their arguments alone; decompressed bytes are not kept, so each read of
 * an asset decodes it again.
 */
#include "host/app/actifs.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "core/base/ascii.hpp"

namespace fieldleaf {

namespace {

using ascii::enMinuscules;

}  // namespace

std::optional<std::string> lireActif(std::span<const ActifEmbarque> table,
                                     std::string_view chemin) {
    if (chemin == "/") chemin = "/index.html";
    auto actif = std::find_if(table.begin(), table.end(),
                              [&](const ActifEmbarque& a) { return a.chemin == chemin; });
    if (actif == table.end()) return std::nullopt;
    std::string octets(actif->taille, '\0');
    // Goes in as the room available and comes out as the number of bytes written. A count below
    // the table's is refused too, or the result would end in zero bytes.
    std::size_t taille = octets.size();
    auto resultat = BrotliDecoderDecompress(actif->tailleCompressee, actif->compresse, &taille,
                                            reinterpret_cast<uint8_t*>(octets.data()));
    if (resultat != BROTLI_DECODER_RESULT_SUCCESS || taille != actif->taille)
        throw std::runtime_error("actif embarqué illisible : " + std::string(chemin));
    return octets;
}

std::string typeContenu(std::string_view chemin, std::string_view contenu) {
    static const std::array<std::pair<std::string_view, std::string_view>, 7> parExtension{{
        {".html", "text/html"},
        {".css", "text/css"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".svg", "image/svg+xml"},
        {".ico", "image/vnd.microsoft.icon"},
        {".json", "application/json"},
    }};
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept. "/a/Logo.SVG" becomes
    // "logo.svg", so the case of the extension does not matter.
    std::string nom = enMinuscules(chemin.substr(chemin.find_last_of('/') + 1));
    for (const auto& [extension, type] : parExtension) {
        if (nom.ends_with(extension)) return std::string(type);
    }
    // The wasm signature needs its explicit length: it starts with a zero byte, so a view made
    // from the plain literal would be empty and match any content.
    static const std::array<std::pair<std::string_view, std::string_view>, 4> parSignature{{
        {std::string_view("\x89PNG\r\n\x1a\n", 8), "image/png"},
        {"wOF2", "application/font-woff"},
        {"wOFF", "application/font-woff"},
        {std::string_view("\0asm", 4), "application/wasm"},
    }};
    for (const auto& [signature, type] : parSignature) {
        if (contenu.starts_with(signature)) return std::string(type);
    }
    return "application/octet-stream";
}

}  // namespace fieldleaf
