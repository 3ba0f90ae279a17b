/*
 * Runs the engine's tasks on one thread that loops on the io_context. Posted tasks reach the
 * repository there, and destruction releases the work guard, lets the queue drain, then joins.
 */
#include "core/repository/moteur.hpp"

#include <iostream>

namespace fieldleaf {

Moteur::Moteur(std::filesystem::path dossierDonnees, const HorlogeMurale& horloge)
    : stockage_(std::move(dossierDonnees)),
      depot_(stockage_, horloge),
      garde_(boost::asio::make_work_guard(contexte_)) {
    // Started in the body, once the members it uses are built; the work guard keeps run() from
    // returning on an empty queue.
    fil_ = std::thread([this] {
        // A handler that throws leaves run(); carry on with the next one.
        for (;;) {
            try {
                contexte_.run();
                return;
            } catch (const std::exception& e) {
                std::cerr << "fieldleaf: tâche du moteur en échec : " << e.what() << '\n';
            } catch (...) {
                std::cerr << "fieldleaf: tâche du moteur en échec\n";
            }
        }
    });
}

Moteur::~Moteur() {
    garde_.reset();
    if (fil_.joinable()) fil_.join();
}

void Moteur::poster(std::function<void(Depot&)> tache) {
    boost::asio::post(contexte_, [this, tache = std::move(tache)] { tache(depot_); });
}

}  // namespace fieldleaf
