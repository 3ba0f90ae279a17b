#pragma once

// Previews of stored PDFs: the first page as a small PNG, rendered by Qt PDF
// on the worker lane the first time a card asks for it, then kept in a cache
// folder beside the store. The cache is ours alone: previews never enter the
// store, note files, backups or the phones' exchanges, and a lost cache is
// simply made again. A cached file is served only when it is a regular file
// in the cache folder, neither it nor the folder a link; otherwise the
// preview is rendered again (and not kept when the folder is a link).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/base/octets.hpp"

namespace fieldleaf {

// Width of a preview in pixels: a card shows it at about 240 CSS pixels, so
// screens at twice the density stay sharp.
inline constexpr int kLargeurApercu = 480;

// The first page of a PDF as PNG bytes `largeur` pixels wide on white, or none
// when Qt PDF cannot read the bytes (not a PDF, damaged, password-protected).
// Safe on any thread.
std::optional<std::string> rendrePremierePage(const Octets& pdf, int largeur = kLargeurApercu);

class ApercusPdf {
  public:
    // Stored bytes under a hash, read on the engine; calls back from there.
    using LireStocke =
        std::function<void(std::string hash, std::function<void(std::optional<Octets>)>)>;
    using Travailler = std::function<void(std::function<void()>)>;
    // The PNG bytes, or none when there is no preview to show.
    using Rappel = std::function<void(std::optional<std::string> png)>;

    ApercusPdf(std::filesystem::path dossier, LireStocke lire, Travailler travailler);

    // Answers the preview of the PDF stored under `hash` (a valid hash) from the
    // cache, or renders and keeps it. A PDF Qt cannot read leaves a marker so
    // that it is not read again at every display. Calls back from any thread.
    void servir(const std::string& hash, Rappel rappel) const;

    const std::filesystem::path& dossier() const { return dossier_; }

  private:
    std::filesystem::path dossier_;
    LireStocke lire_;
    Travailler travailler_;
};

}  // namespace fieldleaf
