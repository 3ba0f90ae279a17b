/*
 * Checks message lookup: the language's catalogue first, then the French one, then the key itself
 * as a last resort. A numeric count also picks a plural form by the rules of the language, and the
 * values given replace the {{name}} markers. Because a missing message returns its key, several
 * tests prove that a message exists by checking that the result differs from the key. One test
 * runs lookups, dates and search keys from four threads at once.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {
namespace {

using nlohmann::ordered_json;

TEST(Traduire, TexteDeLaLangueCourante) {
    Localisation fr;
    EXPECT_EQ(fr.langue(), "fr");
    EXPECT_EQ(fr.traduire("note.sansTitre"), "Nouvelle note");
    EXPECT_EQ(fr.traduire("riche.gras"), "Gras");

    Localisation en("en");
    EXPECT_EQ(en.langue(), "en");
    EXPECT_NE(en.traduire("note.sansTitre"), "Nouvelle note");
    EXPECT_NE(en.traduire("note.sansTitre"), "note.sansTitre");
}

TEST(Traduire, ChangerDeLangue) {
    Localisation loc("en");
    const std::string anglais = loc.traduire("liste.aTraiter");
    loc.changerLangue("fr");
    EXPECT_EQ(loc.langue(), "fr");
    EXPECT_EQ(loc.traduire("liste.aTraiter"), "À traiter");
    loc.changerLangue("en");
    // Going back to English must give the very first text, so nothing of the French catalogue may
    // linger after the switch.
    EXPECT_EQ(loc.traduire("liste.aTraiter"), anglais);
}

TEST(Traduire, CleDeSousGroupeEtCleAvecTiret) {
    Localisation fr;
    EXPECT_NE(fr.traduire("maquette.types.mur"), "maquette.types.mur");
    EXPECT_NE(fr.traduire("tri.modif-recent"), "tri.modif-recent");
    // A group is not a message.
    EXPECT_EQ(fr.traduire("maquette.types"), "maquette.types");
}

TEST(Traduire, SecoursFrancaisPuisCle) {
    // A language without catalogue reads the French one.
    Localisation it("it");
    EXPECT_EQ(it.traduire("note.sansTitre"), "Nouvelle note");
    // The plural also works through the French fallback, although "it" has no catalogue of its
    // own.
    EXPECT_EQ(it.traduire("note.nbPhotos", {{"count", 3}}), "3 photos");
    for (const char* langue : {"fr", "en", "it"}) {
        Localisation loc(langue);
        EXPECT_EQ(loc.traduire("note.inconnue"), "note.inconnue") << langue;
        EXPECT_EQ(loc.traduire("inconnu"), "inconnu") << langue;
        EXPECT_EQ(loc.traduire(""), "") << langue;
        EXPECT_EQ(loc.traduire("inconnu.cle", {{"count", 2}}), "inconnu.cle") << langue;
    }
}

struct CasPluriel {
    std::string langue;
    double nombre;
    std::string attendu;
};

// French looks at the whole part of the number, so 1.5 counts as 1 and gives "1.5 photo". The
// number is written with a point in French too, and without grouping.
TEST(Traduire, PlurielSelonLaLangue) {
    // French puts 0 and 1 in the singular; English, Spanish and German only 1.
    const CasPluriel cas[] = {
        {"fr", 0, "0 photo"},
        {"fr", 1, "1 photo"},
        {"fr", 2, "2 photos"},
        {"fr", 1.5, "1.5 photo"},
        {"en", 0, "0 photos"},
        {"en", 1, "1 photo"},
        {"en", 2, "2 photos"},
        {"es", 0, "0 fotos"},
        {"es", 1, "1 foto"},
        {"es", 7, "7 fotos"},
        {"de", 0, "0 Fotos"},
        {"de", 1, "1 Foto"},
        {"de", 12, "12 Fotos"},
        // CLDR gives French and Spanish a "many" form for millions; the
        // catalogues have none, so the _other entry is used.
        {"fr", 1000000, "1000000 photos"},
        {"es", 1000000, "1000000 fotos"},
    };
    for (const auto& c : cas) {
        Localisation loc(c.langue);
        EXPECT_EQ(loc.traduire("note.nbPhotos", {{"count", c.nombre}}), c.attendu)
            << c.langue << " " << c.nombre;
    }
}

TEST(Traduire, CompteSurUnMessageSansFormesPlurielles) {
    Localisation fr;
    // With no plural entries for this key, the plain message is used and the count is still
    // inserted.
    EXPECT_EQ(fr.traduire("note.rangerPhotos", {{"count", 3}}),
              "3 photos ajoutées. Comment les ranger ?");
}

TEST(Traduire, UtilisableDePlusieursFils) {
    // Catalogues and plural rules are shared; date formatters are per thread.
    std::vector<std::thread> fils;
    // One counter per thread, sized before the threads start: the vector never moves and no two
    // threads write the same element, so no lock is needed.
    std::vector<int> erreurs(4, 0);
    for (int f = 0; f < 4; ++f) {
        // f is captured by value because the loop changes it while the threads run; erreurs can be
        // a reference because the threads are joined before it goes away.
        fils.emplace_back([f, &erreurs] {
            Localisation loc(languesDisponibles()[static_cast<std::size_t>(f)]);
            // Reference texts are taken in the same thread, so the loop catches results that
            // change while the other threads work.
            const std::string photos = loc.traduire("note.nbPhotos", {{"count", 2}});
            const std::string date = loc.dateCourte("2025-03-01T07:05:00Z", "Europe/Paris");
            for (int i = 0; i < 200; ++i) {
                if (loc.traduire("note.nbPhotos", {{"count", 2}}) != photos) ++erreurs[f];
                if (loc.dateCourte("2025-03-01T07:05:00Z", "Europe/Paris") != date) ++erreurs[f];
                if (cleRecherche("Éléphant") != "elephant") ++erreurs[f];
            }
        });
    }
    // Joining comes before the counters are read, and destroying a thread that is still joinable
    // would end the program.
    for (auto& f : fils) f.join();
    EXPECT_EQ(erreurs, std::vector<int>(4, 0));
}

TEST(Traduire, CompteNonNumeriqueSansPluriel) {
    Localisation fr;
    // As in i18next, a count given as text chooses no plural entry.
    EXPECT_EQ(fr.traduire("note.nbPhotos", {{"count", "3"}}), "note.nbPhotos");
}

TEST(Traduire, ValeursInsereesTellesQuelles) {
    Localisation fr;
    // The value must go in once and unchanged: no HTML escaping, and the {{nom}} inside it is not
    // replaced in turn.
    const std::string balise = "<b>A & B</b> \"x\" 'y' {{nom}}";
    EXPECT_EQ(fr.traduire("dossiers.rangee", {{"nom", balise}}),
              "Rangée dans «\u00a0" + balise + "\u00a0»");
}

TEST(Traduire, NombresEcritsSimplement) {
    Localisation fr;
    // A whole number held as a double is written without decimals, 4.0 as "4", and the last count
    // here does not fit in 32 bits.
    EXPECT_EQ(fr.traduire("note.nbElements", {{"count", 4.0}}), "4 éléments");
    EXPECT_EQ(fr.traduire("note.nbElements", {{"count", -3}}), "-3 éléments");
    EXPECT_EQ(fr.traduire("note.nbElements", {{"count", 12345678901LL}}), "12345678901 éléments");
}

TEST(Traduire, MarqueurSansValeurLaisseTelQuel) {
    Localisation fr;
    const std::string sansValeur = fr.traduire("dossiers.supprimerQuestion");
    EXPECT_NE(sansValeur.find("{{nom}}"), std::string::npos) << sansValeur;
    // A value under a name that the message does not use changes nothing, and the marker stays
    // visible.
    const std::string autreValeur = fr.traduire("dossiers.supprimerQuestion", {{"titre", "x"}});
    EXPECT_EQ(autreValeur, sansValeur);
}

}  // namespace
}  // namespace fieldleaf::i18n
