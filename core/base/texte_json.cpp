#include "core/base/texte_json.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

namespace fieldleaf {

namespace {

// Printable ASCII that JSON writes as itself, by byte: a table look-up keeps
// the check of an id or a stamp to a few cycles.
constexpr auto kTelQuel = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c <= 0x7e; ++c) table[std::size_t(c)] = c != '"' && c != '\\';
    return table;
}();

}  // namespace

void ajouterTexteJson(std::string& sortie, std::string_view texte) {
    const bool simple = std::all_of(texte.begin(), texte.end(),
                                    [](char c) { return kTelQuel[static_cast<unsigned char>(c)]; });
    if (simple) {
        sortie += '"';
        sortie += texte;
        sortie += '"';
        return;
    }
    // Escapes, UTF-8 checking and replacement: the library's own rules.
    sortie += nlohmann::json(texte).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace fieldleaf
