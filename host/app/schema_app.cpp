#include "host/app/schema_app.hpp"

#include <QBuffer>
#include <QPointer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <algorithm>
#include <string_view>
#include <utility>

namespace fieldleaf {

namespace {

void repondre(QWebEngineUrlRequestJob* job, const std::string& mime, const std::string& octets) {
    auto* tampon = new QBuffer(job);
    tampon->setData(octets.data(), static_cast<qsizetype>(octets.size()));
    tampon->open(QIODevice::ReadOnly);
    job->reply(QByteArray::fromStdString(mime), tampon);
}

}  // namespace

void enregistrerSchema() {
    QWebEngineUrlScheme schema(kSchema);
    schema.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure so that the page gets a secure context (IndexedDB, clipboard);
    // CORS so that module scripts and XHR load from it. Not LocalAccessAllowed:
    // that would let the page read file:// (it needs nothing there).
    schema.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(schema);
}

bool estHashValide(std::string_view hash) {
    return hash.size() == 64 && std::all_of(hash.begin(), hash.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

SchemaApp::SchemaApp(std::span<const ActifEmbarque> actifs, LecteurContenus lecteur,
                     LecteurContenus apercus, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent),
      actifs_(actifs),
      lecteur_(std::move(lecteur)),
      apercus_(std::move(apercus)) {}

void SchemaApp::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (url.host() != QLatin1String("app") || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const std::string chemin = url.path().toStdString();
    for (const auto& [prefixe, lecteur] :
         {std::pair<std::string_view, const LecteurContenus*>{kCheminFichiers, &lecteur_},
          {"/apercu/", &apercus_}}) {
        if (!chemin.starts_with(prefixe)) continue;
        std::string hash = chemin.substr(prefixe.size());
        if (!estHashValide(hash) || !*lecteur) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        servir(job, *lecteur, hash);
        return;
    }
    try {
        std::optional<std::string> octets = lireActif(actifs_, chemin);
        if (!octets) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        repondre(job, typeContenu(chemin, *octets), *octets);
    } catch (const std::exception&) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
    }
}

void SchemaApp::servir(QWebEngineUrlRequestJob* job, const LecteurContenus& lecteur,
                       const std::string& hash) {
    // The job dies when the page cancels the request; the answer is then
    // dropped. The handler itself outlives the engine that calls back.
    QPointer<QWebEngineUrlRequestJob> enCours(job);
    lecteur(hash, [enCours, this](std::optional<ContenuServi> contenu) {
        QMetaObject::invokeMethod(
            this,
            [enCours, contenu = std::move(contenu)] {
                if (!enCours) return;
                if (!contenu) {
                    enCours->fail(QWebEngineUrlRequestJob::UrlNotFound);
                    return;
                }
                // Qt 6.4 offers no way to add response headers to a custom
                // scheme's reply, so no Cache-Control here: Chromium keeps
                // what it caches by its own rules.
                repondre(enCours, contenu->mime, contenu->octets);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace fieldleaf
