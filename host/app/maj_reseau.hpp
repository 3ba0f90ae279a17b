#pragma once

// Blocking HTTP(S) GETs for the updater, run on the worker lane: each call
// makes its own QNetworkAccessManager and turns a local event loop until the
// reply ends, so no Qt object crosses threads. A QCoreApplication must exist.
// Failures are Erreur "reseau" (unreachable, timeout, HTTP status other than
// 200) or "trop" (past the size bound).

#include <QUrl>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace fieldleaf {

inline constexpr std::string_view kCodeReseau = "reseau";

// (received, total) in bytes; total is -1 when the server did not say.
using ProgressionMaj = std::function<void(std::int64_t recu, std::int64_t total)>;

// Whether the updater may read `url`: https to any host; plain http only to
// this machine (127.0.0.0/8, ::1, "localhost"), where a test server or a
// local mirror answers and nothing crosses a network that could change the
// document. Redirects are followed only to such an address, never from https
// down to http; another one fails with Erreur "reseau".
bool adresseMajSure(const QUrl& url);
// Whether a redirect from `depart` to `cible` is followed.
bool redirectionMajPermise(const QUrl& depart, const QUrl& cible);

// The body at `url`, at most `limite` bytes. `delai` bounds each wait for
// data, three times `delai` the whole exchange.
std::string lireAdresse(const QUrl& url, std::size_t limite, std::chrono::milliseconds delai);

// Streams the body at `url` into `cible` (created or replaced), at most
// `limite` bytes; on failure `cible` is removed.
void telechargerVers(const QUrl& url, const std::filesystem::path& cible, std::int64_t limite,
                     std::chrono::milliseconds delai, const ProgressionMaj& progression);

}  // namespace fieldleaf
