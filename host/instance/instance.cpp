#include "host/instance/instance.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <utility>

#include "core/model/horloge.hpp"
#include "core/pont/aiguilleur.hpp"
#include "core/repository/moteur.hpp"
#include "core/tutorial/tutoriel.hpp"
#include "host/instance/dossier_donnees.hpp"
#include "host/instance/dossier_sockets.hpp"
#include "host/instance/serveur_commandes.hpp"
#include "host/lan/hub_lan.hpp"

namespace fieldleaf {

namespace {

// Waited for here, so that a store that cannot open stops the start.
void ouvrirDepot(Moteur& moteur, const std::function<void(double)>& pendantOuverture) {
    std::atomic<double> part{0};
    auto ouverture =
        moteur.executer([&part](Depot& depot) { depot.ouvrir([&part](double p) { part = p; }); });
    while (ouverture.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (pendantOuverture) pendantOuverture(part);
    }
    ouverture.get();
}

}  // namespace

struct Instance::Etat {
    std::filesystem::path donnees;
    VerrouDonnees verrou;
    HorlogeSysteme horloge;
    Moteur moteur;
    // The lanes: the worker pool and the per-note order; it also keeps the
    // list view between renders, so a search word reads nothing again.
    std::unique_ptr<Aiguilleur> aiguilleur;
    std::unique_ptr<HubLan> hub;
    std::unique_ptr<ServeurCommandes> commandes;
    std::function<void()> desabonner;  // engine thread

    explicit Etat(const OptionsInstance& o)
        : donnees(o.donnees), verrou(o.donnees, o.proprietaire), moteur(o.donnees, horloge) {
        ouvrirDepot(moteur, o.pendantOuverture);
        // A brand-new store starts with the tutorial before the page, a phone
        // or a command can read anything: the first window opened later
        // would find the store no longer new and show none.
        moteur
            .executer([&o](Depot& depot) {
                try {
                    tutoriel::exempleAuDemarrage(depot, o.langues);
                } catch (const std::exception& e) {
                    std::cerr << "note d'exemple : " << e.what() << std::endl;
                }
            })
            .get();
        aiguilleur = std::make_unique<Aiguilleur>(
            moteur, o.filsTravail ? o.filsTravail : Aiguilleur::filsParDefaut());
        OptionsHub options;
        if (o.port) options.port = *o.port;
        hub = std::make_unique<HubLan>(moteur, aiguilleur->travail(), std::move(options));
    }
};

Instance::Instance(OptionsInstance options) : etat_(std::make_unique<Etat>(options)) {}

Instance::~Instance() {
    // No new command, then the listener (it posts to the lanes), then the
    // lanes, then the subscription; the engine finishes its queue and its
    // thread ends.
    etat_->commandes.reset();
    etat_->hub.reset();
    etat_->aiguilleur.reset();
    etat_->moteur
        .executer([this](Depot&) {
            if (etat_->desabonner) etat_->desabonner();
        })
        .get();
}

const std::filesystem::path& Instance::donnees() const {
    return etat_->donnees;
}

Moteur& Instance::moteur() {
    return etat_->moteur;
}

Aiguilleur& Instance::aiguilleur() {
    return *etat_->aiguilleur;
}

HubLan& Instance::hub() {
    return *etat_->hub;
}

void Instance::ecouterCommandes(ImprimerPdf imprimer) {
    etat_->commandes = std::make_unique<ServeurCommandes>(
        cheminSocketCommandes(etat_->donnees),
        [this, imprimer = std::move(imprimer)](const RequeteLigne& requete,
                                               RepondreLigne repondre) {
            executerCommande(requete, imprimer, std::move(repondre));
        });
}

void Instance::executerCommande(const RequeteLigne& requete, const ImprimerPdf& imprimer,
                                RepondreLigne repondre) {
    fieldleaf::executerCommande(*etat_->aiguilleur, requete, imprimer, std::move(repondre));
}

void Instance::lireContenu(std::string hash,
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

void Instance::lireOctets(std::string hash, std::function<void(std::optional<Octets>)> rappel) {
    etat_->moteur.poster([hash = std::move(hash), rappel = std::move(rappel)](Depot& depot) {
        std::optional<Octets> octets;
        try {
            if (auto lu = depot.lireFichier(hash)) octets.emplace(lu->begin(), lu->end());
        } catch (const std::exception&) {
        }
        rappel(std::move(octets));
    });
}

void Instance::surChangement(std::function<void()> rappel) {
    etat_->moteur
        .executer([this, rappel = std::move(rappel)](Depot& depot) {
            etat_->desabonner = depot.surChangement(rappel);
        })
        .get();
}

}  // namespace fieldleaf
