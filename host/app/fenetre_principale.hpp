#pragma once

// The one top-level window, labelled "main": its whole client area is the
// web view that runs the UI from fieldleaf://app/.

#include <QTimer>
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

    // Closing (the close button, Alt+F4, Ctrl+Q, a signal, the session's end)
    // first asks the page to store what is being typed: the "fermeture" event,
    // answered by pageSauvee() or given up after kAttenteFermetureMs.
    static constexpr int kAttenteFermetureMs = 3000;
    void demanderFermeture();
    void pageSauvee();
    // Asks, then runs a local event loop until the window may close (the
    // session manager's commit does not wait for an asynchronous answer).
    void fermerEtAttendre();

  signals:
    // The page answered or the wait ran out: the window closes now.
    void fermee();

  protected:
    void closeEvent(QCloseEvent* evenement) override;
    // Only the page's editable fields get a menu, and only an editing one
    // (selected text elsewhere: Copy): Back, Reload or View source would
    // leave the note with its typing.
    void contextMenuEvent(QContextMenuEvent* evenement) override;

  private:
    void fermerPourDeBon();

    Hote* hote_;
    QTimer attenteFermeture_;
    bool demandee_ = false;
    bool fermable_ = false;
};

}  // namespace fieldleaf
