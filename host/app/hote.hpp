#pragma once

// The one object the page talks to, published on the web channel as "hote".
// Calls are numbered by the page; each gets exactly one `reponse`.

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "core/model/record.hpp"

namespace fieldleaf {

class Hote : public QObject {
    Q_OBJECT
  public:
    // Completes a call; may be called from any thread, exactly once.
    using Fin = std::function<void(bool ok, Json valeur)>;
    using Executant =
        std::function<void(const std::string& operation, const Json& arguments, Fin fin)>;

    explicit Hote(QObject* parent = nullptr);

    // Host commands are tried first (`connait` says which), the rest goes to
    // the engine.
    void brancherCommandes(std::function<bool(const std::string&)> connait, Executant commandes);
    void brancherMoteur(Executant moteur);

    // Sends a named event to the page; Qt thread only.
    void emettre(const QString& nom, const Json& donnees = nullptr);

  public slots:
    void appeler(qint64 numero, const QString& operation, const QString& argumentsJson);

  signals:
    // `resultatJson`: the result, or the error text as a JSON string.
    void reponse(qint64 numero, bool ok, const QString& resultatJson);
    void evenement(const QString& nom, const QString& donneesJson);

  private:
    Fin finPour(qint64 numero);

    std::function<bool(const std::string&)> connait_;
    Executant commandes_;
    Executant moteur_;
};

}  // namespace fieldleaf
