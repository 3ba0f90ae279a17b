/*
 * Runs a Unix-socket listener that executes command lines sent by other processes on the hub's
 * engine. The constructor binds the socket and starts one thread, which accepts connections and
 * serves them one after another. Each request is read up to its newline, parsed, run on the engine
 * thread against the repository, and answered on the same connection. The destructor raises a stop
 * flag, wakes the accept, and joins the thread before the shared state goes away.
 */
#include "host/lan/commandes_locales.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/write.hpp>

#include "core/pont/ligne_commande.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/moteur.hpp"

namespace fieldleaf {

namespace {

using Local = boost::asio::local::stream_protocol;

constexpr std::size_t kLigneMax = 64 * 1024;

// Only processes of this user may run commands on its notes.
bool memeUtilisateur(Local::socket& socket) {
    ucred pair{};
    socklen_t taille = sizeof pair;
    // Credentials that cannot be read count as another user's.
    if (getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0)
        return false;
    return pair.uid == getuid();
}

}  // namespace

// The thread holds a raw pointer to this, so it must be joined before this is destroyed.
// `contexte` stays declared before `accepteur`, which is built on it and must be destroyed first.
struct CommandesLocales::Etat {
    Moteur& moteur;
    std::filesystem::path chemin;
    boost::asio::io_context contexte;
    Local::acceptor accepteur{contexte};
    std::thread fil;
    std::atomic<bool> arret{false};

    Etat(Moteur& m, std::filesystem::path c) : moteur(m), chemin(std::move(c)) {}

    void servir(Local::socket socket) {
        boost::system::error_code erreur;
        if (!memeUtilisateur(socket)) return;
        // Plain recv: its timeout (SO_RCVTIMEO) holds, where asio would poll on.
        std::string ligne;
        char morceau[4096];
        while (ligne.find('\n') == std::string::npos) {
            const ssize_t lu = ::recv(socket.native_handle(), morceau, sizeof morceau, 0);
            // Zero means the peer closed, negative an error or the receive timeout; either way a
            // partial line is dropped unanswered. Sixteen full 4096-byte chunks reach exactly
            // 65536 and pass; one more byte ends the connection.
            if (lu <= 0 || ligne.size() + std::size_t(lu) > kLigneMax) return;
            ligne.append(morceau, std::size_t(lu));
        }
        ReponseLigne reponse{false, "demande illisible"};
        if (auto requete = lireRequeteLigne(ligne)) {
            // Waiting on get() keeps `requete` alive while the engine uses it by reference.
            reponse = moteur
                          .executer([&](Depot& depot) {
                              return executerCommandeLigne(
                                  requete->commande, requete->dossierTravail,
                                  [&depot](const std::string& operation, Json arguments) {
                                      return appeler(depot, operation, std::move(arguments));
                                  });
                          })
                          .get();
        }
        boost::asio::write(socket, boost::asio::buffer(reponseEnLigne(reponse)), erreur);
    }
};

CommandesLocales::CommandesLocales(Moteur& moteur, std::filesystem::path chemin)
    : etat_(std::make_unique<Etat>(moteur, std::move(chemin))) {
    std::error_code ignore;
    // bind() fails on a path that already exists.
    std::filesystem::remove(etat_->chemin, ignore);
    etat_->accepteur.open();
    etat_->accepteur.bind(Local::endpoint(etat_->chemin.string()));
    // Others cannot connect; a process of another user that raced the chmod
    // is turned away by its credentials anyway.
    ::chmod(etat_->chemin.c_str(), 0600);
    etat_->accepteur.listen();
    etat_->fil = std::thread([etat = etat_.get()] {
        for (;;) {
            boost::system::error_code erreur;
            Local::socket socket(etat->contexte);
            etat->accepteur.accept(socket, erreur);
            // Tested before `erreur`: the accept woken by the destructor may report an error, and
            // `continue` would go back to accepting.
            if (etat->arret) return;
            if (erreur) continue;
            // A launch that connects and says nothing must not hold the hub's stop.
            timeval delai{10, 0};
            setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
            try {
                etat->servir(std::move(socket));
            } catch (const std::exception& e) {
                std::cerr << "commande : " << e.what() << std::endl;
            }
        }
    });
}

CommandesLocales::~CommandesLocales() {
    boost::system::error_code ignore;
    // Set before the shutdown, so that the woken thread sees it.
    etat_->arret = true;
    // shutdown wakes the blocking accept; close alone may not.
    ::shutdown(etat_->accepteur.native_handle(), SHUT_RDWR);
    etat_->accepteur.close(ignore);
    if (etat_->fil.joinable()) etat_->fil.join();
    std::error_code ignore2;
    std::filesystem::remove(etat_->chemin, ignore2);
}

}  // namespace fieldleaf
