#include "host/lan/session_http.hpp"

#include "host/lan/utf8.hpp"

namespace fieldleaf {

namespace {
constexpr std::size_t kMargeLecteurJson = 64;  // simdjson's SIMDJSON_PADDING
}

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kEnTeteMax = 16 * 1024;
// Bodies of requests that are refused anyway are read only when small;
// otherwise the answer goes out and the connection closes.
constexpr std::uint64_t kCorpsIgnoreMax = 64 * 1024;
// A large answer to a slow phone: allow at least 64 KiB/s on top of the
// inactivity delay before giving up.
constexpr std::uint64_t kDebitMinimal = 64 * 1024;
constexpr auto kVidange = std::chrono::seconds(10);
// An idle kept-alive connection reads its next request's first byte alone,
// so that it holds no read buffer meanwhile.
constexpr std::size_t kPremierOctet = 1;

bool finSilencieuse(const beast::error_code& ec) {
    return ec == http::error::end_of_stream || ec == asio::error::eof ||
           ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
           ec == asio::error::broken_pipe || ec == beast::error::timeout ||
           ec == asio::error::bad_descriptor;
}

}  // namespace

SessionHttp::SessionHttp(tcp::socket socket, std::shared_ptr<ServeurHttp::Etat> etat)
    : flux_(std::move(socket)), etat_(std::move(etat)), attente_(etat_->ioc) {}

SessionHttp::~SessionHttp() {
    etat_->sessions.erase(this);
    if (compte_) etat_->registre.sortir(adresse_);
    if (numero_) etat_->enAttente.erase(*numero_);
    if (ticket_) etat_->budget.abandonner(ticket_);
    rendreBudget();
}

void SessionHttp::demarrer() {
    beast::error_code ec;
    const auto pair = flux_.socket().remote_endpoint(ec);
    if (!ec && pair.address().is_v4()) adresse_ = pair.address().to_v4().to_uint();
    if (!etat_->registre.entrer(adresse_)) {
        // The address holds its cap: far above what one phone needs.
        fermer();
        return;
    }
    compte_ = true;
    etat_->sessions.emplace(this, weak_from_this());
    flux_.socket().set_option(tcp::no_delay(true), ec);
    lireEnTete();
}

void SessionHttp::fermer() {
    numero_.reset();
    attente_.cancel();
    beast::error_code ignore;
    flux_.socket().shutdown(tcp::socket::shutdown_both, ignore);
    flux_.socket().close(ignore);
}

void SessionHttp::attendreRequete() {
    if (tampon_.size() > 0) {
        lireEnTete();  // the next request is here already
        return;
    }
    // Idle between requests: hold no read buffer, and start the header's
    // deadline only once its first byte comes.
    tampon_.shrink_to_fit();
    flux_.expires_after(etat_->options.delaiRepos);
    flux_.async_read_some(tampon_.prepare(kPremierOctet),
                          [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->tampon_.commit(n);
                              if (ec) return;  // idle too long, or the phone went away
                              self->lireEnTete();
                          });
}

void SessionHttp::lireEnTete() {
    attendus_ = 0;
    requete_.emplace();
    requete_->header_limit(kEnTeteMax);
    requete_->body_limit(etat_->options.corpsMax);
    flux_.expires_after(etat_->options.delaiEnTete);
    http::async_read_header(
        flux_, tampon_, *requete_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->surEnTete(ec); });
}

