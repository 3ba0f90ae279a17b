/*
 * Tests the two steps of following the desktop's dark mode: reading a preference from the scheme
 * and theme texts, then adding the dark-mode flag to a Chromium flag string.
 */
#include "host/app/theme_systeme.hpp"

#include <gtest/gtest.h>

namespace fieldleaf {
namespace {

TEST(ThemeSysteme, PreferenceDuBureau) {
    struct Cas {
        const char* schema;
        const char* theme;
        bool sombre;
    };
    // A 'default' or empty setting falls back to the theme name, where "dark" counts in either
    // case after '-' or ':'; "Darkish" has no such separator.
    const Cas cas[] = {
        {"'prefer-dark'\n", "", true},
        {"'prefer-light'\n", "'Adwaita-dark'\n", false},  // the explicit setting wins
        {"'default'\n", "'Adwaita-dark'\n", true},
        {"", "Adwaita:dark", true},
        {"", "Yaru-Dark", true},
        {"'default'\n", "'Adwaita'\n", false},
        {"", "", false},
        {"", "Darkish", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(preferenceSombre(c.schema, c.theme), c.sombre) << c.schema << c.theme;
}

TEST(ThemeSysteme, DrapeauxChromium) {
    EXPECT_EQ(drapeauxChromium("", true), "--force-dark-mode");
    EXPECT_EQ(drapeauxChromium("--disable-gpu", true), "--disable-gpu --force-dark-mode");
    EXPECT_EQ(drapeauxChromium("--disable-gpu", false), "--disable-gpu");
    EXPECT_EQ(drapeauxChromium("--force-dark-mode", true), "--force-dark-mode");
    // A colour scheme already chosen in the flags is left alone.
    EXPECT_EQ(drapeauxChromium("--blink-settings=preferredColorScheme=1", true),
              "--blink-settings=preferredColorScheme=1");
}

}  // namespace
}  // namespace fieldleaf
