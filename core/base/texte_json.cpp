#include "core/base/texte_json.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace fieldleaf {

namespace {

// Printable ASCII that JSON writes as itself.
bool telQuel(char c) {
    return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\';
}

}  // namespace

void ajouterTexteJson(std::string& sortie, std::string_view texte) {
    if (std::all_of(texte.begin(), texte.end(), telQuel)) {
        sortie += '"';
        sortie += texte;
        sortie += '"';
        return;
    }
    // Escapes, UTF-8 checking and replacement: the library's own rules.
    sortie += nlohmann::json(texte).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace fieldleaf
