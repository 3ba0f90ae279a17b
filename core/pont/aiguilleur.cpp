#include "core/pont/aiguilleur.hpp"

#include <algorithm>
#include <thread>

#include <boost/asio/post.hpp>

#include "core/base/erreur.hpp"
#include "core/repository/moteur.hpp"
#include "core/repository/vue_liste.hpp"

namespace fieldleaf {

struct Aiguilleur::Tache {
    const Operation* operation = nullptr;
    Appel appel;
    Fin fin;
    bool prete = false;        // prepared, or nothing to prepare
    std::exception_ptr echec;  // the preparation failed
};

Json reponseErreur(std::exception_ptr erreur) {
    DescriptionErreur d = decrireErreur(std::move(erreur));
    return Json{{"code", std::move(d.code)}, {"message", std::move(d.message)}};
}

std::size_t Aiguilleur::filsParDefaut() {
    // One core is left to the engine and the window.
    const unsigned coeurs = std::thread::hardware_concurrency();
    return std::max(1u, coeurs > 1 ? coeurs - 1 : 1u);
}

Aiguilleur::Aiguilleur(Moteur& moteur, std::size_t filsTravail, std::span<const Operation> table)
    : moteur_(moteur), table_(table), travail_(std::max<std::size_t>(1, filsTravail)) {
    moteur_.executer([this](Depot& depot) { vueListe_ = std::make_unique<VueListe>(depot); }).get();
}

Aiguilleur::~Aiguilleur() {
    {
        std::lock_guard garde(verrou_);
        fermeture_ = true;
    }
    travail_.join();
    moteur_.executer([this](Depot&) { vueListe_.reset(); }).get();
}

void Aiguilleur::preparerVues() {
    moteur_.poster([this](Depot&) {
        try {
            vueListe_->preparer();
        } catch (const std::exception&) {
            // The first list reads them itself and reports what fails.
        }
        vocabulaireApresListe_ = true;
    });
}

void Aiguilleur::lireVocabulaireAilleurs(Depot& depot) {
    // Read on the worker lane through a connection of its own; words written
    // meanwhile are kept aside by the store. A search before it lands reads
    // the words itself.
    if (!depot.debuterVocabulaire()) return;
    boost::asio::post(travail_, [this, fichier = depot.fichierBase()] {
        try {
            auto lu = Depot::lireVocabulaire(fichier);
            moteur_.poster([lu](Depot& d) mutable { d.installerVocabulaire(std::move(lu)); });
        } catch (const std::exception&) {
            // The first search reads them itself.
        }
    });
}

void Aiguilleur::finirAilleurs(std::shared_ptr<Tache> tache, Json resultat, Depot& depot) {
    {
        std::lock_guard garde(verrou_);
        if (!fermeture_) {
            posterFin(std::move(tache), std::move(resultat));
            return;
        }
    }
    // The pool is closing and would never run it: finished here, so that
    // the call is still answered.
    try {
        SurMoteur ici = [&depot](const std::function<void(Depot&)>& f) { f(depot); };
        resultat = tache->operation->finir(tache->appel, std::move(resultat), ici);
    } catch (...) {
        tache->fin(false, reponseErreur(std::current_exception()));
        return;
    }
    tache->fin(true, std::move(resultat));
}

void Aiguilleur::posterFin(std::shared_ptr<Tache> tache, Json resultat) {
    // The engine is free again while the archive is streamed; the step
    // comes back to it only to store, and waits for each store.
    boost::asio::post(
        travail_, [this, tache = std::move(tache), resultat = std::move(resultat)]() mutable {
            try {
                SurMoteur surMoteur = [this](const std::function<void(Depot&)>& f) {
                    moteur_.executer([&f](Depot& depot) { f(depot); }).get();
                };
                resultat = tache->operation->finir(tache->appel, std::move(resultat), surMoteur);
            } catch (...) {
                tache->fin(false, reponseErreur(std::current_exception()));
                return;
            }
            tache->fin(true, std::move(resultat));
        });
}

void Aiguilleur::travailler(std::function<void()> tache) {
    boost::asio::post(travail_, std::move(tache));
}

void Aiguilleur::appeler(const std::string& nom, Json arguments, Fin fin,
                         std::shared_ptr<const AccordsChemins> accords) {
    auto tache = std::make_shared<Tache>();
    tache->fin = std::move(fin);
    try {
        for (const Operation& o : table_)
            if (o.nom == nom) tache->operation = &o;
        if (!tache->operation)
            throw Erreur(std::string(codes::kOperation), "opération inconnue : " + nom);
        tache->appel = nouvelAppel(nom, std::move(arguments));
        tache->appel.accords = std::move(accords);
    } catch (...) {
        tache->fin(false, reponseErreur(std::current_exception()));
        return;
    }

    const Operation& o = *tache->operation;
    std::string cle;
    if (o.ordre == Ordre::note) {
        if (const Json* noteId = champ(tache->appel.arguments, "noteId");
            noteId && noteId->is_string())
            cle = noteId->get<std::string>();
    }

    std::lock_guard garde(verrou_);
    tache->prete = o.preparer == nullptr;
    if (!cle.empty()) files_[cle].push_back(tache);
    if (!tache->prete) {
        boost::asio::post(travail_, [this, tache, cle] {
            try {
                tache->operation->preparer(tache->appel);
            } catch (...) {
                tache->echec = std::current_exception();
            }
            std::lock_guard garde(verrou_);
            tache->prete = true;
            if (cle.empty())
                livrer(tache);
            else
                vider(cle);
        });
    } else if (cle.empty()) {
        livrer(tache);
    } else {
        vider(cle);
    }
}

void Aiguilleur::vider(const std::string& cle) {
    auto it = files_.find(cle);
    if (it == files_.end()) return;
    File& file = it->second;
    while (!file.empty() && file.front()->prete) {
        livrer(std::move(file.front()));
        file.pop_front();
    }
    if (file.empty()) files_.erase(it);
}

void Aiguilleur::livrer(std::shared_ptr<Tache> tache) {
    if (tache->echec) {
        tache->fin(false, reponseErreur(tache->echec));
        return;
    }
    // Posted under verrou_, so calls of one note enter the engine's queue in
    // the order they were made.
    moteur_.poster([this, tache = std::move(tache)](Depot& depot) {
        Json resultat;
        try {
            Session session{depot, *vueListe_};
            resultat = tache->operation->executer(session, tache->appel);
        } catch (...) {
            tache->fin(false, reponseErreur(std::current_exception()));
            return;
        }
        if (tache->operation->finir) {
            finirAilleurs(std::move(tache), std::move(resultat), depot);
            return;
        }
        tache->fin(true, std::move(resultat));
        if (vocabulaireApresListe_ && tache->operation->nom == "liste") {
            vocabulaireApresListe_ = false;
            lireVocabulaireAilleurs(depot);
        }
    });
}

}  // namespace fieldleaf
