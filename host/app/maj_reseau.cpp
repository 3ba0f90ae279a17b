/*
 * Fetches a web address for the updater, into memory or into a file, holding the caller in a local
 * event loop until the reply ends. Both entry points build a request, attach the redirect check,
 * feed arriving bytes to a reader callback, then judge the outcome. The reader and the redirect
 * check leave their verdicts in the caller's locals, because aborting a reply only gives a generic
 * cancellation error. Those verdicts are therefore examined before the reply's own error.
 */
#include "host/app/maj_reseau.hpp"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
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
    // Counts silence, not total time: a slow transfer goes on as long as bytes keep moving.
    r.setTransferTimeout(static_cast<int>(delai.count()));
    // Each redirect is looked at (suivreRedirections).
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::UserVerifiedRedirectPolicy);
    r.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Fieldleaf"));
    return r;
}

// A redirect is followed when its target is as safe as adresseMajSure says
// and not plain http after https; else the reply is aborted and the refused
// target kept in `refusee` for the error.
void suivreRedirections(QNetworkReply* reponse, const QUrl& depart, QUrl& refusee) {
    // `depart` stays the first address through a chain of redirects, so after an https start every
    // hop must be https. `refusee` is held by reference and must outlive the exchange.
    QObject::connect(reponse, &QNetworkReply::redirected, reponse,
                     [reponse, depart, &refusee](const QUrl& cible) {
                         if (redirectionMajPermise(depart, cible)) {
                             emit reponse->redirectAllowed();
                             return;
                         }
                         refusee = cible;
                         // Not from inside the reply's own signal: queued, it
                         // runs once the reply is back in its event loop.
                         QMetaObject::invokeMethod(
                             reponse, [reponse] { reponse->abort(); }, Qt::QueuedConnection);
                     });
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
            // Set before the abort, whose signals may arrive at once: the reader must not run
            // again, here or after the loop.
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
    // A reply that has already finished will not emit `finished` again, and the loop would never
    // quit.
    if (!reponse->isFinished()) boucle.exec();
    // Takes bytes that came with the end of the reply. A refusal here has nothing left to abort,
    // so it counts only through the flags the reader sets.
    if (!arrete) lire();
}

void verifierReponse(QNetworkReply* reponse, const QUrl& url, const QUrl& refusee) {
    if (!refusee.isEmpty())
        throw Erreur(std::string(kCodeReseau), url.toDisplayString().toStdString() +
                                                   " : redirection refusée vers " +
                                                   refusee.toDisplayString().toStdString());
    if (reponse->error() != QNetworkReply::NoError)
        throw Erreur(std::string(kCodeReseau), url.toDisplayString().toStdString() + " : " +
                                                   reponse->errorString().toStdString());
    // Qt reports no error for a 204 or a 206, yet neither brings the whole content.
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

bool adresseMajSure(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString schema = url.scheme().toLower();
    if (schema == QStringLiteral("https")) return true;
    if (schema != QStringLiteral("http")) return false;
    const QString hote = url.host().toLower();
    if (hote == QStringLiteral("localhost")) return true;
    QHostAddress adresse;
    // setAddress only parses literal addresses and looks up no name, so any other host name over
    // http is refused.
    return adresse.setAddress(hote) && adresse.isLoopback();
}

bool redirectionMajPermise(const QUrl& depart, const QUrl& cible) {
    const auto https = [](const QUrl& u) {
        return u.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
    };
    return adresseMajSure(cible) && (https(cible) || !https(depart));
}

std::string lireAdresse(const QUrl& url, std::size_t limite, std::chrono::milliseconds delai) {
    QNetworkAccessManager reseau;
    std::unique_ptr<QNetworkReply> reponse(reseau.get(requete(url, delai)));
    QUrl refusee;
    suivreRedirections(reponse.get(), url, refusee);
    std::string corps;
    bool trop = false;
    // The whole exchange gets three times the silence limit: with `delai` at 10 s, a reply still
    // trickling after 30 s is aborted.
    attendre(
        reponse.get(),
        [&] {
            const QByteArray lu = reponse->readAll();
            // Tested before appending, so `corps` never exceeds `limite`: with a limit of 10 and 8
            // bytes held, 2 more pass and 3 stop the transfer.
            if (corps.size() + static_cast<std::size_t>(lu.size()) > limite) {
                trop = true;
                return false;
            }
            corps.append(lu.constData(), static_cast<std::size_t>(lu.size()));
            return true;
        },
        delai * 3);
    if (trop) tropGrand(url);
    verifierReponse(reponse.get(), url, refusee);
    return corps;
}

void telechargerVers(const QUrl& url, const std::filesystem::path& cible, std::int64_t limite,
                     std::chrono::milliseconds delai, const ProgressionMaj& progression) {
    QFile fichier(QString::fromStdString(cible.string()));
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Erreur(std::string(codes::kFichier), fichier.errorString().toStdString());
    fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QNetworkAccessManager reseau;
    std::unique_ptr<QNetworkReply> reponse(reseau.get(requete(url, delai)));
    QUrl refusee;
    suivreRedirections(reponse.get(), url, refusee);
    std::int64_t recu = 0;
    bool trop = false;
    bool echecEcriture = false;
    std::int64_t total = -1;
    // No overall limit is given, since a large file may rightly take long; only the silence limit
    // applies.
    attendre(reponse.get(), [&] {
        // An announced length above `limite` stops the transfer before anything is written.
        // Without one, `total` stays -1 and `progression` receives that.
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
        // The bytes received are counted too, as the length may not have been announced.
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
        verifierReponse(reponse.get(), url, refusee);
    } catch (...) {
        // The body of an HTTP error page may already be in the file, as the status is checked
        // last. The non-throwing remove lets the original error reach the caller.
        std::error_code ignore;
        std::filesystem::remove(cible, ignore);
        throw;
    }
}

}  // namespace fieldleaf
