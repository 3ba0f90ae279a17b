#include "host/app/moteur_hote.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <utility>

#include <QLocale>
#include <QStringList>

#include "core/model/horloge.hpp"
#include "core/pont/aiguilleur.hpp"
#include "core/repository/moteur.hpp"
#include "core/tutorial/tutoriel.hpp"
#include "host/lan/hub_lan.hpp"
#include "host/lan/interfaces.hpp"

namespace fieldleaf {

struct MoteurHote::Etat {
    HorlogeSysteme horloge;
    Moteur moteur;
    // The lanes: the worker pool and the per-note order; it also keeps the
    // list view between renders, so a search word reads nothing again.
    std::unique_ptr<Aiguilleur> aiguilleur;
    std::unique_ptr<HubLan> hub;
    std::function<void()> desabonner;

    Etat(const std::filesystem::path& donnees, std::optional<std::uint16_t> port,
         const std::function<void(double)>& pendantOuverture)
        : moteur(donnees, horloge) {
        // Waited for here so that a store that cannot open stops the start.
        std::atomic<double> part{0};
        auto ouverture = moteur.executer(
            [&part](Depot& depot) { depot.ouvrir([&part](double p) { part = p; }); });
        while (ouverture.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            if (pendantOuverture) pendantOuverture(part);
        }
        ouverture.get();
        // A brand-new store starts with the tutorial, in the language the page
        // will choose (the setting, else the system's). A failure here must not
        // stop the start.
        std::vector<std::string> langues;
        for (const QString& l : QLocale::system().uiLanguages()) langues.push_back(l.toStdString());
        moteur
            .executer([&langues](Depot& depot) {
                try {
                    tutoriel::exempleAuDemarrage(depot, langues);
                } catch (const std::exception&) {
                }
            })
            .get();
        aiguilleur = std::make_unique<Aiguilleur>(moteur, Aiguilleur::filsParDefaut());
        OptionsHub options;
        if (port) options.port = *port;
        hub = std::make_unique<HubLan>(moteur, aiguilleur->travail(), std::move(options));
        // Queued now, it runs while the web view starts, and the first list
        // the page asks for finds the summaries read and the keys made.
        aiguilleur->preparerVues();
    }
};

MoteurHote::MoteurHote(const std::filesystem::path& donnees, std::optional<std::uint16_t> port,
                       std::function<void(double)> pendantOuverture)
    : etat_(std::make_unique<Etat>(donnees, port, pendantOuverture)) {}

MoteurHote::~MoteurHote() {
    // The listener first (it posts to the lanes), then the lanes, then the
    // subscription; the engine finishes its queue and its thread ends.
    etat_->hub.reset();
    etat_->aiguilleur.reset();
    etat_->moteur
        .executer([this](Depot&) {
            if (etat_->desabonner) etat_->desabonner();
        })
        .get();
}

void MoteurHote::appeler(const std::string& operation, Json arguments, Hote::Fin fin) {
    etat_->aiguilleur->appeler(operation, std::move(arguments), std::move(fin));
}

void MoteurHote::travailler(std::function<void()> tache) {
    etat_->aiguilleur->travailler(std::move(tache));
}

void MoteurHote::lireContenu(std::string hash,
                             std::function<void(std::optional<ContenuServi>)> rappel) {
    etat_->moteur.poster([hash = std::move(hash), rappel = std::move(rappel)](Depot& depot) {
        std::optional<ContenuServi> servi;
        try {
            if (auto contenu = depot.lireContenu(hash))
                servi = ContenuServi{std::move(contenu->octets),
                                     contenu->mime.value_or("application/octet-stream")};
        } catch (const std::exception&) {
            // A store error reads as a missing content: the page shows its placeholder.
        }
        rappel(std::move(servi));
    });
}

void MoteurHote::lireOctets(std::string hash, std::function<void(std::optional<Octets>)> rappel) {
    etat_->moteur.poster([hash = std::move(hash), rappel = std::move(rappel)](Depot& depot) {
        std::optional<Octets> octets;
        try {
            if (auto lu = depot.lireFichier(hash)) octets.emplace(lu->begin(), lu->end());
        } catch (const std::exception&) {
        }
        rappel(std::move(octets));
    });
}

void MoteurHote::surChangement(std::function<void()> rappel) {
    etat_->moteur
        .executer([this, rappel = std::move(rappel)](Depot& depot) {
            etat_->desabonner = depot.surChangement(rappel);
        })
        .get();
}

std::vector<std::string> MoteurHote::adressesLocales() {
    return fieldleaf::adressesLocales();
}

void MoteurHote::synchroEcouter(const std::string& id) {
    etat_->hub->ecouter(id);
}

}  // namespace fieldleaf
