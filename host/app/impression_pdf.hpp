#pragma once

// A note's print layout printed to a PDF file with no window: an off-screen
// page under fieldleaf://app/, so that the stylesheet's print rules and the
// stored pictures come from the profile's scheme as they do for the window.

#include <QWebEngineProfile>
#include <filesystem>
#include <functional>
#include <string>

namespace fieldleaf {

// The page the layout is put into: the UI's stylesheet, the body in printing
// mode, in `langue` (for hyphenation and the fonts' language).
std::string documentImpression(const std::string& langue);

// Loads `html` (the core's layout, a div.print-sheet) in an off-screen page of
// `profil`, waits until every picture has loaded or failed and the marks'
// font has arrived, prints A4 portrait to `sortie` (written atomically) and
// calls `fin` on the Qt thread with an empty text, or the reason of the
// failure. Runs on the Qt thread. The note menu's "Export PDF" and export-pdf
// both print through here.
void imprimerEnPdf(QWebEngineProfile* profil, const std::string& html, const std::string& langue,
                   const std::filesystem::path& sortie,
                   std::function<void(std::string erreur)> fin);

}  // namespace fieldleaf
