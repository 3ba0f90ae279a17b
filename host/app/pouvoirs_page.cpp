#include "host/app/pouvoirs_page.hpp"

#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace fieldleaf {

void limiterPouvoirsPage(QWebEngineProfile& profil) {
    using S = QWebEngineSettings;
    S* reglages = profil.settings();
    // Local content (our scheme is flagged so, for XHR on itself) would
    // otherwise read any file:// the user can, and reach any address.
    reglages->setAttribute(S::LocalContentCanAccessFileUrls, false);
    reglages->setAttribute(S::LocalContentCanAccessRemoteUrls, false);
    // A file dropped outside the page's drop targets would load in its place.
    reglages->setAttribute(S::NavigateOnDropEnabled, false);
    reglages->setAttribute(S::JavascriptCanOpenWindows, false);
    reglages->setAttribute(S::PluginsEnabled, false);
    // PDFs are shown by the system's viewer and as the host's PNG previews.
    reglages->setAttribute(S::PdfViewerEnabled, false);
    reglages->setAttribute(S::AllowRunningInsecureContent, false);
    reglages->setAttribute(S::AllowGeolocationOnInsecureOrigins, false);
    // The page uses no WebRTC; it could otherwise tell the local addresses.
    reglages->setAttribute(S::WebRTCPublicInterfacesOnly, true);
    reglages->setAttribute(S::ScreenCaptureEnabled, false);
    reglages->setAttribute(S::DnsPrefetchEnabled, false);
}

}  // namespace fieldleaf
