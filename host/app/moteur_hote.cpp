#include "host/app/moteur_hote.hpp"

#include <exception>
#include <utility>

#include "core/model/horloge.hpp"
#include "core/repository/appels.hpp"
#include "core/repository/moteur.hpp"
#include "core/repository/vue_liste.hpp"
#include "core/sync/code_synchro.hpp"
#include "host/lan/hub_lan.hpp"
#include "host/lan/interfaces.hpp"

namespace fieldleaf {

struct MoteurHote::Etat {
    HorlogeSysteme horloge;
    Moteur moteur;
    std::unique_ptr<HubLan> hub;
    std::function<void()> desabonner;
    // The list view keeps the note summaries and search keys between renders,
    // so that typing a search word reads nothing again.
    std::unique_ptr<VueListe> vueListe;

    Etat(const std::filesystem::path& donnees, std::optional<std::uint16_t> port)
        : moteur(donnees, horloge) {
        // Waited for here so that a store that cannot open stops the start.
        moteur
            .executer([this](Depot& depot) {
                depot.ouvrir();
                vueListe = std::make_unique<VueListe>(depot);
            })
            .get();
        OptionsHub options;
        if (port) options.port = *port;
        hub = std::make_unique<HubLan>(moteur, std::move(options));
        // Queued now, it runs while the web view starts, and the first list
        // the page asks for finds the summaries read and the keys made.
        moteur.poster([this](Depot&) {
            try {
                vueListe->preparer();
            } catch (const std::exception&) {
                // The first list reads them itself and reports what fails.
            }
        });
    }
};

MoteurHote::MoteurHote(const std::filesystem::path& donnees, std::optional<std::uint16_t> port)
    : etat_(std::make_unique<Etat>(donnees, port)) {}

MoteurHote::~MoteurHote() {
    // The listener first (it posts to the engine), then the subscription,
    // then the engine finishes its queue and its thread ends.
    etat_->hub.reset();
    etat_->moteur
        .executer([this](Depot&) {
            if (etat_->desabonner) etat_->desabonner();
            etat_->vueListe.reset();
        })
        .get();
}

void MoteurHote::appeler(const std::string& operation, const Json& arguments, Hote::Fin fin) {
    etat_->moteur.poster([this, operation, arguments, fin = std::move(fin)](Depot& depot) {
        Json resultat;
        try {
            // The pairing code belongs to the sync rules, not the repository.
            if (operation == "codeSynchro")
                resultat = codeSynchro(depot);
            else if (operation == "liste")
                resultat = (*etat_->vueListe)(arguments);
            else
                resultat = fieldleaf::appeler(depot, operation, arguments);
        } catch (const std::exception& e) {
            fin(false, std::string(e.what()));
            return;
        }
        fin(true, std::move(resultat));
    });
}

void MoteurHote::lireContenu(std::string hash,
                             std::function<void(std::optional<ContenuServi>)> rappel) {
    etat_->moteur.poster([hash = std::move(hash), rappel = std::move(rappel)](Depot& depot) {
        std::optional<ContenuServi> servi;
        try {
            if (auto contenu = depot.stockage().lireContenu(hash))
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
            if (auto lu = depot.stockage().lireFichier(hash))
                octets.emplace(lu->begin(), lu->end());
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
