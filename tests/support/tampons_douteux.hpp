#pragma once

// Stamps a phone or a backup may carry, judged against the PC's clock `ms`:
// the shapes and distances the guard must take or refuse, shared by the
// tests of each path a record comes in by (phone, restore, repair).

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/horloge.hpp"

namespace fieldleaf::test {

inline constexpr std::int64_t kJourTampons = 86'400'000;

struct TamponDouteux {
    const char* nom;
    std::string hlc;
    bool admis;
    bool enAvance = false;  // refused for its distance (logged), not its shape
};

inline std::vector<TamponDouteux> tamponsDouteux(std::int64_t ms) {
    const auto t = [](std::int64_t m, std::int64_t n = 0, const char* appareil = "tel-douteux") {
        return ecrireTampon({m, n, appareil});
    };
    return {
        {"an hour ahead", t(ms + 3'600'000, 3), true},
        {"exactly 24 h ahead", t(ms + kJourTampons), true},
        {"24 h + 1 ms ahead", t(ms + kJourTampons + 1), false, true},
        {"far future", "999999999999999:99999:tel-douteux", false, true},
        {"tilde", "~", false},
        {"16 digits", "1" + t(ms), false},
        {"14 digits", t(ms).substr(1), false},
        {"no device", t(ms, 0, ""), false},
        {"no device field", t(ms).substr(0, 21), false},
        {"letters in ms", "00174081693x123:00000:tel-douteux", false},
        {"letters in counter", t(ms).substr(0, 16) + "0000a:tel-douteux", false},
        {"6-digit counter", t(ms, 123'456), false},
        {"space in device", t(ms, 0, "tel douteux"), false},
        {"empty", "", false},
    };
}

}  // namespace fieldleaf::test
