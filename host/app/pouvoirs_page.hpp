#pragma once

// What a page of ours may reach besides the app's own scheme: nothing. The
// window's page and the off-screen print pages share these settings (set on
// their profile), so that a script that ever got in could neither read local
// files (file:// over XHR, a dropped file opened as a page) nor talk to other
// addresses, nor open windows or plugins. The Content-Security-Policy of
// index.html and the window's navigation guard (PageApp) do the rest.
//
// Qt thread, before the profile's first page loads.

class QWebEngineProfile;

namespace fieldleaf {

void limiterPouvoirsPage(QWebEngineProfile& profil);

}  // namespace fieldleaf
