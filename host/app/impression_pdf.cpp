#include "host/app/impression_pdf.hpp"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>

#include "core/base/fichiers.hpp"
#include "core/model/record.hpp"
#include "host/app/schema_app.hpp"

namespace fieldleaf {

namespace {

// Pictures come from the store through the scheme; a store that never
// answers must not hold the command for ever.
constexpr int kAttenteImagesMs = 60'000;
constexpr int kPasAttenteMs = 50;

struct Travail {
    std::unique_ptr<QWebEnginePage> page;
    std::string html;
    std::filesystem::path sortie;
    std::function<void(std::string)> fin;
    int attendu = 0;
    bool termine = false;

    void finir(std::string erreur) {
        if (termine) return;
        termine = true;
        // The page is still on the stack of its own signal: drop it later.
        page.release()->deleteLater();
        fin(std::move(erreur));
    }
};

void imprimer(const std::shared_ptr<Travail>& t) {
    const QPageLayout format(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                             QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    t->page->printToPdf(
        [t](const QByteArray& pdf) {
            if (pdf.isEmpty()) return t->finir("le moteur web n'a pas produit de PDF");
            try {
                ecrireFichierAtomique(t->sortie, std::string_view(pdf.constData(), pdf.size()));
            } catch (const std::exception& e) {
                return t->finir(e.what());
            }
            t->finir("");
        },
        format);
}

// `complete` is true once a picture has loaded or failed: a broken one is not
// waited for again. The marks' font too: its rules are for paper only, so the
// screen's layout never asked for it, and a PDF printed before it arrives
// draws its characters blank.
void attendreImagesEtPolices(const std::shared_ptr<Travail>& t) {
    t->page->runJavaScript(QStringLiteral("window.policesPretes === true && "
                                          "Array.from(document.images).every((i) => i.complete)"),
                           [t](const QVariant& v) {
                               if (t->termine) return;
                               if (v.toBool() || t->attendu >= kAttenteImagesMs) return imprimer(t);
                               t->attendu += kPasAttenteMs;
                               QTimer::singleShot(kPasAttenteMs, t->page.get(),
                                                  [t] { attendreImagesEtPolices(t); });
                           });
}

}  // namespace

std::string documentImpression(const std::string& langue) {
    return "<!doctype html><html lang=\"" + langue +
           "\"><head><meta charset=\"utf-8\">"
           "<link rel=\"stylesheet\" href=\"assets/index-CC-LEGUM.css\"></head>"
           "<body class=\"printing\"></body></html>";
}

void imprimerEnPdf(QWebEngineProfile* profil, const std::string& html, const std::string& langue,
                   const std::filesystem::path& sortie,
                   std::function<void(std::string erreur)> fin) {
    auto t = std::make_shared<Travail>();
    t->page = std::make_unique<QWebEnginePage>(profil);
    t->html = html;
    t->sortie = sortie;
    t->fin = std::move(fin);
    QObject::connect(t->page.get(), &QWebEnginePage::loadFinished, t->page.get(), [t](bool ok) {
        if (t->termine) return;
        if (!ok) return t->finir("la page d'impression n'a pas pu être chargée");
        // Inserted by script, not through setHtml: its data address is limited
        // to 2 MB, which a long note's layout may pass.
        const QString script =
            QStringLiteral(
                "document.body.insertAdjacentHTML('beforeend', %1);"
                "document.fonts.load(\"11pt 'Fieldleaf Papier'\", document.body.textContent)"
                ".catch(() => null).then(() => { window.policesPretes = true; }); true")
                .arg(QString::fromStdString(Json(t->html).dump()));
        t->page->runJavaScript(script, [t](const QVariant&) {
            if (!t->termine) attendreImagesEtPolices(t);
        });
    });
    t->page->setHtml(QString::fromStdString(documentImpression(langue)),
                     QUrl(QString::fromLatin1(kOrigine) + QStringLiteral("impression")));
}

}  // namespace fieldleaf
