// The LAN listener's HTTP session on any bytes a peer may send, over a local
// socket pair instead of TCP (no port, no kernel TCP stack), so that a run is
// one request stream and nothing else. The first byte sets how the sync
// handler's stand-in answers (at once, twice, never, by throwing) and whether
// the rest is split over two connections at once, which then share the body
// budget.
//
// Checked: every byte sent back reads as HTTP responses with status 200, 404
// or 413 and the CORS headers; the sessions end once the peer stops sending;
// and then no session, pending answer or budget share is left behind.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http.hpp>

#include "host/lan/session_http.hpp"

namespace {

using namespace fieldleaf;
using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

void exiger(bool condition, const char* quoi, std::string_view detail = {}) {
    if (condition) return;
    std::fprintf(stderr, "property broken: %s\n%.*s\n", quoi, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

enum class Relais { AuSitot, DeuxFois, Jamais, Exception };

asio::io_context* ioc = nullptr;
std::shared_ptr<ServeurHttp::Etat> etat;
Relais relais = Relais::AuSitot;

// What ServeurHttp::repondre does, without the server around it.
void repondre(std::uint64_t numero, std::string corps) {
    asio::post(*ioc, [numero, corps = std::move(corps)]() mutable {
        const auto it = etat->enAttente.find(numero);
        if (it == etat->enAttente.end()) return;
        auto session = it->second.lock();
        etat->enAttente.erase(it);
        if (session) session->livrer(std::move(corps));
    });
}

void initialiser() {
    ioc = new asio::io_context();
    OptionsServeur options;
    // Small limits keep each run fast; the paths are those of the real ones.
    options.corpsMax = 64 * 1024;
    options.budgetCorps = 64 * 1024;
    options.attenteBudget = 100us;
    options.attenteReponse = 100us;
    options.delaiEnTete = 2s;
    options.delaiInactivite = 2s;
    etat = std::make_shared<ServeurHttp::Etat>(*ioc, options, [](std::uint64_t n, std::string c) {
        switch (relais) {
            case Relais::AuSitot:
                repondre(n, std::move(c));
                break;
            case Relais::DeuxFois:
                repondre(n, "{\"ok\":true}");
                repondre(n, std::move(c));
                break;
            case Relais::Jamais:
                break;
            case Relais::Exception:
                throw std::runtime_error("relais");
        }
    });
}

struct Client {
    int fd = -1;
    std::string_view aEnvoyer;
    std::string recu;
    bool fin = false;
    bool envoiFerme = false;

    void envoyer() {
        while (!aEnvoyer.empty()) {
            const ssize_t n = ::send(fd, aEnvoyer.data(), aEnvoyer.size(), MSG_NOSIGNAL);
            if (n < 0) {
                // Full buffer: later. Refused: the server closed its side.
                if (errno != EAGAIN) aEnvoyer = {};
                return;
            }
            aEnvoyer.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void lire() {
        char tampon[16 * 1024];
        while (!fin) {
            const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
            if (n > 0) {
                recu.append(tampon, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                fin = true;
            } else {
                return;
            }
        }
    }
};

void ouvrir(Client& client, std::string_view octets) {
    int paire[2];
    exiger(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, paire) == 0,
           "socketpair");
    tcp::socket socket(*ioc);
    socket.assign(tcp::v4(), paire[0]);
    std::make_shared<SessionHttp>(std::move(socket), etat)->demarrer();
    client.fd = paire[1];
    client.aEnvoyer = octets;
}

// The answers as a client reads them: complete HTTP responses, nothing else.
void verifierReponses(const std::string& recu) {
    boost::beast::error_code ec;
    std::size_t position = 0;
    while (position < recu.size()) {
        http::response_parser<http::string_body> lecteur;
        lecteur.eager(true);
        lecteur.body_limit(std::uint64_t{1} << 30);
        const std::size_t lus =
            lecteur.put(asio::buffer(recu.data() + position, recu.size() - position), ec);
        exiger(!ec && lecteur.is_done(), "bytes sent back are not a complete response",
               recu.substr(position, 512));
        const auto& r = lecteur.get();
        const unsigned statut = r.result_int();
        exiger(statut == 200 || statut == 404 || statut == 413, "unexpected status", recu);
        exiger(r[http::field::content_type] == "application/json", "Content-Type", recu);
        exiger(r[http::field::access_control_allow_origin] == "*", "Allow-Origin", recu);
        exiger(r[http::field::access_control_allow_headers] == "Content-Type", "Allow-Headers",
               recu);
        exiger(r[http::field::access_control_allow_methods] == "POST, OPTIONS", "Allow-Methods",
               recu);
        if (statut != 200) exiger(r.body() == kReponseInconnu, "refusal body", recu);
        position += lus;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille < 2) return 0;
    if (!ioc) initialiser();
    relais = static_cast<Relais>(donnees[0] & 3);
    const bool deux = (donnees[0] & 4) != 0;
    const std::string_view flux(reinterpret_cast<const char*>(donnees) + 2, taille - 2);
    const std::size_t coupure = deux ? flux.size() * donnees[1] / 255 : flux.size();

    std::vector<Client> clients(deux ? 2 : 1);
    ouvrir(clients[0], flux.substr(0, coupure));
    if (deux) ouvrir(clients[1], flux.substr(coupure));

    const auto limite = std::chrono::steady_clock::now() + 20s;
    ioc->restart();
    while (true) {
        bool finis = true;
        for (Client& c : clients) {
            if (c.fd < 0) continue;
            if (!c.envoiFerme) {
                c.envoyer();
                // Once: every turn of this loop is a system call otherwise.
                if (c.aEnvoyer.empty()) {
                    ::shutdown(c.fd, SHUT_WR);
                    c.envoiFerme = true;
                }
            }
            c.lire();
            finis = finis && c.fin;
        }
        if (finis) break;
        exiger(std::chrono::steady_clock::now() < limite, "a session never ends");
        // Until the next handler, which the bytes just sent usually wake at once.
        if (ioc->poll() == 0) ioc->run_one_for(1ms);
        ioc->restart();
    }
    // Let what the closings queued run out.
    while (ioc->poll() > 0) ioc->restart();
    ioc->restart();
    for (Client& c : clients) {
        ::close(c.fd);
        verifierReponses(c.recu);
    }
    exiger(etat->sessions.empty(), "a session outlived its connection");
    exiger(etat->enAttente.empty(), "an answer is still awaited");
    exiger(etat->budget.pris() == 0 && etat->budget.enAttente() == 0, "body budget not given back");
    return 0;
}
