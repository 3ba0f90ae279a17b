/*
 * Checks the text stamps of the form "ms:counter:device", from reading and writing them to making
 * new ones and judging received ones, then the ISO date format and the clocks. The functions tic
 * and avancer take the previous stamp and the current time as arguments, so table rows can replay
 * a late, early or stopped clock without waiting. What the tables defend is that a new stamp sorts
 * after the readable stamps it was made from, even when compared as plain text. The clock objects
 * themselves appear only in the last test.
 */
#include "core/model/horloge.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/tampons_douteux.hpp"

namespace fieldleaf {
namespace {

// The expected columns of the tables below stop after the second colon; this device id is appended
// to them before comparing.
constexpr const char* kMoi = "aaaaaaaa-0000-4000-8000-000000000000";

// Reading is more lenient than writing: "5:7:" is read although it has no padding and an empty
// device, while writing pads to 15 and 5 digits. The device is all that follows the second colon,
// so it may hold colons itself, as in "a:b:c".
TEST(Tampon, LectureEtEcriture) {
    struct Cas {
        const char* texte;
        std::optional<Tampon> attendu;
    };
    // Both numbers must be present and made of digits only. The row of 22 nines does not fit in 64
    // bits and must give nullopt, not a wrapped number.
    const Cas cas[] = {
        {"000001700000000:00000:abc", Tampon{1700000000, 0, "abc"}},
        {"000001700000000:00042:a:b:c", Tampon{1700000000, 42, "a:b:c"}},
        {"000000000000000:00000:exemple", Tampon{0, 0, "exemple"}},
        {"5:7:", Tampon{5, 7, ""}},
        {"000001700000000:123456:x", Tampon{1700000000, 123456, "x"}},
        {"", std::nullopt},
        {"pas un tampon", std::nullopt},
        {"12:34", std::nullopt},
        {":1:x", std::nullopt},
        {"1::x", std::nullopt},
        {"-1:0:x", std::nullopt},
        {"1a:0:x", std::nullopt},
        {"9999999999999999999999:0:x", std::nullopt},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(lireTampon(c.texte), c.attendu);
    }
    // The widths are minimums: 1700000000123 has 13 digits and gets two zeros, while a counter of
    // 123456 keeps its six digits in the next line and is not cut.
    EXPECT_EQ(ecrireTampon({1700000000123, 1, "a:b"}), "001700000000123:00001:a:b");
    EXPECT_EQ(ecrireTampon({12, 123456, "d"}), "000000000000012:123456:d");
    EXPECT_EQ(ecrireTampon(*lireTampon(kTamponExemple)), kTamponExemple);
}

// If the clock is past the last stamp, its ms are taken and the counter restarts at 0; otherwise
// the last ms stay and the counter goes up, so 5000:3 at clock 1000 gives 5000:4. A missing or
// unreadable last stamp counts as 0:0, which is why a clock at 0 gives counter 1.
TEST(Tampon, Tic) {
    struct Cas {
        const char* nom;
        std::optional<std::string> dernier;
        std::int64_t maintenant;
        const char* attendu;
    };
    const Cas cas[] = {
        {"premier tic", std::nullopt, 1000, "000000000001000:00000:"},
        {"horloge en avance", "000000000000900:00007:autre", 1000, "000000000001000:00000:"},
        {"meme milliseconde", "000000000001000:00000:x", 1000, "000000000001000:00001:"},
        {"horloge en retard", "000000000005000:00003:x", 1000, "000000000005000:00004:"},
        {"dernier illisible", "n'importe quoi", 1000, "000000000001000:00000:"},
        {"dernier vide", "", 1000, "000000000001000:00000:"},
        {"horloge a zero sans dernier", std::nullopt, 0, "000000000000000:00001:"},
        // The counter never reaches 6 digits: it carries into the next ms.
        {"compteur plein", "000000000005000:99999:x", 1000, "000000000005001:00000:"},
        {"compteur deja trop long", "000000000005000:123456:x", 1000, "000000000005001:00000:"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(tic(c.dernier, kMoi, c.maintenant), std::string(c.attendu) + kMoi);
    }
}

TEST(Tampon, DeuxTicsDansLaMemeMillisecondeCroissent) {
    const std::string premier = tic(std::nullopt, kMoi, 5000);
    const std::string second = tic(premier, kMoi, 5000);
    // Compared as text: fixed widths make this agree with the numeric order. With six digits,
    // "100000" would sort before "99999".
    EXPECT_LT(premier, second);
    EXPECT_EQ(lireTampon(second)->n, 1);
}

// The largest ms among the last stamp, the received one and the clock wins. The counter then
// follows the highest counter among the stamps holding those ms: 9000:4 and 9000:7 give 9000:8. It
// restarts at 0 when the clock alone is largest.
TEST(Tampon, Reception) {
    struct Cas {
        const char* nom;
        std::optional<std::string> dernier;
        const char* recu;
        std::int64_t maintenant;
        const char* attendu;
    };
    const Cas cas[] = {
        {"horloge la plus grande", "000000000001000:00004:x", "000000000000500:00009:y", 2000,
         "000000000002000:00000:"},
        {"recu du futur", "000000000001000:00004:x", "000000000009000:00002:y", 2000,
         "000000000009000:00003:"},
        {"dernier le plus grand", "000000000009000:00004:x", "000000000001000:00009:y", 2000,
         "000000000009000:00005:"},
        {"dernier et recu egaux", "000000000009000:00004:x", "000000000009000:00007:y", 2000,
         "000000000009000:00008:"},
        {"les trois egaux", "000000000002000:00001:x", "000000000002000:00000:y", 2000,
         "000000000002000:00002:"},
        {"recu et horloge egaux", std::nullopt, "000000000002000:00006:y", 2000,
         "000000000002000:00007:"},
        {"sans dernier", std::nullopt, "000000000000001:00000:y", 2000, "000000000002000:00000:"},
        {"recu illisible: comme un tic", "000000000009000:00004:x", "???", 2000,
         "000000000009000:00005:"},
        {"recu illisible, horloge en avance", std::nullopt, "", 2000, "000000000002000:00000:"},
        {"dernier illisible", "###", "000000000003000:00001:y", 2000, "000000000003000:00002:"},
        {"compteur du recu plein", std::nullopt, "000000000009000:99999:y", 2000,
         "000000000009001:00000:"},
        {"compteur du dernier plein", "000000000009000:99999:x", "000000000001000:00000:y", 2000,
         "000000000009001:00000:"},
        {"ms au-dela de 15 chiffres: comme un tic", "000000000009000:00004:x",
         "1000000000000000:00000:y", 2000, "000000000009000:00005:"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(avancer(c.dernier, c.recu, kMoi, c.maintenant), std::string(c.attendu) + kMoi);
    }
}

// The receive gives 9000:3, so the next tic gives 9000:4 although the clock reads only 1001.
TEST(Tampon, ApresUnTamponDuFuturLeTicSuivantGardeSesMs) {
    const std::string apres = avancer(std::nullopt, "000000000009000:00002:y", kMoi, 1000);
    EXPECT_EQ(tic(apres, kMoi, 1001), std::string("000000000009000:00004:") + kMoi);
}

// A phone whose clock runs far ahead, then many receives of its stamp: the
// counter would pass 99999; the stamps must keep 15 + 5 digits and increase.
TEST(Tampon, CentMilleReceptionsDuFuturGardentLaLargeurEtLOrdre) {
    const std::string futur = "004102444800000:00000:telephone";  // year 2100
    std::optional<std::string> dernier;
    std::string precedent;
    // Turn 99,999 reaches counter 99999, turn 100,000 carries to the next ms with counter 0, and
    // turn 100,001 gives counter 1, as expected after the loop.
    for (int i = 0; i < 100'001; ++i) {
        const std::string nouveau = avancer(dernier, futur, kMoi, 1'740'816'930'123);
        ASSERT_GT(nouveau, precedent) << i;
        ASSERT_EQ(nouveau.find(':'), 15u) << nouveau;
        // 21 is 15 digits, one colon and 5 digits.
        ASSERT_EQ(nouveau.find(':', 16), 21u) << nouveau;
        precedent = nouveau;
        dernier = nouveau;
    }
    EXPECT_EQ(*dernier, std::string("004102444800001:00001:") + kMoi);
    EXPECT_EQ(tic(dernier, kMoi, 1'740'816'930'123), std::string("004102444800001:00002:") + kMoi);
}

// What a phone or a backup may send, against a clock at 2025-03-01 (the
// paths that apply it share tests/support/tampons_douteux.hpp).
TEST(Tampon, JugementDesTamponsRecus) {
    constexpr std::int64_t kMaintenant = 1'740'816'930'123;
    for (const auto& c : test::tamponsDouteux(kMaintenant)) {
        SCOPED_TRACE(c.nom);
        const auto attendu = c.admis      ? JugementTampon::admis
                             : c.enAvance ? JugementTampon::enAvance
                                          : JugementTampon::malforme;
        EXPECT_EQ(jugerTampon(c.hlc, kMaintenant), attendu);
    }
    struct Cas {
        const char* nom;
        std::string hlc;
        bool bienForme;
    };
    const std::string base = "001740816930123:00000:";
    // The device part may hold up to 64 printable ASCII characters. The "sign" row is still 15
    // characters wide before its colon, so checking the width without checking the digits would
    // let it through.
    const Cas cas[] = {
        {"tutorial", std::string(kTamponExemple), true},
        {"uuid", base + kMoi, true},
        {"device holding ':'", base + "a:b", true},
        {"64-character device", base + std::string(64, 'd'), true},
        {"65-character device", base + std::string(65, 'd'), false},
        {"control character", base + "tel\n", false},
        {"byte above ASCII", base + "t\xC3\xA9l", false},
        {"sign", "-01740816930123:00000:x", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(tamponBienForme(c.hlc), c.bienForme);
    }
    EXPECT_EQ(jugerTampon(kTamponExemple, kMaintenant), JugementTampon::admis) << "the past";
}

TEST(Instant, FormatIso) {
    struct Cas {
        std::int64_t ms;
        const char* attendu;
    };
    // The row at -1 needs division rounded down: rounding toward zero would stay in 1970 with a
    // negative millisecond. 2000 is a leap year because it divides by 400.
    const Cas cas[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1740816930123, "2025-03-01T08:15:30.123Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    for (const Cas& c : cas) EXPECT_EQ(instantIso(c.ms), c.attendu);
}

TEST(Horloges, ReglableEntreFils) {
    HorlogeReglable horloge(100);
    std::vector<std::thread> fils;
    for (int i = 0; i < 4; ++i) {
        fils.emplace_back([&horloge] {
            for (int j = 0; j < 1000; ++j) horloge.avancerDe(1);
        });
    }
    for (auto& f : fils) f.join();
    // 100 plus 4 threads of 1000 steps; a lost update would leave less.
    EXPECT_EQ(horloge.maintenantMs(), 4100);
    horloge.regler(7);
    EXPECT_EQ(horloge.maintenantMs(), 7);
    // The bound falls in 2020 when read as milliseconds, so a clock answering in seconds would
    // fail.
    EXPECT_GT(HorlogeSysteme().maintenantMs(), 1600000000000);
}

}  // namespace
}  // namespace fieldleaf
