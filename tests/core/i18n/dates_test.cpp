/*
 * Checks how ISO instants become short and long dates in a language and a time zone. The text is
 * first read as an instant, then shown in the zone passed by the caller, so the zone can change
 * the day as well as the hour. Text that cannot be read gives an empty string and no exception.
 */
#include <gtest/gtest.h>

#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {
namespace {

struct CasDate {
    std::string langue;
    std::string courte;
    std::string longue;
};

// 2025-03-01T07:05Z is Saturday 1 March 2025, 08:05 in Paris.
TEST(Dates, CourteEtLongueDansLesQuatreLangues) {
    const CasDate cas[] = {
        {"fr", "1 mars 2025", "samedi 1 mars 2025 08:05"},
        {"en", "Mar 1, 2025", "Saturday, March 1, 2025 08:05"},
        {"es", "1 mar 2025", "sábado, 1 de marzo de 2025 08:05"},
        {"de", "1. März 2025", "Samstag, 1. März 2025 08:05"},
    };
    for (const auto& c : cas) {
        Localisation loc(c.langue);
        EXPECT_EQ(loc.dateCourte("2025-03-01T07:05:00.000Z", "Europe/Paris"), c.courte);
        EXPECT_EQ(loc.dateLongue("2025-03-01T07:05:00.000Z", "Europe/Paris"), c.longue);
    }
}

TEST(Dates, LeFuseauDecideDuJour) {
    Localisation fr;
    // 23:30 UTC is 00:30 the next day in Paris, at +01:00 in winter, but 18:30 the same day in New
    // York, at -05:00.
    EXPECT_EQ(fr.dateLongue("2025-03-02T23:30:00Z", "UTC"), "dimanche 2 mars 2025 23:30");
    EXPECT_EQ(fr.dateLongue("2025-03-02T23:30:00Z", "Europe/Paris"), "lundi 3 mars 2025 00:30");
    EXPECT_EQ(fr.dateCourte("2025-03-02T23:30:00Z", "America/New_York"), "2 mars 2025");
    // Summer time in Paris.
    EXPECT_EQ(fr.dateLongue("2025-07-14T10:00:00Z", "Europe/Paris"), "lundi 14 juillet 2025 12:00");
}

TEST(Dates, FormesIsoAcceptees) {
    Localisation fr;
    // The first two offsets lead to the same instant: 08:05 less one hour and 02:05 plus five
    // hours are both 07:05 UTC. Seconds are dropped, not rounded, so 07:05:59.999999 still shows
    // 08:05 in Paris.
    const std::pair<std::string, std::string> cas[] = {
        {"2025-03-01T08:05:00+01:00", "samedi 1 mars 2025 08:05"},
        {"2025-03-01T02:05-05:00", "samedi 1 mars 2025 08:05"},
        {"2025-03-01T07:05:59.999999Z", "samedi 1 mars 2025 08:05"},
        {"2025-03-01 07:05Z", "samedi 1 mars 2025 08:05"},
        // Without offset a date-time is local time; a date alone is UTC.
        {"2025-03-01T08:05:00", "samedi 1 mars 2025 08:05"},
        {"2025-03-01", "samedi 1 mars 2025 01:00"},
        {"2024-02-29T12:00:00Z", "jeudi 29 février 2024 13:00"},
    };
    for (const auto& [iso, attendu] : cas) {
        EXPECT_EQ(fr.dateLongue(iso, "Europe/Paris"), attendu) << iso;
    }
}

TEST(Dates, InstantIlliblesDonnentRien) {
    Localisation fr;
    // Being shaped like a date is not enough: 2025 has no 29 February, and month 13 and hour 25 do
    // not exist. An hour needs its minutes, and nothing may follow the offset.
    for (const char* iso : {"", "hier", "2025-3-1", "2025-02-29", "2025-13-01", "2025-03-01T25:00Z",
                            "2025-03-01T08:05Zx", "2025-03-01T08", "2025-03-01T08:05+1"}) {
        EXPECT_EQ(fr.dateCourte(iso, "Europe/Paris"), "") << iso;
        EXPECT_EQ(fr.dateLongue(iso, "Europe/Paris"), "") << iso;
    }
}

TEST(Dates, FuseauDuSystemeParDefaut) {
    Localisation fr;
    // Whatever the machine's zone, noon UTC stays on the same day.
    EXPECT_EQ(fr.dateCourte("2025-03-15T12:00:00Z"), "15 mars 2025");
}

}  // namespace
}  // namespace fieldleaf::i18n