void SessionHttp::surEnTete(beast::error_code ec) {
    // A declared length above the limit stops the parser before the header is
    // marked done, but the request line and fields are already there.
    if (ec && ec != http::error::body_limit) {
        // Idle keep-alive, a phone that went away, or bytes that are not HTTP.
        if (!finSilencieuse(ec)) ecrire(404, std::string(kReponseInconnu), true);
        return;
    }
    const auto& entete = requete_->get();
    version_ = entete.version();
    garderOuvert_ = entete.keep_alive();
    if (entete.method() == http::verb::options) {
        sorte_ = Sorte::Options;
    } else if (entete.method() == http::verb::post && entete.target() == "/synchro") {
        sorte_ = Sorte::Synchro;
    } else {
        sorte_ = Sorte::Autre;
    }
    if (ec) {
        // Declared length above the limit: answer without reading the body.
        surCorps(ec);
        return;
    }
    const auto longueur = requete_->content_length();
    if (sorte_ == Sorte::Synchro) {
        if (etat_->registre.ralentie(adresse_)) {
            // Wrong codes lately: the code is not even compared, and the
            // answer waits for the back-off's end, holding nothing but the
            // connection (at most 16 per address).
            requete_.reset();
            attente_.expires_at(etat_->registre.finRalenti(adresse_));
            attente_.async_wait([self = shared_from_this()](beast::error_code e) {
                if (e == asio::error::operation_aborted) return;
                self->ecrire(200, std::string(kReponseCode), true);
            });
            return;
        }
        const std::size_t octets = longueur              ? static_cast<std::size_t>(*longueur)
                                   : requete_->chunked() ? etat_->options.corpsMax
                                                         : 0;
        if (octets > 0) {
            demanderBudget(octets);
            return;
        }
    } else if (requete_->chunked() || (longueur && *longueur > kCorpsIgnoreMax)) {
        surCorps(http::error::body_limit);
        return;
    }
    attendus_ = longueur ? static_cast<std::size_t>(*longueur) : 0;
    commencerCorps();
}

void SessionHttp::demanderBudget(std::size_t octets) {
    attendus_ = octets;
    std::weak_ptr<SessionHttp> faible = weak_from_this();
    std::weak_ptr<ServeurHttp::Etat> etat = etat_;
    const BudgetCorps::Demandeur qui{adresse_, etat_->registre.prouvee(adresse_)};
    const auto compte = etat_->budget.compte(octets);
    const auto adresse = adresse_;
    const auto ticket = etat_->budget.demander(octets, qui, [faible, etat, compte, adresse] {
        if (auto session = faible.lock()) {
            session->surBudget(compte);
        } else if (auto e = etat.lock()) {
            e->budget.rendre(compte, adresse);  // granted to a session that just went
        }
    });
    if (ticket == 0) {
        reserve_ = compte;
        commencerCorps();
        return;
    }
    // Wait unread: the phone's upload is held back by TCP meanwhile.
    ticket_ = ticket;
    attente_.expires_after(etat_->options.attenteBudget);
    attente_.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (ec == asio::error::operation_aborted || self->ticket_ == 0) return;
        self->etat_->budget.abandonner(self->ticket_);
        self->ticket_ = 0;
        // Refused unread, like a body over the limit.
        self->surCorps(http::error::body_limit);
    });
}

void SessionHttp::surBudget(std::size_t compte) {
    // Called while another request gives its share back: go on from the loop.
    ticket_ = 0;
    attente_.cancel();
    reserve_ = compte;
    asio::post(etat_->ioc, [self = shared_from_this()] { self->commencerCorps(); });
}

void SessionHttp::rendreBudget() {
    if (reserve_ == 0) return;
    const auto octets = reserve_;
    reserve_ = 0;
    etat_->budget.rendre(octets, adresse_);
}

void SessionHttp::commencerCorps() {
    // Room past the end for the JSON reader, which reads a large body in
    // place rather than copying it.
    if (const auto longueur = requete_->content_length(); longueur && *longueur > 0)
        requete_->get().body().reserve(*longueur + kMargeLecteurJson);
    recus_ = debutFenetre_ = 0;
    finFenetre_ = std::chrono::steady_clock::now() + etat_->options.fenetreCorps;
    lireCorps();
}

void SessionHttp::surMorceau(std::size_t octets) {
    // Every window must bring its bytes, or the rest the body declared: a peer
    // trickling bytes would otherwise hold its share for as long as it likes.
    recus_ += octets;
    const auto reste = attendus_ > debutFenetre_ ? attendus_ - debutFenetre_ : 0;
    const auto requis = std::min(etat_->options.octetsParFenetre, reste);
    if (recus_ - debutFenetre_ >= requis) {
        debutFenetre_ = recus_;
        finFenetre_ = std::chrono::steady_clock::now() + etat_->options.fenetreCorps;
    }
    lireCorps();
}

void SessionHttp::lireCorps() {
    if (requete_->is_done()) {
        surCorps({});
        return;
    }
    // The current window's end: a large upload on a slow link is fine as long
    // as each window brings its share.
    flux_.expires_at(finFenetre_);
    http::async_read_some(flux_, tampon_, *requete_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) {
                                  self->surCorps(ec);
                              } else {
                                  self->surMorceau(n);
                              }
                          });
}

