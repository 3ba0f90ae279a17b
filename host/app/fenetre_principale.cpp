#include "host/app/fenetre_principale.hpp"

#include <QDesktopServices>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <memory>
#include <stdexcept>

#include "host/app/commandes_hote.hpp"
#include "host/app/hote.hpp"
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
    script.setSourceCode(QString::fromUtf8(fichier.readAll()) + QString::fromUtf8(kAmorce));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace

bool PageApp::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    const QString schema = url.scheme().toLower();
    if (schema == QLatin1String(kSchema) || schema == "about" || schema == "data" ||
        schema == "blob")
        return true;
    if (isMainFrame && estAdresseExterne(url)) QDesktopServices::openUrl(url);
    return false;
}

FenetrePrincipale::FenetrePrincipale(QWebEngineProfile* profil, Hote* hote) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Fieldleaf"));
    setMinimumSize(360, 500);
    resize(1100, 800);

    auto* page = new PageApp(profil, this);
    auto* canal = new QWebChannel(page);
    canal->registerObject(QStringLiteral("hote"), hote);
    page->setWebChannel(canal, QWebEngineScript::MainWorld);
    page->scripts().insert(scriptPont());
    setPage(page);

    connect(this, &QWebEngineView::printRequested, this, [this] { imprimer([] {}); });
}

void FenetrePrincipale::charger() {
    load(QUrl(QStringLiteral("fieldleaf://app/index.html")));
}

void FenetrePrincipale::ramener() {
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void FenetrePrincipale::imprimer(std::function<void()> fini) {
    auto imprimante = std::make_shared<QPrinter>(QPrinter::HighResolution);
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
                                 QObject::disconnect(*connexion);
                                 fini();
                             });
        print(imprimante.get());
    });
    dialogue->open();
}

}  // namespace fieldleaf
