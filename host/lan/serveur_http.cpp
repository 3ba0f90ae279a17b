/*
 * Binds the IPv4 listening socket, turns accepted connections into sessions and routes late
 * answers back to the session waiting for them. ouvrir() has to succeed before demarrer(), since
 * the accept loop stops at once when it finds no acceptor. Loop, sessions and posted answers share
 * one Etat by shared_ptr, so a handler still queued when the server is destroyed finds that state
 * alive.
 */
#include "host/lan/serveur_http.hpp"

#include <system_error>

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/post.hpp>

#include "host/lan/session_http.hpp"

namespace fieldleaf {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

[[noreturn]] void echouer(const boost::system::error_code& ec) {
    // The caller shows this text as it is: keep the system's own wording.
    throw std::system_error(std::error_code(ec.value(), std::system_category()));
}

void accepter(const std::shared_ptr<ServeurHttp::Etat>& etat) {
    if (etat->ferme || !etat->accepteur) return;
    etat->accepteur->async_accept([etat](boost::system::error_code ec, tcp::socket socket) {
        if (etat->ferme || ec == asio::error::operation_aborted) return;
        if (ec) {
            // Out of descriptors and the like: try again shortly rather than spin.
            auto pause =
                std::make_shared<asio::steady_timer>(etat->ioc, std::chrono::milliseconds(100));
            // The handler holds its own timer: destroying it would cancel the pause. A close
            // during the 100 ms is noticed by accepter() itself.
            pause->async_wait([etat, pause](boost::system::error_code) { accepter(etat); });
            return;
        }
        if (etat->sessions.size() >= etat->options.maxConnexions) {
            // Far above what phones need: refuse at once rather than queue.
            boost::system::error_code ignore;
            socket.close(ignore);
        } else {
            // No owner is kept here: the table holds weak pointers, and a session lives through
            // its pending handlers. One refused by demarrer() starts none and dies with this
            // statement.
            std::make_shared<SessionHttp>(std::move(socket), etat)->demarrer();
        }
        accepter(etat);
    });
}

}  // namespace

ServeurHttp::ServeurHttp(asio::io_context& ioc, OptionsServeur options, Relais relais)
    : ioc_(ioc), etat_(std::make_shared<Etat>(ioc, std::move(options), std::move(relais))) {}

ServeurHttp::~ServeurHttp() {
    fermer();
}

void ServeurHttp::ouvrir() {
    boost::system::error_code ec;
    const auto adresse = asio::ip::make_address_v4(etat_->options.adresse, ec);
    if (ec) echouer(ec);
    // Built locally and moved into the state last, so a step that throws closes this socket and
    // leaves the state untouched.
    tcp::acceptor accepteur(ioc_);
    const tcp::endpoint point(adresse, etat_->options.port);
    accepteur.open(point.protocol(), ec);
    if (ec) echouer(ec);
    accepteur.set_option(asio::socket_base::reuse_address(true), ec);
    if (ec) echouer(ec);
    accepteur.bind(point, ec);
    if (ec) echouer(ec);
    accepteur.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) echouer(ec);
    etat_->accepteur.emplace(std::move(accepteur));
}

void ServeurHttp::demarrer() {
    asio::post(ioc_, [etat = etat_] { accepter(etat); });
}

std::uint16_t ServeurHttp::port() const {
    boost::system::error_code ec;
    if (!etat_->accepteur) return 0;
    const auto point = etat_->accepteur->local_endpoint(ec);
    return ec ? 0 : point.port();
}

void ServeurHttp::repondre(std::uint64_t numero, std::string corps, VerdictCode verdict) {
    asio::post(ioc_, [etat = etat_, numero, verdict, corps = std::move(corps)]() mutable {
        // Looked up on the loop's thread, where the table lives. The entry goes before delivery,
        // so a second answer finds nothing.
        const auto it = etat->enAttente.find(numero);
        if (it == etat->enAttente.end()) return;
        auto session = it->second.lock();
        etat->enAttente.erase(it);
        if (session) session->livrer(std::move(corps), verdict);
    });
}

void ServeurHttp::fermer() {
    // Set before closing: an accept that already succeeded may still be queued, and only this flag
    // stops it.
    etat_->ferme = true;
    if (etat_->accepteur) {
        boost::system::error_code ignore;
        etat_->accepteur->close(ignore);
    }
    // Copy first: closing a session may remove it from the table.
    std::vector<std::shared_ptr<SessionHttp>> ouvertes;
    for (auto& [cle, faible] : etat_->sessions) {
        if (auto s = faible.lock()) ouvertes.push_back(std::move(s));
    }
    for (auto& s : ouvertes) s->fermer();
}

}  // namespace fieldleaf
