#pragma once

// What the listener remembers of each peer address: its open connections,
// its wrong pairing codes in a row, and when it last proved the code. An
// address is all the protocol gives to tell peers apart, so a stranger is
// bounded per address: a cap on connections, and after a few wrong codes an
// exponential back-off during which its requests are refused unread (the
// code is not even compared) and late, at the back-off's end. A right code clears the count, and
// for a while marks the address as proven: its bodies go first when they wait for room
// (budget_corps.hpp).
//
// Entries with nothing left to remember are dropped; the table is swept when
// it grows, so addresses that came once cost nothing for long.
//
// LAN thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace fieldleaf {

struct OptionsAdmission {
    std::size_t connexionsParAdresse = 16;
    // Wrong codes in a row before the back-off starts; then each further one
    // doubles the wait, from the first up to the longest.
    unsigned codesFauxTolere = 5;
    std::chrono::milliseconds premierRetard{1000};
    std::chrono::milliseconds retardMax{60'000};
    // A right code counts this long; wrong codes are forgotten this long
    // after the last one.
    std::chrono::milliseconds dureePreuve{10 * 60'000};
    std::chrono::milliseconds oubliCodesFaux{15 * 60'000};
};

class RegistreAdresses {
  public:
    using Horloge = std::chrono::steady_clock;
    using Adresse = std::uint32_t;  // IPv4, the listener's only family

    explicit RegistreAdresses(OptionsAdmission options) : options_(options) {}

    // A new connection from `adresse`; false when the address holds its cap
    // already (the connection is then not counted).
    bool entrer(Adresse adresse);
    void sortir(Adresse adresse);

    // In back-off: its requests are answered as a wrong code, unread, when
    // the back-off ends (so that it gets a few answers a minute at most).
    bool ralentie(Adresse adresse) const;
    Horloge::time_point finRalenti(Adresse adresse) const;
    // Proved the code lately.
    bool prouvee(Adresse adresse) const;

    void codeFaux(Adresse adresse);
    void codeJuste(Adresse adresse);

    std::size_t taille() const { return pairs_.size(); }

  private:
    struct Pair {
        std::size_t connexions = 0;
        unsigned codesFaux = 0;
        Horloge::time_point dernierCodeFaux{};
        Horloge::time_point ralentieJusqua{};
        Horloge::time_point prouveeJusqua{};
    };
    bool inutile(const Pair& p, Horloge::time_point maintenant) const;
    void oublierSiInutile(Adresse adresse);
    void balayer();

    OptionsAdmission options_;
    std::unordered_map<Adresse, Pair> pairs_;
};

}  // namespace fieldleaf
