#include "host/app/hote.hpp"

#include <QMetaObject>
#include <exception>
#include <stdexcept>

#include "core/base/erreur.hpp"
#include "core/base/json_externe.hpp"
#include "core/pont/aiguilleur.hpp"

namespace fieldleaf {

namespace {

QString versTexte(const Json& valeur) {
    // Invalid UTF-8 coming from a file or the store must not throw here.
    return QString::fromStdString(valeur.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

Hote::Hote(QObject* parent) : QObject(parent) {}

void Hote::enregistrer(std::string nom, Voie voie, Executant executant) {
    if (table_.contains(nom)) throw std::logic_error("opération enregistrée deux fois : " + nom);
    table_.emplace(std::move(nom), Entree{voie, std::move(executant)});
}

void Hote::brancherTravail(std::function<void(std::function<void()>)> travailler) {
    travailler_ = std::move(travailler);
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
    const std::string nom = operation.toStdString();
    auto entree = table_.find(nom);
    if (entree == table_.end()) {
        fin(false, Json{{"code", codes::kOperation}, {"message", "opération inconnue : " + nom}});
        return;
    }
    // The page is ours, but what it passes on came from the user and from
    // files: the same bounded reader as every JSON from outside.
    Json arguments;
    try {
        arguments = lireJsonExterne(argumentsJson.toStdString());
    } catch (const std::exception&) {
        fin(false, Json{{"code", codes::kArgument}, {"message", "arguments invalides"}});
        return;
    }
    if (arguments.is_null()) arguments = Json::object();
    const Executant& executant = entree->second.executant;
    auto lancer = [&executant, arguments = std::move(arguments), fin]() mutable {
        try {
            executant(std::move(arguments), fin);
        } catch (...) {
            fin(false, reponseErreur(std::current_exception()));
        }
    };
    if (entree->second.voie == Voie::travail && travailler_)
        travailler_(std::move(lancer));
    else
        lancer();
}

}  // namespace fieldleaf
