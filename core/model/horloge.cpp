/*
 * Makes, reads and judges the text stamps that order edits across devices, and writes instants as
 * ISO text. A local edit goes through tic and a received stamp through avancer; both start from
 * the last stamp, treat an unreadable one as zero, and end in ecrireTampon, whose fixed widths
 * make text order match time order. Nothing is remembered here: the caller must keep the returned
 * stamp and pass it back as `dernier` next time.
 */
#include "core/model/horloge.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace fieldleaf {
namespace {

// Up to 18 digits so that the value always fits in 64 bits.
std::optional<std::int64_t> lireEntier(std::string_view chiffres) {
    if (chiffres.empty() || chiffres.size() > 18) return std::nullopt;
    std::int64_t valeur = 0;
    for (char c : chiffres) {
        if (c < '0' || c > '9') return std::nullopt;
        valeur = valeur * 10 + (c - '0');
    }
    return valeur;
}

// Pads but never cuts: a value wider than `largeur` is written whole and would no longer sort as
// text.
std::string avecZeros(std::int64_t valeur, std::size_t largeur) {
    std::string texte = std::to_string(valeur);
    if (texte.size() < largeur) texte.insert(0, largeur - texte.size(), '0');
    return texte;
}

// The counter is written on 5 digits and stamps only order as text while it
// stays below this; past it the stamp moves into the next millisecond, which
// no real clock has reached yet or it would have been used.
constexpr std::int64_t kCompteurMax = 100'000;
// ms on 15 digits covers every real date; a stamp beyond cannot be ordered.
constexpr std::int64_t kMsMax = 999'999'999'999'999;

std::string nouveauTampon(std::int64_t ms, std::int64_t n, std::string_view appareil) {
    // At ms 1000, counter 100000 becomes 1001 with counter 0. The test is >= because lireTampon
    // accepts counters of more than five digits.
    if (n >= kCompteurMax) {
        ++ms;
        n = 0;
    }
    return ecrireTampon({ms, n, std::string(appareil)});
}

Tampon dernierLisible(const std::optional<std::string>& dernier) {
    if (dernier) {
        if (auto lu = lireTampon(*dernier)) return *lu;
    }
    return Tampon{};
}

}  // namespace

std::optional<Tampon> lireTampon(std::string_view texte) {
    const auto premier = texte.find(':');
    if (premier == std::string_view::npos) return std::nullopt;
    const auto second = texte.find(':', premier + 1);
    if (second == std::string_view::npos) return std::nullopt;
    auto ms = lireEntier(texte.substr(0, premier));
    auto n = lireEntier(texte.substr(premier + 1, second - premier - 1));
    if (!ms || !n) return std::nullopt;
    // Reading is looser than tamponBienForme: widths are not checked and the device may be empty.
    return Tampon{*ms, *n, std::string(texte.substr(second + 1))};
}

bool tamponBienForme(std::string_view texte) {
    constexpr std::size_t kDebutAppareil = 15 + 1 + 5 + 1;
    constexpr std::size_t kAppareilMax = 64;
    if (texte.size() <= kDebutAppareil || texte.size() > kDebutAppareil + kAppareilMax)
        return false;
    for (std::size_t i = 0; i < kDebutAppareil; ++i) {
        const char c = texte[i];
        const bool separateur = i == 15 || i == 21;
        if (separateur ? c != ':' : (c < '0' || c > '9')) return false;
    }
    for (std::size_t i = kDebutAppareil; i < texte.size(); ++i) {
        // Bytes above 0x7F are refused whether char is signed (negative, so below the space) or
        // unsigned (above '~').
        if (texte[i] <= ' ' || texte[i] > '~') return false;
    }
    return true;
}

JugementTampon jugerTampon(std::string_view texte, std::int64_t maintenantMs) {
    // This check also guarantees the 15 digits that the unchecked dereference below relies on.
    if (!tamponBienForme(texte)) return JugementTampon::malforme;
    // 15 digits always fit; the sum stays far below 2^63 for any real clock.
    const std::int64_t ms = *lireEntier(texte.substr(0, 15));
    // The difference is signed: a stamp from the past is negative and admitted however old.
    return ms - maintenantMs > kAvanceMaxMs ? JugementTampon::enAvance : JugementTampon::admis;
}

std::string ecrireTampon(const Tampon& tampon) {
    // Negative values become 0, since a minus sign would break the digits-only shape.
    return avecZeros(std::max<std::int64_t>(tampon.ms, 0), 15) + ":" +
           avecZeros(std::max<std::int64_t>(tampon.n, 0), 5) + ":" + tampon.appareil;
}

std::string tic(const std::optional<std::string>& dernier, std::string_view appareil,
                std::int64_t maintenantMs) {
    const Tampon l = dernierLisible(dernier);
    // The clock must be strictly ahead to restart the counter. After 1000 with counter 3, a clock
    // at 1000 or 990 gives 1000 with counter 4, and a clock at 1001 gives 1001 with counter 0, so
    // stamps keep rising when the clock stalls or goes back.
    if (maintenantMs > l.ms) return ecrireTampon({maintenantMs, 0, std::string(appareil)});
    return nouveauTampon(l.ms, l.n + 1, appareil);
}

std::string avancer(const std::optional<std::string>& dernier, std::string_view recu,
                    std::string_view appareil, std::int64_t maintenantMs) {
    const auto r = lireTampon(recu);
    if (!r || r->ms > kMsMax) return tic(dernier, appareil, maintenantMs);
    const Tampon l = dernierLisible(dernier);
    const std::int64_t m = std::max({l.ms, r->ms, maintenantMs});
    std::int64_t k = 0;
    // The counter continues from whichever stamp holds the latest ms, or the larger one when both
    // do: last 1000 with counter 2, received 1000 with counter 7 and clock 900 give 1000 with
    // counter 8. It stays 0 when the wall clock is ahead of both.
    if (m == l.ms && m == r->ms) {
        k = std::max(l.n, r->n) + 1;
    } else if (m == l.ms) {
        k = l.n + 1;
    } else if (m == r->ms) {
        k = r->n + 1;
    }
    return nouveauTampon(m, k, appareil);
}

std::int64_t HorlogeSysteme::maintenantMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string instantIso(std::int64_t ms) {
    using namespace std::chrono;
    const sys_time<milliseconds> instant{milliseconds(ms)};
    // Rounds down, not towards zero, so instants before 1970 keep a positive time of day: -1 gives
    // 1969-12-31T23:59:59.999Z.
    const auto jour = floor<days>(instant);
    const year_month_day date{jour};
    const hh_mm_ss heure{instant - jour};
    char tampon[40];
    std::snprintf(
        tampon, sizeof tampon, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(heure.hours().count()), static_cast<int>(heure.minutes().count()),
        static_cast<int>(heure.seconds().count()), static_cast<int>(heure.subseconds().count()));
    return tampon;
}

}  // namespace fieldleaf
