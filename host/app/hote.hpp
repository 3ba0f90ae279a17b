#pragma once

// The one object the page talks to, published on the web channel as "hote".
// Calls are numbered by the page; each gets exactly one `reponse`.
//
// Every bridge name, core operation or host command, is registered here once
// with its lane; appeler() dispatches by lane: the Qt thread runs the handler
// at once, the worker lane gets it posted, core operations go to the core's
// dispatcher (which prepares on the worker lane and executes on the engine).

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/model/record.hpp"
#include "core/pont/operations.hpp"

namespace fieldleaf {

class Hote : public QObject {
    Q_OBJECT
  public:
    // Completes a call; may be called from any thread, exactly once.
    // ok: the result; not ok: {"code", "message"}.
    using Fin = std::function<void(bool ok, Json valeur)>;
    // The arguments are handed over, so a drawing sent as Base64 is never copied.
    using Executant = std::function<void(Json arguments, Fin fin)>;

    explicit Hote(QObject* parent = nullptr);

    // Registers one name; throws std::logic_error for a name given twice.
    // Voie::qt runs `executant` on the Qt thread, Voie::travail through
    // `travailler`; Voie::moteur hands it the call as is.
    void enregistrer(std::string nom, Voie voie, Executant executant);
    void brancherTravail(std::function<void(std::function<void()>)> travailler);
    bool connait(const std::string& nom) const { return table_.contains(nom); }

    // Sends a named event to the page; Qt thread only.
    void emettre(const QString& nom, const Json& donnees = nullptr);

  public slots:
    void appeler(qint64 numero, const QString& operation, const QString& argumentsJson);

  signals:
    // `resultatJson`: the result, or {"code", "message"} when not ok.
    void reponse(qint64 numero, bool ok, const QString& resultatJson);
    void evenement(const QString& nom, const QString& donneesJson);

  private:
    struct Entree {
        Voie voie;
        Executant executant;
    };

    Fin finPour(qint64 numero);

    std::unordered_map<std::string, Entree> table_;
    std::function<void(std::function<void()>)> travailler_;
};

}  // namespace fieldleaf