void SessionHttp::surCorps(beast::error_code ec) {
    if (ec) {
        // Too long or cut short: the rest of the stream cannot be trusted, so
        // answer and close. A stalled client was already closed by its deadline.
        if (ec == asio::error::operation_aborted || ec == beast::error::timeout) return;
        switch (sorte_) {
            case Sorte::Options:
                ecrire(200, {}, true);
                break;
            case Sorte::Synchro:
                ecrire(413, std::string(kReponseInconnu), true);
                break;
            case Sorte::Autre:
                ecrire(404, std::string(kReponseInconnu), true);
                break;
        }
        return;
    }
    switch (sorte_) {
        case Sorte::Options:
            requete_.reset();
            ecrire(200, {}, !garderOuvert_);
            return;
        case Sorte::Autre:
            requete_.reset();
            ecrire(404, std::string(kReponseInconnu), !garderOuvert_);
            return;
        case Sorte::Synchro:
            break;
    }
    std::string corps = std::move(requete_->get().body());
    requete_.reset();
    tampon_.shrink_to_fit();
    if (!estUtf8Valide(corps)) {
        ecrire(413, std::string(kReponseInconnu), !garderOuvert_);
        return;
    }
    relayer(std::move(corps));
}

void SessionHttp::relayer(std::string corps) {
    const std::uint64_t numero = etat_->prochainNumero.fetch_add(1);
    numero_ = numero;
    etat_->enAttente[numero] = weak_from_this();
    flux_.expires_never();
    attente_.expires_after(etat_->options.attenteReponse);
    attente_.async_wait(
        [self = shared_from_this()](beast::error_code ec) { self->surDelaiReponse(ec); });
    try {
        etat_->relais(numero, std::move(corps));
    } catch (...) {
        livrer(std::string(kReponseInconnu));
    }
}

void SessionHttp::surDelaiReponse(beast::error_code ec) {
    if (ec == asio::error::operation_aborted || !numero_) return;
    livrer(std::string(kReponseInconnu));
}

void SessionHttp::livrer(std::string corps, VerdictCode verdict) {
    if (!numero_) return;
    if (verdict == VerdictCode::Faux) etat_->registre.codeFaux(adresse_);
    if (verdict == VerdictCode::Juste) etat_->registre.codeJuste(adresse_);
    etat_->enAttente.erase(*numero_);
    numero_.reset();
    attente_.cancel();
    ecrire(200, std::move(corps), !garderOuvert_);
}

void SessionHttp::ecrire(unsigned statut, std::string corps, bool fermer) {
    // The request's body and all that was made of it are gone by now.
    rendreBudget();
    reponse_.emplace(static_cast<http::status>(statut), version_ ? version_ : 11);
    auto& r = *reponse_;
    r.set(http::field::content_type, "application/json");
    r.set(http::field::access_control_allow_origin, "*");
    r.set(http::field::access_control_allow_headers, "Content-Type");
    r.set(http::field::access_control_allow_methods, "POST, OPTIONS");
    r.body() = std::move(corps);
    r.keep_alive(!fermer);
    r.prepare_payload();
    const auto taille = r.body().size();
    flux_.expires_after(etat_->options.delaiInactivite +
                        std::chrono::seconds(taille / kDebitMinimal));
    http::async_write(flux_, r,
                      [self = shared_from_this(), fermer](beast::error_code ec, std::size_t) {
                          self->surEcrit(ec, fermer);
                      });
}

void SessionHttp::surEcrit(beast::error_code ec, bool fermer) {
    reponse_.reset();
    if (ec) return;  // the phone went away: nothing more to do
    if (fermer) {
        vidangerPuisFermer();
    } else {
        attendreRequete();
    }
}

void SessionHttp::vidangerPuisFermer() {
    // Closing with unread bytes pending makes the kernel send a reset, which
    // can destroy the answer before the phone reads it: stop sending, then
    // drain what is still coming for a while.
    beast::error_code ignore;
    flux_.socket().shutdown(tcp::socket::shutdown_send, ignore);
    if (vidange_.empty()) {
        vidange_.resize(16 * 1024);
        flux_.expires_after(kVidange);
    }
    flux_.async_read_some(asio::buffer(vidange_),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) {
                                  beast::error_code ignore2;
                                  self->flux_.socket().close(ignore2);
                                  return;
                              }
                              self->vidangerPuisFermer();
                          });
}

}  // namespace fieldleaf
