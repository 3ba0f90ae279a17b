/*
 * Fetches an address into memory or into a file, blocking the caller until the reply has ended.
 * Both functions build the request with requete, then let attendre turn a local event loop that
 * feeds a reading callback; the callback stops the transfer by returning false and leaves a flag
 * saying why. Those flags are tested before the reply's own error, since aborting a reply sets one
 * too. lireAdresse also bounds the whole exchange, while telechargerVers bounds the size and each
 * silence.
 */
#include "host/app/maj_reseau.hpp"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>
#include <optional>

#include "core/base/erreur.hpp"

namespace fieldleaf {

namespace {

QNetworkRequest requete(const QUrl& url, std::chrono::milliseconds delai) {
    QNetworkRequest r(url);
    // Qt restarts this timeout whenever bytes move, so it limits a silence, not the whole
    // transfer.
    r.setTransferTimeout(static_cast<int>(delai.count()));
    // Redirects are followed only where they stay as safe (never https to http).
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Fieldleaf"));
    return r;
}

// Runs `reply` to its end; `lire` is called whenever data arrives and may
// abort the reply by returning false. `limite`, when given, bounds the whole
// exchange: a server trickling bytes would otherwise hold the worker lane.
void attendre(QNetworkReply* reponse, const std::function<bool()>& lire,
              std::optional<std::chrono::milliseconds> limite = std::nullopt) {
    QEventLoop boucle;
    bool arrete = false;
    QTimer minuteur;
    if (limite) {
        minuteur.setSingleShot(true);
        QObject::connect(&minuteur, &QTimer::timeout, &boucle, [&] {
            // Set before abort(), which can emit the reply's signals at once: the flag keeps lire
            // from running again on a stopped reply. The abort leaves an error on the reply, which
            // verifierReponse then reports.
            arrete = true;
            reponse->abort();
        });
        minuteur.start(*limite);
    }
    QObject::connect(reponse, &QNetworkReply::readyRead, &boucle, [&] {
        if (!arrete && !lire()) {
            arrete = true;
            reponse->abort();
        }
    });
    QObject::connect(reponse, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and the loop would never
    // quit.
    if (!reponse->isFinished()) boucle.exec();
    // Picks up bytes still unread when the reply ended, or the whole body when the loop never ran.
    if (!arrete) lire();
}

void verifierReponse(QNetworkReply* reponse, const QUrl& url) {
    if (reponse->error() != QNetworkReply::NoError)
        throw Erreur(std::string(kCodeReseau), url.toDisplayString().toStdString() + " : " +
                                                   reponse->errorString().toStdString());
    // A reply with no status converts to 0 and is refused, as are other success codes such as 206.
    const int statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (statut != 200)
        throw Erreur(std::string(kCodeReseau),
                     url.toDisplayString().toStdString() + " : HTTP " + std::to_string(statut));
}

[[noreturn]] void tropGrand(const QUrl& url) {
    throw Erreur(std::string(codes::kTrop),
                 url.toDisplayString().toStdString() + " : réponse trop grande");
}

}  // namespace

std::string lireAdresse(const QUrl& url, std::size_t limite, std::chrono::milliseconds delai) {
    QNetworkAccessManager reseau;
    std::unique_ptr<QNetworkReply> reponse(reseau.get(requete(url, delai)));
    std::string corps;
    bool trop = false;
    attendre(
        reponse.get(),
        [&] {
            const QByteArray lu = reponse->readAll();
            // Tested before appending, so corps never exceeds the limit. With a limit of 1000 and
            // 900 bytes held, 100 more are accepted and 101 stop the transfer.
            if (corps.size() + static_cast<std::size_t>(lu.size()) > limite) {
                trop = true;
                return false;
            }
            corps.append(lu.constData(), static_cast<std::size_t>(lu.size()));
            return true;
        },
        delai * 3);
    if (trop) tropGrand(url);
    verifierReponse(reponse.get(), url);
    return corps;
}

void telechargerVers(const QUrl& url, const std::filesystem::path& cible, std::int64_t limite,
                     std::chrono::milliseconds delai, const ProgressionMaj& progression) {
    QFile fichier(QString::fromStdString(cible.string()));
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Erreur(std::string(codes::kFichier), fichier.errorString().toStdString());
    QNetworkAccessManager reseau;
    std::unique_ptr<QNetworkReply> reponse(reseau.get(requete(url, delai)));
    std::int64_t recu = 0;
    bool trop = false;
    bool echecEcriture = false;
    std::int64_t total = -1;
    attendre(reponse.get(), [&] {
        // Until a Content-Length is seen, total stays -1 and passes the test below. A declared
        // size over the limit stops the download before anything is written.
        if (total < 0) {
            const QVariant longueur = reponse->header(QNetworkRequest::ContentLengthHeader);
            if (longueur.isValid()) total = longueur.toLongLong();
            if (total > limite) {
                trop = true;
                return false;
            }
        }
        const QByteArray lu = reponse->readAll();
        if (lu.isEmpty()) return true;
        recu += lu.size();
        // The bytes received are counted too, since the header may be absent. The block that
        // crosses the limit is not written.
        if (recu > limite) {
            trop = true;
            return false;
        }
        if (fichier.write(lu) != lu.size()) {
            echecEcriture = true;
            return false;
        }
        if (progression) progression(recu, total);
        return true;
    });
    fichier.close();
    try {
        if (trop) tropGrand(url);
        if (echecEcriture)
            throw Erreur(std::string(codes::kFichier), fichier.errorString().toStdString());
        verifierReponse(reponse.get(), url);
    } catch (...) {
        // The file may hold part of a package, or the body of an error page, written before the
        // status was checked. A failed removal is ignored so that the first error is the one
        // reported.
        std::error_code ignore;
        std::filesystem::remove(cible, ignore);
        throw;
    }
}

}  // namespace fieldleaf
