/*
 * Turns a UTC instant written like "2025-03-01T08:15:30.123Z" into milliseconds since 1970. Fixed
 * positions are read first, then an optional fraction, and the final "Z" must end the text.
 */
#include "core/model/instants.hpp"

namespace fieldleaf {

namespace {

bool chiffres(std::string_view t, std::size_t debut, std::size_t n, int& valeur) {
    if (debut + n > t.size()) return false;
    valeur = 0;
    for (std::size_t i = debut; i < debut + n; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        valeur = valeur * 10 + (t[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t joursDepuisEpoque(int a, int m, int j) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls last. For 1970-01-01 the year is 1969 and `jourAnnee` 306, and the result is 0.
    a -= m <= 2;
    const std::int64_t ere = (a >= 0 ? a : a - 399) / 400;
    const std::int64_t anneeEre = a - ere * 400;
    const std::int64_t jourAnnee = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + j - 1;
    const std::int64_t jourEre = anneeEre * 365 + anneeEre / 4 - anneeEre / 100 + jourAnnee;
    return ere * 146097 + jourEre - 719468;
}

}  // namespace

std::optional<std::int64_t> lireInstant(std::string_view t) {
    int a, mo, j, h, mi, s;
    if (!chiffres(t, 0, 4, a) || t.size() < 20 || t[4] != '-' || !chiffres(t, 5, 2, mo) ||
        t[7] != '-' || !chiffres(t, 8, 2, j) || t[10] != 'T' || !chiffres(t, 11, 2, h) ||
        t[13] != ':' || !chiffres(t, 14, 2, mi) || t[16] != ':' || !chiffres(t, 17, 2, s))
        return std::nullopt;
    if (mo < 1 || mo > 12 || j < 1 || j > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    std::size_t i = 19;
    int ms = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        int chiffresLus = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            // Digits past the third are checked but dropped: ".1239" gives 123. Shorter fractions
            // are scaled up afterwards: ".5" gives 500.
            if (chiffresLus < 3) ms = ms * 10 + (t[i] - '0');
            ++chiffresLus;
            ++i;
        }
        if (chiffresLus == 0) return std::nullopt;
        for (int k = chiffresLus; k < 3; ++k) ms *= 10;
    }
    if (i + 1 != t.size() || t[i] != 'Z') return std::nullopt;
    return ((joursDepuisEpoque(a, mo, j) * 24 + h) * 60 + mi) * 60'000LL + s * 1000LL + ms;
}

}  // namespace fieldleaf
