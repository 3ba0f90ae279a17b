#pragma once

// A blocking HTTP client over loopback for the listener's tests and the
// test phone.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace fieldleaf::test {

struct ReponseHttp {
    unsigned statut = 0;
    std::vector<std::pair<std::string, std::string>> entetes;  // in arrival order
    std::string corps;
    bool fermee = false;  // the server closed the connection after the answer

    std::string entete(const std::string& nom) const;
};

// One connection to 127.0.0.1:port, reused for several requests; from
// another loopback address (127.0.0.2…) when `source` names one, so that a
// test can play strangers beside a phone on 127.0.0.1.
class ConnexionHttp {
  public:
    explicit ConnexionHttp(std::uint16_t port, const std::string& source = {});
    ReponseHttp envoyer(const std::string& methode, const std::string& cible,
                        std::string corps = {},
                        const std::map<std::string, std::string>& entetes = {});
    // Raw bytes, for requests a well-behaved client would not send.
    void ecrireBrut(const std::string& octets);
    ReponseHttp lireReponse();
    // True when the server closed the connection (reads end with EOF/reset).
    bool fermeeParServeur();
    boost::asio::ip::tcp::socket& socket() { return socket_; }

  private:
    boost::asio::io_context ioc_;
    boost::asio::ip::tcp::socket socket_;
    std::string tampon_;
};

// One request on a fresh connection.
ReponseHttp requete(std::uint16_t port, const std::string& methode, const std::string& cible,
                    std::string corps = {});

// POST /synchro with a JSON body, as phones do.
ReponseHttp posterSynchro(std::uint16_t port, std::string corps, const std::string& source = {});

}  // namespace fieldleaf::test
