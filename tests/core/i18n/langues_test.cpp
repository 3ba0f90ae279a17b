#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {
namespace {

TEST(Langues, DisponiblesFrancaisEnTete) {
    EXPECT_EQ(languesDisponibles(), (std::vector<std::string>{"fr", "en", "es", "de"}));
}

struct CasLangue {
    std::string choix;
    std::vector<std::string> preferees;
    std::string attendue;
};

TEST(Langues, ResolutionDuChoix) {
    const CasLangue cas[] = {
        {"auto", {"de-CH", "fr"}, "de"},
        {"auto", {"it", "pt"}, "en"},
        {"auto", {}, "en"},
        {"auto", {"it-IT", "ES-mx", "fr-FR"}, "es"},
        {"auto", {"FR"}, "fr"},
        {"auto", {"f", "e"}, "en"},
        {"auto", {"english"}, "en"},
        {"fr", {"en-US"}, "fr"},
        {"de", {}, "de"},
        {"es", {"fr"}, "es"},
        {"it", {"de_DE.UTF-8"}, "de"},  // a setting that names no interface language
        {"", {}, "en"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(resoudreLangue(c.choix, c.preferees), c.attendue) << c.choix;
    }
}

// The environment the table's cases set; unset names are null.
std::map<std::string, const char*> gVariables;
const char* lireVariable(const char* nom) {
    auto it = gVariables.find(nom);
    return it == gVariables.end() ? nullptr : it->second;
}

// The one rule of every start-up and export, read from the environment as a
// POSIX system gives it: LANGUAGE's list, then LC_ALL, LC_MESSAGES, LANG.
TEST(Langues, LEnvironnementPuisLeReglage) {
    struct Cas {
        std::map<std::string, const char*> variables;
        std::vector<std::string> preferees;
        nlohmann::ordered_json reglage;
        std::string langue;
    };
    const Cas cas[] = {
        {{{"LANG", "C.UTF-8"}}, {}, "auto", "en"},
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}, "auto", "de"},
        {{{"LANGUAGE", "es:fr"}, {"LANG", "de_DE.UTF-8"}},
         {"es", "fr", "de_DE.UTF-8"},
         "auto",
         "es"},
        // The setting wins over every variable.
        {{{"LANGUAGE", "es:fr"}, {"LC_ALL", "de_DE.UTF-8"}},
         {"es", "fr", "de_DE.UTF-8"},
         "fr",
         "fr"},
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}, nullptr, "de"},  // no setting stored
        {{{"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}, 42, "de"},       // one out of shape
        // Languages the interface lacks, and entries that name none, are passed over.
        {{{"LANGUAGE", "it:pt_BR"}, {"LC_MESSAGES", "fr_FR.UTF-8"}},
         {"it", "pt_BR", "fr_FR.UTF-8"},
         "auto",
         "fr"},
        {{{"LANGUAGE", ""}, {"LC_ALL", "C"}, {"LC_MESSAGES", "POSIX"}, {"LANG", "en_GB.UTF-8"}},
         {"en_GB.UTF-8"},
         "auto",
         "en"},
        {{{"LANGUAGE", "::de"}, {"LC_ALL", "C.UTF-8"}}, {"de"}, "auto", "de"},
        {{{"LANGUAGE", "it"}}, {"it"}, "auto", "en"},
        {{}, {}, "auto", "en"},
    };
    for (const Cas& c : cas) {
        gVariables = c.variables;
        const auto preferees = languesSysteme(&lireVariable);
        EXPECT_EQ(preferees, c.preferees) << c.reglage;
        EXPECT_EQ(langueInterface(c.reglage, preferees), c.langue) << c.reglage;
    }
}

TEST(Langues, SansLecteurLesVariablesDuProcessus) {
    setenv("LANGUAGE", "es:fr", 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C.UTF-8", 1);
    EXPECT_EQ(languesSysteme(), (std::vector<std::string>{"es", "fr", "de_DE.UTF-8"}));
    EXPECT_EQ(langueInterface("auto"), "es");
}

}  // namespace
}  // namespace fieldleaf::i18n
