#include "core/base/texte_json.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace fieldleaf::test {
namespace {

// Each text appended as the JSON library's compact dump writes it, escapes,
// UTF-8 and malformed bytes included.
TEST(TexteJson, WritesWhatTheLibraryDumps) {
    const std::string textes[] = {
        "",
        "000001740816930123:00000:telephone",
        // One character to escape per text: each alone must leave the plain path.
        "guillemet\" seul",
        "barre\\ seule",
        std::string("nul\0 et ctl\x01\x1f", 11),
        "tab\t ligne\n retour\r",
        "espace ~ et suppr\x7f",
        "relevé — ½ 😀",
        "tronqué \xc3",
        "octet seul \xff au milieu",
    };
    for (const std::string& texte : textes) {
        std::string sortie = "avant,";
        ajouterTexteJson(sortie, texte);
        EXPECT_EQ(sortie, "avant," + nlohmann::json(texte).dump(
                                         -1, ' ', false, nlohmann::json::error_handler_t::replace))
            << texte;
    }
}

}  // namespace
}  // namespace fieldleaf::test
