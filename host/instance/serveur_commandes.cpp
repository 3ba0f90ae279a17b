#include "host/instance/serveur_commandes.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include "host/instance/pair_local.hpp"

namespace fieldleaf {

namespace {

using Local = boost::asio::local::stream_protocol;

constexpr std::size_t kLigneMax = 64 * 1024;

// One accepted connection; closed when the last answer's holder lets go.
struct Connexion {
    int fd;
    explicit Connexion(int d) : fd(d) {}
    ~Connexion() { ::close(fd); }
    Connexion(const Connexion&) = delete;
    Connexion& operator=(const Connexion&) = delete;

    void ecrire(const std::string& texte) const {
        for (std::size_t envoye = 0; envoye < texte.size();) {
            const ssize_t n =
                ::send(fd, texte.data() + envoye, texte.size() - envoye, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // the launch went away
            envoye += std::size_t(n);
        }
    }
};

// The request line; empty when the launch said nothing in time or too much.
std::string lireLigne(int fd) {
    std::string ligne;
    char morceau[4096];
    while (ligne.find('\n') == std::string::npos) {
        const ssize_t lu = ::recv(fd, morceau, sizeof morceau, 0);
        if (lu < 0 && errno == EINTR) continue;
        if (lu <= 0 || ligne.size() + std::size_t(lu) > kLigneMax) return "";
        ligne.append(morceau, std::size_t(lu));
    }
    return ligne;
}

}  // namespace

struct ServeurCommandes::Etat {
    std::filesystem::path chemin;
    Executant executant;
    boost::asio::io_context contexte;
    Local::acceptor accepteur{contexte};
    std::thread fil;
    std::atomic<bool> arret{false};

    Etat(std::filesystem::path c, Executant e) : chemin(std::move(c)), executant(std::move(e)) {}

    // Bound in a private folder beside the final path, made 0600 there, then
    // moved into place: no moment where another user could connect.
    void ouvrir() {
        std::string modele = (chemin.parent_path() / ".fieldleaf-XXXXXX").string();
        if (!::mkdtemp(modele.data()))
            throw std::system_error(errno, std::generic_category(), chemin.parent_path().string());
        const std::filesystem::path prive(modele);
        const std::filesystem::path provisoire = prive / "s";
        std::error_code ignore;
        try {
            accepteur.open();
            accepteur.bind(Local::endpoint(provisoire.string()));
            if (::chmod(provisoire.c_str(), 0600) != 0 ||
                ::rename(provisoire.c_str(), chemin.c_str()) != 0)
                throw std::system_error(errno, std::generic_category(), chemin.string());
            accepteur.listen();
        } catch (...) {
            std::filesystem::remove(provisoire, ignore);
            std::filesystem::remove(prive, ignore);
            throw;
        }
        std::filesystem::remove(prive, ignore);
    }

    void servir(std::shared_ptr<Connexion> connexion) {
        // Only processes of this user may run commands on its notes: another
        // one is closed on before a byte is read.
        if (!pairEstNous(connexion->fd)) return;
        // A launch that connects and says nothing must not hold the others.
        timeval delai{10, 0};
        setsockopt(connexion->fd, SOL_SOCKET, SO_RCVTIMEO, &delai, sizeof delai);
        const std::string ligne = lireLigne(connexion->fd);
        if (ligne.empty()) return;
        auto repondre = [connexion](const ReponseLigne& reponse) {
            connexion->ecrire(reponseEnLigne(reponse));
        };
        auto requete = lireRequeteLigne(ligne);
        if (!requete)
            return repondre({false, i18n::Localisation(i18n::langueInterface("auto"))
                                        .traduire("commande.demandeIllisible")});
        executant(*requete, std::move(repondre));
    }
};

ServeurCommandes::ServeurCommandes(std::filesystem::path chemin, Executant executant)
    : etat_(std::make_unique<Etat>(std::move(chemin), std::move(executant))) {
    std::error_code ignore;
    std::filesystem::remove(etat_->chemin, ignore);  // a link is removed, never followed
    etat_->ouvrir();
    etat_->fil = std::thread([etat = etat_.get()] {
        for (;;) {
            boost::system::error_code erreur;
            Local::socket socket(etat->contexte);
            etat->accepteur.accept(socket, erreur);
            if (etat->arret) return;
            if (erreur) continue;
            auto connexion = std::make_shared<Connexion>(socket.release(erreur));
            try {
                etat->servir(std::move(connexion));
            } catch (const std::exception& e) {
                std::cerr << "commande : " << e.what() << std::endl;
            }
        }
    });
}

ServeurCommandes::~ServeurCommandes() {
    boost::system::error_code ignore;
    etat_->arret = true;
    // shutdown wakes the blocking accept; close alone may not.
    ::shutdown(etat_->accepteur.native_handle(), SHUT_RDWR);
    etat_->accepteur.close(ignore);
    if (etat_->fil.joinable()) etat_->fil.join();
    std::error_code ignore2;
    std::filesystem::remove(etat_->chemin, ignore2);
}

}  // namespace fieldleaf
