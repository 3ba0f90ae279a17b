#pragma once

// The desktop's light or dark preference, handed to the web view. Qt 6.4 has
// no colour-scheme API and its Chromium does not read the Linux desktop's
// setting, so the page's prefers-color-scheme would always answer light.

#include <string>
#include <string_view>

namespace fieldleaf {

/**
 * True when the desktop prefers dark: GNOME's color-scheme setting as
 * gsettings prints it ("'prefer-dark'"), or else a GTK theme name ending in
 * "-dark" or ":dark" (GTK_THEME, gtk-theme).
 */
bool preferenceSombre(std::string_view colorScheme, std::string_view themeGtk);

/**
 * The Chromium flags with --force-dark-mode added when `sombre`, unchanged when
 * they already state a colour scheme.
 */
std::string drapeauxChromium(std::string_view drapeaux, bool sombre);

/** Linux: sets QTWEBENGINE_CHROMIUM_FLAGS from the desktop's preference. Call before Qt starts. */
void transmettreThemeSysteme();

}  // namespace fieldleaf
