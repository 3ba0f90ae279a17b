#include "host/lan/hub_lan.hpp"

#include <iostream>

#include <boost/asio/post.hpp>

#include "core/repository/moteur.hpp"
#include "core/sync/code_synchro.hpp"
#include "core/sync/gestionnaire_synchro.hpp"
#include "core/sync/veille.hpp"
#include "host/lan/interfaces.hpp"

namespace fieldleaf {

namespace {
constexpr std::size_t kCorpsLeger = 64 * 1024;

VerdictCode verdictDe(ControleCode c) {
    switch (c) {
        case ControleCode::Faux:
            return VerdictCode::Faux;
        case ControleCode::Juste:
            return VerdictCode::Juste;
        case ControleCode::NonLu:
            break;
    }
    return VerdictCode::Inconnu;
}
}  // namespace

// The way back from the engine to the listener. Answers may still come from
// the engine after the listener stopped (a long-poll, a slow merge): they then
// find no listener and are dropped.
struct HubLan::Retour {
    std::mutex verrou;
    ServeurHttp* serveur = nullptr;

    void repondre(std::uint64_t numero, std::string corps, VerdictCode verdict) {
        std::lock_guard garde(verrou);
        if (serveur) serveur->repondre(numero, std::move(corps), verdict);
    }
    void couper() {
        std::lock_guard garde(verrou);
        serveur = nullptr;
    }
};

HubLan::HubLan(Moteur& moteur, boost::asio::thread_pool& travail, OptionsHub options)
    : moteur_(moteur),
      travail_(travail),
      options_(std::move(options)),
      retour_(std::make_shared<Retour>()) {}

HubLan::~HubLan() {
    arreter();
}

void HubLan::ecouter(const std::string& id) {
    if (demarre_.exchange(true)) return;

    // The handler lives on the engine thread, like the repository it uses.
    moteur_
        .executer([this](Depot& depot) {
            veille_ = std::make_unique<Veille>(moteur_.contexte(), depot, options_.calme);
            gestionnaire_ = std::make_shared<GestionnaireSynchro>(
                depot, *veille_, codeSynchro(depot), options_.attenteMax);
            gestionnaire_->surLaVoieDeTravail([this](std::function<void()> tache) {
                boost::asio::post(travail_, std::move(tache));
            });
            // Each batch of a large "envoyer" body is its own engine task, so
            // the window's operations and the other phones run in between. A
            // batch still queued when the hub stops finds no handler and is
            // dropped.
            gestionnaire_->entreLesLots(
                [this, gestionnaire = std::weak_ptr(gestionnaire_)](std::function<void()> suite) {
                    boost::asio::post(moteur_.contexte(), [gestionnaire, suite = std::move(suite)] {
                        if (auto vivant = gestionnaire.lock()) suite();
                    });
                });
        })
        .get();

    OptionsServeur o;
    o.adresse = options_.adresse;
    o.port = options_.port;
    o.attenteReponse = options_.attenteReponse;
    o.budgetCorps = options_.budgetCorps;
    o.attenteBudget = options_.attenteBudget;
    o.delaiEnTete = options_.delaiEnTete;
    o.fenetreCorps = options_.fenetreCorps;
    o.octetsParFenetre = options_.octetsParFenetre;
    o.admission = options_.admission;
    // Parsing, Base64 and hashing on the worker lane; the engine only for the
    // store, so a large deposit never holds other phones or the window.
    auto relais = [this, retour = retour_, code = gestionnaire_->code(),
                   gestionnaire = std::weak_ptr(gestionnaire_)](std::uint64_t numero,
                                                                std::string corps) {
        const bool leger = corps.size() < kCorpsLeger;
        auto preparer = [this, retour, code, gestionnaire, numero,
                         corps = std::move(corps)]() mutable {
            auto requete =
                std::make_shared<RequeteSynchro>(preparerRequete(std::move(corps), code));
            const auto verdict = verdictDe(requete->controleCode);
            if (!requete->reponse.empty()) {
                // Refused already (a stranger's wrong code): the engine is not needed.
                retour->repondre(numero, std::move(requete->reponse), verdict);
                return;
            }
            boost::asio::post(moteur_.contexte(), [retour, gestionnaire, numero, requete, verdict] {
                auto vivant = gestionnaire.lock();
                if (!vivant) return;  // the hub stopped meanwhile
                vivant->traiter(std::move(*requete),
                                [retour, numero, verdict](std::string reponse) {
                                    retour->repondre(numero, std::move(reponse), verdict);
                                });
            });
        };
        // A small body is read here at once (well under a millisecond), so a
        // phone's summary never queues behind another phone's large deposit.
        if (leger)
            preparer();
        else
            boost::asio::post(travail_, std::move(preparer));
    };
    serveur_ = std::make_unique<ServeurHttp>(ioc_, std::move(o), std::move(relais));
    serveur_->ouvrir();  // throws with the system's text
    {
        std::lock_guard garde(retour_->verrou);
        retour_->serveur = serveur_.get();
    }

    nomHote_ = lireNomHote();
    id_ = id;
    try {
        annonceur_ =
            options_.fabriqueAnnonceur ? options_.fabriqueAnnonceur() : creerAnnonceurSysteme();
        if (annonceur_) {
            auto service = decrireService(nomHote_, id_, serveur_->port(), lireInterfacesHub());
            // Kept even when refused: a later change tries again.
            annoncees_ = service.interfaces;
            annonceur_->annoncer(service);
        }
    } catch (const std::exception& e) {
        std::cerr << kPrefixeErreurAnnonce << e.what() << std::endl;
    }

    serveur_->demarrer();
    if (annonceur_ && options_.relectureInterfaces.count() > 0) programmerRelecture();
    fil_ = std::thread([this] {
        auto garde = boost::asio::make_work_guard(ioc_);
        ioc_.run();
    });
}

std::vector<InterfaceReseau> HubLan::lireInterfacesHub() const {
    return options_.lecteurInterfaces ? options_.lecteurInterfaces() : lireInterfaces();
}

void HubLan::programmerRelecture() {
    relecture_.expires_after(options_.relectureInterfaces);
    relecture_.async_wait([this](const boost::system::error_code& e) {
        if (e) return;
        relire();
        programmerRelecture();
    });
}

void HubLan::relire() {
    auto service = decrireService(nomHote_, id_, serveur_->port(), lireInterfacesHub());
    if (memesInterfacesAnnoncees(service.interfaces, annoncees_)) return;
    annoncees_ = service.interfaces;
    try {
        annonceur_->mettreAJour(service);
    } catch (const std::exception& e) {
        std::cerr << kPrefixeErreurAnnonce << e.what() << std::endl;
    }
}

std::uint16_t HubLan::port() const {
    return serveur_ ? serveur_->port() : 0;
}

void HubLan::arreter() {
    std::lock_guard garde(arret_);
    retour_->couper();
    if (fil_.joinable()) {
        boost::asio::post(ioc_, [this] {
            relecture_.cancel();
            serveur_->fermer();
        });
        ioc_.stop();
        fil_.join();
    }
    serveur_.reset();
    if (gestionnaire_ || veille_) {
        // Bodies already handed to the engine run first (one queue, in order),
        // then the handler goes; their answers find no listener. The later
        // batches of a large "envoyer" body queue behind and are dropped: the
        // ones merged stay, and the phone sends the body again at its next pass.
        moteur_
            .executer([this](Depot&) {
                gestionnaire_.reset();
                veille_.reset();
            })
            .get();
    }
    annonceur_.reset();
}

}  // namespace fieldleaf
