#include "client_http.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace fieldleaf::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

std::string ReponseHttp::entete(const std::string& nom) const {
    // Case is ignored and the first match wins; an absent header reads as an empty string.
    for (const auto& [n, v] : entetes) {
        if (beast::iequals(n, nom)) return v;
    }
    return {};
}

ConnexionHttp::ConnexionHttp(std::uint16_t port, const std::string& source) : socket_(ioc_) {
    if (!source.empty()) {
        // bind needs an open socket; port 0 lets the kernel pick the local port.
        socket_.open(tcp::v4());
        socket_.bind(tcp::endpoint(asio::ip::make_address_v4(source), 0));
    }
    socket_.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
}

ReponseHttp ConnexionHttp::envoyer(const std::string& methode, const std::string& cible,
                                   std::string corps,
                                   const std::map<std::string, std::string>& entetes) {
    http::request<http::string_body> req;
    req.method_string(methode);
    req.target(cible);
    req.version(11);
    req.set(http::field::host, "127.0.0.1");
    // set replaces, so a caller's Host overrides the default above.
    for (const auto& [n, v] : entetes) req.set(n, v);
    req.body() = std::move(corps);
    if (methode != "GET" || !req.body().empty()) req.prepare_payload();
    http::write(socket_, req);
    return lireReponse();
}

void ConnexionHttp::ecrireBrut(const std::string& octets) {
    asio::write(socket_, asio::buffer(octets));
}

ReponseHttp ConnexionHttp::lireReponse() {
    beast::flat_buffer tampon;
    http::response_parser<http::string_body> parser;
    // Beast's default limit for a response body is 8 MiB; larger answers would fail without this.
    parser.body_limit(200u * 1024 * 1024);
    http::read(socket_, tampon, parser);
    ReponseHttp r;
    const auto& m = parser.get();
    r.statut = m.result_int();
    for (const auto& f : m)
        r.entetes.emplace_back(std::string(f.name_string()), std::string(f.value()));
    r.corps = m.body();
    // Deduced from the version and Connection header, not observed on the socket.
    r.fermee = !m.keep_alive();
    return r;
}

bool ConnexionHttp::fermeeParServeur() {
    char c;
    boost::system::error_code ec;
    // Blocks until a byte, a close or an error comes; an arriving byte is consumed and gives
    // false.
    socket_.read_some(asio::buffer(&c, 1), ec);
    return ec == asio::error::eof || ec == asio::error::connection_reset;
}

ReponseHttp requete(std::uint16_t port, const std::string& methode, const std::string& cible,
                    std::string corps) {
    ConnexionHttp c(port);
    return c.envoyer(methode, cible, std::move(corps));
}

ReponseHttp posterSynchro(std::uint16_t port, std::string corps, const std::string& source) {
    ConnexionHttp c(port, source);
    return c.envoyer("POST", "/synchro", std::move(corps), {{"Content-Type", "application/json"}});
}

}  // namespace fieldleaf::test
