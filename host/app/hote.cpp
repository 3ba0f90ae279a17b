#include "host/app/hote.hpp"

#include <QMetaObject>
#include <exception>

namespace fieldleaf {

namespace {

QString versTexte(const Json& valeur) {
    // Invalid UTF-8 coming from a file or the store must not throw here.
    return QString::fromStdString(valeur.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

Hote::Hote(QObject* parent) : QObject(parent) {}

void Hote::brancherCommandes(std::function<bool(const std::string&)> connait, Executant commandes) {
    connait_ = std::move(connait);
    commandes_ = std::move(commandes);
}

void Hote::brancherMoteur(Executant moteur) {
    moteur_ = std::move(moteur);
}

void Hote::emettre(const QString& nom, const Json& donnees) {
    emit evenement(nom, versTexte(donnees));
}

Hote::Fin Hote::finPour(qint64 numero) {
    // Always answered through the Qt event loop, whichever thread finished.
    return [this, numero](bool ok, Json valeur) {
        QMetaObject::invokeMethod(
            this,
            [this, numero, ok, texte = versTexte(valeur)] { emit reponse(numero, ok, texte); },
            Qt::QueuedConnection);
    };
}

void Hote::appeler(qint64 numero, const QString& operation, const QString& argumentsJson) {
    Fin fin = finPour(numero);
    Json arguments = Json::parse(argumentsJson.toStdString(), nullptr, false);
    if (arguments.is_discarded()) {
        fin(false, "arguments invalides");
        return;
    }
    if (arguments.is_null()) arguments = Json::object();
    const std::string nom = operation.toStdString();
    try {
        if (connait_ && connait_(nom)) {
            commandes_(nom, arguments, fin);
        } else if (moteur_) {
            moteur_(nom, arguments, fin);
        } else {
            fin(false, "opération inconnue : " + nom);
        }
    } catch (const std::exception& e) {
        fin(false, std::string(e.what()));
    }
}

}  // namespace fieldleaf
