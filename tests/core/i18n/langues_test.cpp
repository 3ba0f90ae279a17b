/*
 * Checks the list of languages on offer and how a setting and the system's preferences resolve to
 * one of them.
 */
#include <gtest/gtest.h>

#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {
namespace {

TEST(Langues, DisponiblesFrancaisEnTete) {
    EXPECT_EQ(languesDisponibles(), (std::vector<std::string>{"fr", "en", "es", "de"}));
}

struct CasLangue {
    std::string choix;
    std::vector<std::string> preferees;
    std::string attendue;
};

TEST(Langues, ResolutionDuChoix) {
    // A named choice wins over the preferences. "auto" takes the first preference whose part
    // before the hyphen is available, ignoring case: "it-IT" is passed over and "ES-mx" gives
    // "es". Otherwise the answer is "en".
    const CasLangue cas[] = {
        {"auto", {"de-CH", "fr"}, "de"},
        {"auto", {"it", "pt"}, "en"},
        {"auto", {}, "en"},
        {"auto", {"it-IT", "ES-mx", "fr-FR"}, "es"},
        {"auto", {"FR"}, "fr"},
        {"auto", {"f", "e"}, "en"},
        {"auto", {"english"}, "en"},
        {"fr", {"en-US"}, "fr"},
        {"de", {}, "de"},
        {"es", {"fr"}, "es"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(resoudreLangue(c.choix, c.preferees), c.attendue) << c.choix;
    }
}

}  // namespace
}  // namespace fieldleaf::i18n
