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
// a fraction of a second after they arrive, which frees their share. Waiters
// are served in order, except that a small body (a summary, a long-poll) never
// waits behind a large one that does not fit yet. The session refuses a body
// that has waited too long.
//
// LAN thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>

namespace fieldleaf {

inline constexpr std::size_t kBudgetCorps = 256 * 1024 * 1024;

class BudgetCorps {
  public:
    using Accorde = std::function<void()>;

    explicit BudgetCorps(std::size_t total) : total_(total) {}

    // Asks for `octets` (at most the total). Returns 0 when they are granted
    // at once; otherwise a ticket, and `accorde` is called when they are.
    std::uint64_t demander(std::size_t octets, Accorde accorde);
    // A waiter that gave up; nothing happens when it was granted meanwhile.
    void abandonner(std::uint64_t ticket);
    void rendre(std::size_t octets);

    std::size_t total() const { return total_; }
    std::size_t pris() const { return pris_; }
    std::size_t enAttente() const { return attentes_.size(); }

  private:
    struct Attente {
        std::uint64_t ticket;
        std::size_t octets;
        Accorde accorde;
    };
    bool petit(std::size_t octets) const;
    void servir();

    std::size_t total_;
    std::size_t pris_ = 0;
    std::uint64_t prochainTicket_ = 1;
    std::list<Attente> attentes_;
};

}  // namespace fieldleaf
