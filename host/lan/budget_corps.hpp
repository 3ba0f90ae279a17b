#pragma once

// How many bytes of request bodies the listener holds at once, across all
// connections. A body is counted from the moment its header is read (its
// declared length, or the largest body when it comes chunked) until its
// answer is given, so that the text and what the handler builds from it stay
// under one bound however many peers post at once.
//
// A body that does not fit waits, unread: TCP holds the phone's upload back
// until bodies ahead of it are answered. Waiting rather than refusing keeps an
// honest phone's pass going while strangers post: their bodies are refused
// a fraction of a second after they arrive (or cut within seconds when they
// trickle, session_http.cpp), which frees their share. Strangers cannot hold
// it all:
// - one address holds at most half of the whole in large bodies;
// - large bodies of addresses that have not proved the pairing code leave the
//   last eighth to those that have, and to small bodies;
// - waiters of proven addresses go first, then the others in order, except
//   that a small body (a summary, a long-poll) never waits behind a large one
//   that does not fit yet.
// The session refuses a body that has waited too long.
//
// LAN thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

namespace fieldleaf {

inline constexpr std::size_t kBudgetCorps = 256 * 1024 * 1024;

class BudgetCorps {
  public:
    using Accorde = std::function<void()>;
    struct Demandeur {
        std::uint32_t adresse = 0;
        bool prouve = false;  // proved the pairing code lately
    };

    explicit BudgetCorps(std::size_t total) : total_(total) {}

    // Asks for `octets` (counted as at most half the total). Returns 0 when
    // they are granted at once; otherwise a ticket, and `accorde` is called
    // when they are. Give the same address back to rendre().
    std::uint64_t demander(std::size_t octets, Demandeur qui, Accorde accorde);
    // A waiter that gave up; nothing happens when it was granted meanwhile.
    void abandonner(std::uint64_t ticket);
    void rendre(std::size_t octets, std::uint32_t adresse);

    // What demander() counts for `octets`: give that back.
    std::size_t compte(std::size_t octets) const { return octets < part() ? octets : part(); }

    std::size_t total() const { return total_; }
    std::size_t pris() const { return pris_; }
    std::size_t prisPar(std::uint32_t adresse) const;
    std::size_t enAttente() const { return attentes_.size(); }

  private:
    struct Attente {
        std::uint64_t ticket;
        std::size_t octets;
        Demandeur qui;
        Accorde accorde;
    };
    std::size_t part() const { return total_ / 2; }
    bool petit(std::size_t octets) const;
    // The most `pris_` may reach with this waiter in.
    std::size_t plafond(const Attente& a) const;
    bool loge(const Attente& a) const;
    void prendre(const Attente& a);
    // Grants every waiter that fits in turn; returns their callbacks.
    std::vector<Accorde> servir(std::uint64_t sansRappel = 0, bool* servi = nullptr);

    std::size_t total_;
    std::size_t pris_ = 0;
    std::unordered_map<std::uint32_t, std::size_t> parAdresse_;  // large bodies only
    std::uint64_t prochainTicket_ = 1;
    std::list<Attente> attentes_;
};

}  // namespace fieldleaf
