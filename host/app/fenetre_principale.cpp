/*
 * Connects the UI page to the `hote` object and controls its navigation, closing, editing menu and
 * printing. The constructor joins page, channel and bridge script before charger() loads the first
 * address. Closing takes two passes: closeEvent() refuses the first and has the page told through
 * "fermeture", then pageSauvee() or the timer reaches fermerPourDeBon(), which closes again.
 * `demandee_` and `fermable_` carry that state and are never reset, so a window goes through it
 * once.
 */
#include "host/app/fenetre_principale.hpp"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <memory>
#include <stdexcept>

#include "core/i18n/catalogues.hpp"
#include "host/app/adresses_externes.hpp"
#include "host/app/commandes_hote.hpp"
#include "host/app/hote.hpp"
#include "host/app/ouvreur.hpp"
#include "host/app/schema_app.hpp"

namespace fieldleaf {

namespace {

// Defines window.hotePret before any page script runs: a promise of the
// `hote` object once the channel is up.
constexpr char kAmorce[] = R"JS(
(function () {
  'use strict';
  if (window.hotePret) return;
  window.hotePret = new Promise(function (resoudre) {
    function brancher() {
      if (!(window.qt && window.qt.webChannelTransport)) { setTimeout(brancher, 5); return; }
      new QWebChannel(window.qt.webChannelTransport, function (canal) {
        resoudre(canal.objects.hote);
      });
    }
    brancher();
  });
})();
)JS";

QWebEngineScript scriptPont() {
    QFile fichier(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!fichier.open(QIODevice::ReadOnly))
        throw std::runtime_error("qwebchannel.js introuvable dans Qt WebChannel");
    QWebEngineScript script;
    script.setName(QStringLiteral("fieldleaf-pont"));
    // The library comes first because kAmorce uses the QWebChannel constructor it defines; one
    // joined script fixes that order.
    script.setSourceCode(QString::fromUtf8(fichier.readAll()) + QString::fromUtf8(kAmorce));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Must be the world given to setWebChannel(): the transport that kAmorce polls for exists only
    // there, and the page's own scripts read window.hotePret there.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// The editing menu's label in the page's language, French when unknown.
QString libelle(const QString& langue, std::string_view cle) {
    const std::string* texte = i18n::texte(i18n::catalogue(langue.toStdString()), cle);
    if (!texte) texte = i18n::texte(i18n::catalogue("fr"), cle);
    // A key missing from French too gives an empty label, not a failure.
    return texte ? QString::fromStdString(*texte) : QString();
}

}  // namespace

bool PageApp::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    const QString schema = url.scheme().toLower();
    if (schema == QLatin1String(kSchema) || schema == "about") return true;
    // A data: or blob: document in the main frame would get the bridge.
    if (schema == "data" || schema == "blob") return !isMainFrame;
    // An https link followed in the main frame opens outside and still returns false, so the
    // current page stays loaded; in a subframe it is simply refused.
    if (isMainFrame && estAdresseExterne(url))
        ouvreurDeLEnvironnement().ouvrir(url.toString(QUrl::FullyEncoded), {});
    return false;
}

FenetrePrincipale::FenetrePrincipale(QWebEngineProfile* profil, Hote* hote) : hote_(hote) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Fieldleaf"));
    setMinimumSize(360, 500);
    resize(1100, 800);

    auto* page = new PageApp(profil, this);
    auto* canal = new QWebChannel(page);
    // The window and the channel use `hote` without owning it, so it has to outlive them.
    canal->registerObject(QStringLiteral("hote"), hote);
    page->setWebChannel(canal, QWebEngineScript::MainWorld);
    page->scripts().insert(scriptPont());
    setPage(page);

    // imprimer() calls its callback unchecked, hence an empty lambda here and not an empty
    // std::function, which would throw.
    connect(this, &QWebEngineView::printRequested, this, [this] { imprimer([] {}); });

    attenteFermeture_.setSingleShot(true);
    attenteFermeture_.setInterval(kAttenteFermetureMs);
    connect(&attenteFermeture_, &QTimer::timeout, this, [this] { fermerPourDeBon(); });
    auto* quitter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quitter->setContext(Qt::WindowShortcut);
    connect(quitter, &QShortcut::activated, this, &QWidget::close);
    // window.close() from the page takes the same way as the close button.
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
}

void FenetrePrincipale::closeEvent(QCloseEvent* evenement) {
    if (fermable_) {
        evenement->accept();
        return;
    }
    evenement->ignore();
    demanderFermeture();
}

