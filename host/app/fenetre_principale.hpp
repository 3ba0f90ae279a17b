#pragma once

// The one top-level window, labelled "main": its whole client area is the
// web view that runs the UI from fieldleaf://app/.

#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

class QWebEngineProfile;

namespace fieldleaf {

class Hote;

// Keeps the window on the application's own pages: web and mail addresses
// go to the system's default programs, anything else is refused, so that no
// foreign page ever gets the bridge.
class PageApp : public QWebEnginePage {
    Q_OBJECT
  public:
    using QWebEnginePage::QWebEnginePage;

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

class FenetrePrincipale : public QWebEngineView {
    Q_OBJECT
  public:
    // Throws std::runtime_error when the bridge script cannot be prepared.
    FenetrePrincipale(QWebEngineProfile* profil, Hote* hote);

    void charger();
    // Brings the window back from the task bar and gives it the focus.
    void ramener();
    // The system print dialog, then the page printed; `fini` when all is over.
    void imprimer(std::function<void()> fini);
};

}  // namespace fieldleaf
