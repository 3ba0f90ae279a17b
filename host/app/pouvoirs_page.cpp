#include "host/app/pouvoirs_page.hpp"

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include "host/app/schema_app.hpp"

namespace fieldleaf {

namespace {

// Every request of the profile's pages (documents, XHR, fetch, pictures,
// fonts) is for the app's scheme or goes nowhere, whatever the page's policy
// says: with the policy bypassed, file:// and a server on loopback stayed
// readable over XHR (the scheme is CORS-enabled, and a server may answer
// any origin). Navigations away were already stopped by PageApp; the
// developer tools' own endpoint is not a page request.
class GardeRequetes : public QWebEngineUrlRequestInterceptor {
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& requete) override {
        const QString schema = requete.requestUrl().scheme();
        if (schema == QLatin1String(kSchema)) return;
        // The print pages' document is given by setHtml(), a data: address
        // in the main frame; PageApp refuses such a document in the window.
        if (schema == QLatin1String("data") &&
            requete.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        requete.block(true);
    }
};

}  // namespace

void limiterPouvoirsPage(QWebEngineProfile& profil) {
    using S = QWebEngineSettings;
    S* reglages = profil.settings();
    // Local content (file:// itself) would otherwise read any file:// the
    // user can, and reach any address.
    reglages->setAttribute(S::LocalContentCanAccessFileUrls, false);
    reglages->setAttribute(S::LocalContentCanAccessRemoteUrls, false);
    // A file dropped outside the page's drop targets would load in its place.
    reglages->setAttribute(S::NavigateOnDropEnabled, false);
    // No window.open() without a click; the window makes no second window anyway.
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
    profil.setUrlRequestInterceptor(new GardeRequetes(&profil));
}

}  // namespace fieldleaf
