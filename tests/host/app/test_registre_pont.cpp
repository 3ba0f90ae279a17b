// Every name the page may call is registered once, with the lane
// doc/bridge.md gives it, and every name doc/bridge.md lists is registered.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "core/pont/operations.hpp"
#include "host/app/commandes_hote.hpp"

using namespace fieldleaf;

namespace {

// Compares the names registered in code, from the core operations and the host commands, with the
// tables of the bridge page. The page is parsed into a map from name to lane, the registered
// entries go into a second map of the same shape, and the two are checked in both directions.
// Lanes are compared as text, so nomVoie must return the very words the parser produces.
std::string nomVoie(Voie voie) {
    switch (voie) {
        case Voie::moteur:
            return "moteur";
        case Voie::travail:
            return "travail";
        case Voie::qt:
            return "qt";
    }
    return "?";
}

// name → lane, from the operation and command tables of the page. A row's
// first cell holds the names in backticks and "(travail)" when it says so;
// otherwise the lane is the section's own.
std::map<std::string, std::string> nomsDocumentes() {
    std::ifstream flux(FIELDLEAF_DOC_PONT);
    // If the page cannot be opened the map stays empty; the test goes on, and the size check in
    // the caller fails as well.
    EXPECT_TRUE(flux) << FIELDLEAF_DOC_PONT;
    std::map<std::string, std::string> noms;
    std::string ligne, voieSection;
    const std::regex nomEntreQuotes("`([A-Za-z_]+)`");
    while (std::getline(flux, ligne)) {
        if (ligne.starts_with("## ")) {
            // Each "## " heading sets the lane again, and an unrelated one clears it so that its
            // tables are skipped. A "### " heading does not match the test above and keeps the
            // current lane.
            voieSection = ligne.find("Repository and store operations") != std::string::npos
                              ? "moteur"
                          : ligne.find("Host commands") != std::string::npos ? "qt"
                                                                             : "";
            continue;
        }
        if (voieSection.empty() || !ligne.starts_with("| `")) continue;
        // Keeps the text between the first two bars: with the second bar at index 6, five
        // characters are taken from index 1.
        const std::string cellule = ligne.substr(1, ligne.find('|', 1) - 1);
        const std::string voie =
            cellule.find("(travail)") != std::string::npos ? "travail" : voieSection;
        // The iterator points into cellule, which must therefore stay a named string for the whole
        // loop.
        for (std::sregex_iterator it(cellule.begin(), cellule.end(), nomEntreQuotes), fin;
             it != fin; ++it)
            EXPECT_TRUE(noms.emplace((*it)[1], voie).second) << "documented twice: " << (*it)[1];
    }
    return noms;
}

TEST(RegistrePont, TablesAndBridgePageNameTheSameOperationsOnTheSameLanes) {
    std::map<std::string, std::string> enregistres;
    for (const Operation& o : operationsCore())
        EXPECT_TRUE(enregistres.emplace(std::string(o.nom), nomVoie(o.voie)).second)
            << "registered twice: " << o.nom;
    for (const CommandeHote& c : CommandesHote::table()) {
        EXPECT_NE(c.voie, Voie::moteur) << c.nom << ": host commands run on the Qt or worker lane";
        // Both tables fill one map, so a name shared by an operation and a command is caught too.
        EXPECT_TRUE(enregistres.emplace(std::string(c.nom), nomVoie(c.voie)).second)
            << "registered twice: " << c.nom;
    }
    const auto documentes = nomsDocumentes();
    for (const auto& [nom, voie] : enregistres) {
        auto doc = documentes.find(nom);
        if (doc == documentes.end()) {
            ADD_FAILURE() << nom << " is registered but not in doc/bridge.md";
            // doc is the end iterator here and must not be dereferenced below.
            continue;
        }
        EXPECT_EQ(doc->second, voie) << nom;
    }
    for (const auto& [nom, voie] : documentes)
        EXPECT_TRUE(enregistres.contains(nom)) << nom << " is documented but not registered";
    // Two empty maps would satisfy both loops, hence a minimum size.
    EXPECT_GT(documentes.size(), 60u) << "the page's tables were not found";
}

TEST(RegistrePont, PreparationsBelongToTheWorkerLane) {
    for (const Operation& o : operationsCore()) {
        // Comparing the two conditions checks both ways: a worker operation without a preparation
        // fails, and so does a preparation on another lane.
        EXPECT_EQ(o.preparer != nullptr, o.voie == Voie::travail) << o.nom;
        EXPECT_NE(o.executer, nullptr) << o.nom;
        EXPECT_NE(o.voie, Voie::qt) << o.nom;
    }
}

}  // namespace
