#pragma once

// One TCP connection of the LAN listener (internal to serveur_http.cpp).
//
// Its peer's address is counted in the registry while it lives (the cap per
// address closes it at once when reached); the header must be complete within
// a few seconds; a sync body first waits for its share of the budget, then
// must keep a minimal rate over short windows or the connection is cut; an
// address in back-off is answered a wrong code before its body is read.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "host/lan/budget_corps.hpp"
#include "host/lan/serveur_http.hpp"

namespace fieldleaf {

class SessionHttp;

struct ServeurHttp::Etat {
    boost::asio::io_context& ioc;
    OptionsServeur options;
    Relais relais;
    std::optional<boost::asio::ip::tcp::acceptor> accepteur;
    std::atomic<std::uint64_t> prochainNumero{0};
    // Touched only on the io_context's thread.
    std::unordered_map<std::uint64_t, std::weak_ptr<SessionHttp>> enAttente;
    std::unordered_map<SessionHttp*, std::weak_ptr<SessionHttp>> sessions;
    BudgetCorps budget;
    RegistreAdresses registre;
    bool ferme = false;

    Etat(boost::asio::io_context& i, OptionsServeur o, Relais r)
        : ioc(i),
          options(std::move(o)),
          relais(std::move(r)),
          budget(options.budgetCorps),
          registre(options.admission) {}
};

class SessionHttp : public std::enable_shared_from_this<SessionHttp> {
  public:
    SessionHttp(boost::asio::ip::tcp::socket socket, std::shared_ptr<ServeurHttp::Etat> etat);
    ~SessionHttp();

    void demarrer();
    // The answer of the handler, on the io_context's thread.
    void livrer(std::string corps, VerdictCode verdict = VerdictCode::Inconnu);
    void fermer();

  private:
    using Requete = boost::beast::http::request_parser<boost::beast::http::string_body>;
    using Reponse = boost::beast::http::response<boost::beast::http::string_body>;
    enum class Sorte { Options, Synchro, Autre };

    void attendreRequete();
    void lireEnTete();
    void surEnTete(boost::beast::error_code ec);
    void demanderBudget(std::size_t octets);
    void surBudget(std::size_t octets);
    void rendreBudget();
    void commencerCorps();
    void lireCorps();
    void surMorceau(std::size_t octets);
    void surCorps(boost::beast::error_code ec);
    void relayer(std::string corps);
    void surDelaiReponse(boost::beast::error_code ec);
    void ecrire(unsigned statut, std::string corps, bool fermer);
    void surEcrit(boost::beast::error_code ec, bool fermer);
    void vidangerPuisFermer();

    boost::beast::tcp_stream flux_;
    std::shared_ptr<ServeurHttp::Etat> etat_;
    boost::beast::flat_buffer tampon_;
    std::optional<Requete> requete_;
    std::optional<Reponse> reponse_;
    boost::asio::steady_timer attente_;
    Sorte sorte_ = Sorte::Autre;
    unsigned version_ = 11;
    bool garderOuvert_ = false;
    std::optional<std::uint64_t> numero_;  // set while the handler's answer is awaited
    std::vector<char> vidange_;
    std::size_t reserve_ = 0;   // bytes of the budget this request holds
    std::uint64_t ticket_ = 0;  // set while waiting for them
    std::size_t attendus_ = 0;  // the body's declared length (or the limit)
    // The body's bytes so far, those at the start of the current window, and
    // when that window ends.
    std::size_t recus_ = 0, debutFenetre_ = 0;
    std::chrono::steady_clock::time_point finFenetre_;
    RegistreAdresses::Adresse adresse_ = 0;
    bool compte_ = false;  // counted in the registry
};

}  // namespace fieldleaf
