#pragma once

// What a page of ours may reach besides the app's own scheme: nothing. The
// window's page and the off-screen print pages share these settings (set on
// their profile): no file:// (read over XHR, or a dropped file opened as a
// page), no other address (a request for any scheme but the app's is
// blocked, whatever the page's policy lets through), no windows opened by
// script, no plugins. The Content-Security-Policy of index.html and the
// window's navigation guard (PageApp) are the other two layers
// (doc/architecture.md, "The page's powers").
//
// Qt thread, before the profile's first page loads. The request guard is a
// child of the profile and goes with it.

class QWebEngineProfile;

namespace fieldleaf {

void limiterPouvoirsPage(QWebEngineProfile& profil);

}  // namespace fieldleaf
