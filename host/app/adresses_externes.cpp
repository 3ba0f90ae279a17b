#include "host/app/adresses_externes.hpp"

namespace fieldleaf {

bool estAdresseExterne(const QUrl& url) {
    if (!url.isValid() || !url.userInfo().isEmpty()) return false;
    const QString schema = url.scheme().toLower();
    if (schema == QLatin1String("http") || schema == QLatin1String("https"))
        return !url.host().isEmpty();
    if (schema == QLatin1String("mailto")) {
        // A '?' however written (a query, or a %3F a mail program might
        // decode) would bring headers in.
        const QString adresses = url.path(QUrl::FullyDecoded);
        return url.host().isEmpty() && !url.hasQuery() && !adresses.isEmpty() &&
               !adresses.contains(u'?');
    }
    return false;
}

std::optional<QString> adresseAOuvrir(std::string_view texte) {
    const QUrl url(QString::fromUtf8(texte.data(), static_cast<qsizetype>(texte.size())),
                   QUrl::StrictMode);
    if (!estAdresseExterne(url)) return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace fieldleaf
