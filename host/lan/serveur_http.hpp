#pragma once

// The LAN listener: an asynchronous HTTP/1.1 server that phones post their
// sync requests to. It never reads the bodies: each accepted body gets the
// next request number and goes to the relay; whoever handles it answers later
// with repondre(numero, texte), from any thread, in any order, saying whether
// the request's pairing code was right (registre_adresses.hpp: peers are told
// apart by address, bounded per address, and slowed after wrong codes).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>

#include "host/lan/budget_corps.hpp"
#include "host/lan/registre_adresses.hpp"

namespace fieldleaf {

inline constexpr std::uint16_t kPortSynchro = 47150;
inline constexpr std::size_t kCorpsMax = 104'857'600;
inline constexpr std::string_view kReponseInconnu = R"({"erreur":"inconnu"})";
// The sync handler's answer to a wrong pairing code, also given unread to an
// address in back-off.
inline constexpr std::string_view kReponseCode = R"({"erreur":"code"})";

// What the handler found of a request's pairing code.
enum class VerdictCode { Inconnu, Faux, Juste };

struct OptionsServeur {
    std::string adresse = "0.0.0.0";
    std::uint16_t port = kPortSynchro;  // 0: any free port (tests)
    // How long a request waits for its answer before {"erreur":"inconnu"}.
    std::chrono::microseconds attenteReponse{std::chrono::minutes(2)};
    // From the connection, or from the first byte of a later request on it,
    // to a complete header: a peer cannot hold a connection by dribbling one.
    std::chrono::milliseconds delaiEnTete{5000};
    // How long a kept-alive connection may wait idle for its next request.
    std::chrono::milliseconds delaiRepos{60'000};
    // Longest silence while an answer leaves.
    std::chrono::milliseconds delaiInactivite{60'000};
    std::size_t maxConnexions = 4096;
    // Per address: connections, wrong-code back-off, how long a proof lasts.
    OptionsAdmission admission{};
    std::size_t corpsMax = kCorpsMax;
    // Bytes of bodies held at once over all connections (budget_corps.hpp),
    // and how long a body waits for its share before it is refused unread.
    std::size_t budgetCorps = kBudgetCorps;
    std::chrono::microseconds attenteBudget{std::chrono::minutes(1)};
    // A body must bring this many bytes (or the rest it declared) in every
    // window once it holds its share, so that a peer trickling bytes loses
    // it within seconds; 64 KiB in 5 s is 13 kB/s, far below any Wi-Fi.
    std::chrono::milliseconds fenetreCorps{5000};
    std::size_t octetsParFenetre = 64 * 1024;
};

class ServeurHttp {
  public:
    using Relais = std::function<void(std::uint64_t numero, std::string corps)>;

    // Everything runs on `ioc`, which the caller runs on one thread.
    ServeurHttp(boost::asio::io_context& ioc, OptionsServeur options, Relais relais);
    ~ServeurHttp();
    ServeurHttp(const ServeurHttp&) = delete;
    ServeurHttp& operator=(const ServeurHttp&) = delete;

    // Opens the listening socket; throws std::system_error with the system's
    // text (e.g. "Address already in use").
    void ouvrir();
    // Starts accepting; call after ouvrir(), from any thread.
    void demarrer();
    // The port actually bound (useful with port 0).
    std::uint16_t port() const;

    // Hands the answer to request `numero`. Thread-safe. An answer to an
    // unknown number, a second answer or one after the time-out is dropped.
    // The verdict counts for the request's address.
    void repondre(std::uint64_t numero, std::string corps,
                  VerdictCode verdict = VerdictCode::Inconnu);

    // Closes the listening socket and every connection; run on the io_context's
    // thread or after it stopped.
    void fermer();

    struct Etat;

  private:
    boost::asio::io_context& ioc_;
    std::shared_ptr<Etat> etat_;
};

}  // namespace fieldleaf