void FenetrePrincipale::demanderFermeture() {
    // A second close during the wait neither emits the event again nor restarts the timer: the
    // limit runs from the first request.
    if (demandee_ || fermable_) return;
    demandee_ = true;
    // Started before the event goes out, so that an answer arriving from within emettre() finds
    // the timer running and stops it.
    attenteFermeture_.start();
    hote_->emettre(QStringLiteral("fermeture"));
}

void FenetrePrincipale::pageSauvee() {
    // Without a pending request the page's answer must not close the window.
    if (demandee_) fermerPourDeBon();
}

void FenetrePrincipale::fermerPourDeBon() {
    if (fermable_) return;
    // Set before close(), which comes back through closeEvent() and would be refused otherwise.
    fermable_ = true;
    attenteFermeture_.stop();
    emit fermee();
    close();
}

void FenetrePrincipale::fermerEtAttendre() {
    if (fermable_) return;
    QEventLoop boucle;
    connect(this, &FenetrePrincipale::fermee, &boucle, &QEventLoop::quit);
    demanderFermeture();
    // quit() has no effect on a loop not yet running: had the window become closable inside
    // demanderFermeture(), exec() would wait for a signal already sent. If a close was already
    // pending, the loop just joins that wait, which the timer ends.
    if (!fermable_) boucle.exec();
}

void FenetrePrincipale::contextMenuEvent(QContextMenuEvent* evenement) {
    QWebEngineContextMenuRequest* demande = lastContextMenuRequest();
    if (!demande) return;
    // Selected text elsewhere can still be copied.
    const bool editable = demande->isContentEditable();
    if (!editable && demande->selectedText().isEmpty()) return;
    // Copied now because the event is gone when the script's answer arrives.
    const auto drapeaux = demande->editFlags();
    const QPoint position = evenement->globalPos();
    QPointer<FenetrePrincipale> moi(this);
    // The page knows the user's language; the menu waits for it.
    page()->runJavaScript(
        QStringLiteral("document.documentElement.lang"),
        [moi, editable, drapeaux, position](const QVariant& valeur) {
            if (!moi) return;
            const QString langue = valeur.toString();
            auto* menu = new QMenu(moi);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            struct Entree {
                QWebEnginePage::WebAction action;
                const char* cle;
                QWebEngineContextMenuRequest::EditFlag drapeau;
            };
            using R = QWebEngineContextMenuRequest;
            const Entree entrees[] = {
                {QWebEnginePage::Cut, "edition.couper", R::CanCut},
                {QWebEnginePage::Copy, "edition.copier", R::CanCopy},
                {QWebEnginePage::Paste, "edition.coller", R::CanPaste},
                {QWebEnginePage::SelectAll, "edition.toutSelectionner", R::CanSelectAll},
            };
            // An editable field gets all four entries, greyed out where the flag is missing; plain
            // selected text gets Copy alone.
            for (const Entree& e : entrees) {
                if (!editable && e.action != QWebEnginePage::Copy) continue;
                if (e.action == QWebEnginePage::SelectAll) menu->addSeparator();
                QAction* action = menu->addAction(libelle(langue, e.cle));
                action->setEnabled(drapeaux.testFlag(e.drapeau));
                QObject::connect(action, &QAction::triggered, moi, [moi, a = e.action] {
                    if (moi) moi->page()->triggerAction(a);
                });
            }
            menu->popup(position);
        });
}

void FenetrePrincipale::charger() {
    load(QUrl(QStringLiteral("fieldleaf://app/index.html")));
}

void FenetrePrincipale::ramener() {
    // Clears only the minimised bit, so a maximised window comes back maximised.
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void FenetrePrincipale::imprimer(std::function<void()> fini) {
    // Shared because open() returns at once: the dialog holds a bare pointer, and the handler's
    // copy keeps the printer alive after this function.
    auto imprimante = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // Printing to a file proposes the page's title (the note's) as its name.
    imprimante->setDocName(title());
    auto* dialogue = new QPrintDialog(imprimante.get(), this);
    dialogue->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogue, &QDialog::finished, this, [this, imprimante, fini](int resultat) {
        if (resultat != QDialog::Accepted) {
            fini();
            return;
        }
        // The printer must live until the page has been printed.
        auto connexion = std::make_shared<QMetaObject::Connection>();
        *connexion = connect(this, &QWebEngineView::printFinished, this,
                             [imprimante, fini, connexion](bool) {
                                 // Makes the handler run once; left connected, it would call this
                                 // `fini` again after every later print. The connection sits in a
                                 // shared pointer because the lambda is built before connect()
                                 // returns it.
                                 QObject::disconnect(*connexion);
                                 fini();
                             });
        print(imprimante.get());
    });
    dialogue->open();
}

}  // namespace fieldleaf
