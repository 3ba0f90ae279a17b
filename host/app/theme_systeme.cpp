/*
 * Works out whether the desktop prefers dark and passes the answer to Chromium through an
 * environment variable. On Linux, GTK_THEME is consulted first, then gsettings; the raw texts go
 * through preferenceSombre, whose answer drapeauxChromium merges into the flags already set.
 * Elsewhere transmettreThemeSysteme does nothing.
 */
#include "host/app/theme_systeme.hpp"

#include <cstdio>
#include <cstdlib>

namespace fieldleaf {
namespace {

bool finitPar(std::string_view texte, std::string_view fin) {
    return texte.size() >= fin.size() && texte.substr(texte.size() - fin.size()) == fin;
}

// gsettings wraps its value in quotes and ends it with a newline: "'prefer-dark'\n" becomes
// prefer-dark. The view returned points into the caller's text, which must outlive it.
std::string_view sansGuillemets(std::string_view texte) {
    while (!texte.empty() && (texte.back() == '\n' || texte.back() == ' ' || texte.back() == '\''))
        texte.remove_suffix(1);
    while (!texte.empty() && (texte.front() == ' ' || texte.front() == '\''))
        texte.remove_prefix(1);
    return texte;
}

#ifdef __linux__
// Returns an empty string when the command cannot be started, which later reads as no preference.
std::string lireCommande(const char* commande) {
    std::string sortie;
    FILE* flux = popen(commande, "r");
    if (!flux) return sortie;
    char tampon[256];
    while (std::fgets(tampon, sizeof tampon, flux)) sortie += tampon;
    pclose(flux);
    return sortie;
}
#endif

}  // namespace

bool preferenceSombre(std::string_view colorScheme, std::string_view themeGtk) {
    const std::string_view schema = sansGuillemets(colorScheme);
    if (schema == "prefer-dark") return true;
    if (schema == "prefer-light") return false;
    // Reached when the scheme is empty or undecided, such as 'default'; "Adwaita:dark" then gives
    // true.
    const std::string_view theme = sansGuillemets(themeGtk);
    return finitPar(theme, "-dark") || finitPar(theme, ":dark") || finitPar(theme, "-Dark");
}

std::string drapeauxChromium(std::string_view drapeaux, bool sombre) {
    std::string resultat(drapeaux);
    const bool dejaDit = resultat.find("force-dark-mode") != std::string::npos ||
                         resultat.find("preferredColorScheme") != std::string::npos;
    if (!sombre || dejaDit) return resultat;
    if (!resultat.empty()) resultat += ' ';
    return resultat + "--force-dark-mode";
}

void transmettreThemeSysteme() {
#ifdef __linux__
    const char* gtk = std::getenv("GTK_THEME");
    std::string theme = gtk ? gtk : "";
    // Stays empty when GTK_THEME is set, so the theme name alone decides.
    std::string schema;
    // Without gsettings (or a session bus) this prints nothing and the page stays light.
    if (theme.empty()) {
        schema = lireCommande("gsettings get org.gnome.desktop.interface color-scheme 2>/dev/null");
        if (sansGuillemets(schema) != "prefer-dark" && sansGuillemets(schema) != "prefer-light")
            theme = lireCommande("gsettings get org.gnome.desktop.interface gtk-theme 2>/dev/null");
    }
    const char* actuels = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const std::string drapeaux =
        drapeauxChromium(actuels ? actuels : "", preferenceSombre(schema, theme));
    // With nothing to pass, the variable is left as it was.
    if (!drapeaux.empty()) setenv("QTWEBENGINE_CHROMIUM_FLAGS", drapeaux.c_str(), 1);
#endif
}

}  // namespace fieldleaf
