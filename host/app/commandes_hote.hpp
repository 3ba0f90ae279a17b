#pragma once

// The commands the host runs itself on the Qt thread: files, dialogs, the
// opener, printing and the LAN listener's start. Everything else the page
// calls goes to the engine.

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/app/fichiers_hote.hpp"
#include "host/app/hote.hpp"

class QWidget;

namespace fieldleaf {

class Recus;

struct ServicesCommandes {
    Recus* recus = nullptr;
    QWidget* fenetre = nullptr;  // parent of the dialogs
    // Bytes stored under a hash, read on the engine; calls back from any
    // thread with none when nothing is stored there.
    std::function<void(std::string hash, std::function<void(std::optional<Octets>)>)> lireStocke;
    std::function<std::vector<std::string>()> adressesLocales;
    // Starts the LAN listener; throws with the system's text on failure.
    std::function<void(const std::string& id)> synchroEcouter;
    // Shows the print dialog and prints the page; calls `fini` when closed.
    std::function<void(std::function<void()> fini)> imprimer;
};

class CommandesHote : public QObject {
    Q_OBJECT
  public:
    explicit CommandesHote(ServicesCommandes services, QObject* parent = nullptr);

    static bool connait(const std::string& commande);
    void executer(const std::string& commande, const Json& arguments, Hote::Fin fin);

  private:
    // Calls `suite` on the Qt thread with the bytes given inline (`base64`)
    // or stored (`hash`).
    void avecOctets(const Json& arguments, Hote::Fin fin, std::function<void(Octets)> suite);
    void dialogueEnregistrer(const Json& arguments, Hote::Fin fin);
    void dialogueDossier(Hote::Fin fin);
    void dialogueFichiers(const Json& arguments, Hote::Fin fin);

    ServicesCommandes services_;
};

}  // namespace fieldleaf
