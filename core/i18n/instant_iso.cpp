/*
 * Turns an ISO 8601 date or date-time into an ICU instant in milliseconds since 1970, or nothing
 * when the text is malformed. A cursor consumes the text from left to right, and fields are
 * checked as they come. With a known offset the instant is computed by plain arithmetic; a time
 * without one goes through an ICU calendar in the caller's zone.
 */
#include "core/i18n/instant_iso.hpp"

#include <cstdint>

#include <unicode/gregocal.h>

namespace fieldleaf::i18n {
namespace {

// A failed prendre() leaves the position alone, so alternatives can be tried in turn. A failed
// nombre() may have consumed digits, so the caller must give up.
class Lecteur {
  public:
    explicit Lecteur(std::string_view texte) : texte_(texte) {}

    bool fini() const { return position_ == texte_.size(); }
    bool suivantEst(char c) const { return position_ < texte_.size() && texte_[position_] == c; }
    bool prendre(char c) {
        if (!suivantEst(c)) return false;
        ++position_;
        return true;
    }
    // Exactly `chiffres` decimal digits.
    std::optional<int> nombre(int chiffres) {
        int valeur = 0;
        for (int i = 0; i < chiffres; ++i) {
            if (position_ >= texte_.size() || texte_[position_] < '0' || texte_[position_] > '9') {
                return std::nullopt;
            }
            valeur = valeur * 10 + (texte_[position_++] - '0');
        }
        return valeur;
    }
    // Milliseconds of a decimal fraction (one digit or more, extra ones dropped).
    std::optional<int> fraction() {
        int valeur = 0;
        int lus = 0;
        while (position_ < texte_.size() && texte_[position_] >= '0' && texte_[position_] <= '9') {
            if (lus < 3) valeur = valeur * 10 + (texte_[position_] - '0');
            ++lus;
            ++position_;
        }
        if (lus == 0) return std::nullopt;
        // Pads to three digits: ".5" gives 500 and ".1234" gives 123.
        for (; lus < 3; ++lus) valeur *= 10;
        return valeur;
    }

  private:
    std::string_view texte_;
    std::size_t position_ = 0;
};

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t joursDepuisEpoque(std::int64_t annee, unsigned mois, unsigned jour) {
    // January and February count with the previous year, which puts the leap day at the end of the
    // shifted year.
    annee -= mois <= 2;
    // Rounds down for negative years too: -1 falls in era -1, as its year 399.
    const std::int64_t ere = (annee >= 0 ? annee : annee - 399) / 400;
    const auto anneeDansEre = static_cast<unsigned>(annee - ere * 400);
    const unsigned jourDansAnnee = (153 * (mois > 2 ? mois - 3 : mois + 9) + 2) / 5 + jour - 1;
    const unsigned jourDansEre =
        anneeDansEre * 365 + anneeDansEre / 4 - anneeDansEre / 100 + jourDansAnnee;
    // An era of 400 years has 146097 days. For 1970-01-01 the shifted year is 1969, era 4, day
    // 135080: 584388 + 135080 - 719468 = 0.
    return ere * 146097 + static_cast<std::int64_t>(jourDansEre) - 719468;
}

bool dateValide(int annee, int mois, int jour) {
    static constexpr int kJours[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes the table, where February has 29 days; the leap rule
    // below decides on that day.
    if (mois < 1 || mois > 12 || jour < 1 || jour > kJours[mois - 1]) return false;
    const bool bissextile = (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
    return mois != 2 || jour <= 28 || bissextile;
}

}  // namespace

std::optional<UDate> lireInstantIso(std::string_view texte, const icu::TimeZone& fuseauLocal) {
    Lecteur lecteur(texte);
    auto annee = lecteur.nombre(4);
    if (!annee || !lecteur.prendre('-')) return std::nullopt;
    auto mois = lecteur.nombre(2);
    if (!mois || !lecteur.prendre('-')) return std::nullopt;
    auto jour = lecteur.nombre(2);
    if (!jour || !dateValide(*annee, *mois, *jour)) return std::nullopt;

    int heure = 0, minute = 0, seconde = 0, milli = 0;
    // Left empty, it means the text names no offset and the time is local to `fuseauLocal`.
    std::optional<int> decalageMinutes;
    if (lecteur.fini()) {
        // A date alone is midnight UTC, not local midnight.
        decalageMinutes = 0;
    } else {
        if (!lecteur.prendre('T') && !lecteur.prendre(' ')) return std::nullopt;
        auto h = lecteur.nombre(2);
        if (!h || !lecteur.prendre(':')) return std::nullopt;
        auto m = lecteur.nombre(2);
        if (!m) return std::nullopt;
        heure = *h;
        minute = *m;
        if (lecteur.prendre(':')) {
            auto s = lecteur.nombre(2);
            if (!s) return std::nullopt;
            seconde = *s;
            if (lecteur.prendre('.')) {
                auto f = lecteur.fraction();
                if (!f) return std::nullopt;
                milli = *f;
            }
        }
        if (heure > 23 || minute > 59 || seconde > 59) return std::nullopt;
        if (lecteur.prendre('Z')) {
            decalageMinutes = 0;
        } else if (lecteur.suivantEst('+') || lecteur.suivantEst('-')) {
            const int signe = lecteur.suivantEst('-') ? -1 : 1;
            lecteur.prendre(signe < 0 ? '-' : '+');
            auto dh = lecteur.nombre(2);
            if (!dh) return std::nullopt;
            // The colon is optional: +02:00 and +0200 are both read.
            lecteur.prendre(':');
            auto dm = lecteur.nombre(2);
            if (!dm || *dh > 23 || *dm > 59) return std::nullopt;
            decalageMinutes = signe * (*dh * 60 + *dm);
        }
        if (!lecteur.fini()) return std::nullopt;
    }

    if (decalageMinutes) {
        // The offset is subtracted to reach UTC: 1970-01-01T02:00+02:00 gives 7200 - 120 * 60 = 0.
        const std::int64_t secondes =
            joursDepuisEpoque(*annee, static_cast<unsigned>(*mois), static_cast<unsigned>(*jour)) *
                86400 +
            heure * 3600 + minute * 60 + seconde - *decalageMinutes * 60;
        return static_cast<UDate>(secondes) * 1000.0 + milli;
    }
    UErrorCode etat = U_ZERO_ERROR;
    icu::GregorianCalendar calendrier(fuseauLocal, etat);
    if (U_FAILURE(etat)) return std::nullopt;
    // A new calendar holds the current time; clearing it keeps stray fields out of the result. ICU
    // months start at 0, hence the -1 below.
    calendrier.clear();
    calendrier.set(*annee, *mois - 1, *jour, heure, minute, seconde);
    calendrier.set(UCAL_MILLISECOND, milli);
    const UDate instant = calendrier.getTime(etat);
    if (U_FAILURE(etat)) return std::nullopt;
    return instant;
}

}  // namespace fieldleaf::i18n
