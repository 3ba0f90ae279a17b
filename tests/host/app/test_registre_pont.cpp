// The bridge is written four times: the core's operation table, the host's
// command table, doc/bridge.md and the page's proxies (ui/src/common/depot.ts,
// plateforme.ts). Every name is registered once, with the lane doc/bridge.md
// gives it, and every name doc/bridge.md lists is registered; every name the
// proxies call is registered, with only keys its entry reads; every
// registered name is called by the page or listed below with its caller.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/pont/operations.hpp"
#include "host/app/commandes_hote.hpp"
#include "registre/appels_page.hpp"
#include "registre/lectures_cpp.hpp"
#include "registre/texte_source.hpp"

using namespace fieldleaf;
namespace fs = std::filesystem;

namespace {

const fs::path kRacine = FIELDLEAF_RACINE;
const char* const kProxies[] = {"ui/src/common/depot.ts", "ui/src/common/plateforme.ts"};

// Registered names called by something else than the page, and what calls
// them; the page may call them too.
const std::string kLigneCommande = "the command line (core/pont/ligne_commande.cpp)";
const std::string kSondesE2e = "the end-to-end tests (tests/e2e, app.appeler)";
const std::map<std::string, std::string> kAppelesAilleurs = {
    {"importerFichierNote", kLigneCommande},
    {"exporterNote", kLigneCommande},
    {"exporterWord", kLigneCommande},
    {"miseEnPageImpression", kLigneCommande},
    {"sauvegarder", kLigneCommande},
    {"restaurerSauvegarde", kLigneCommande},
    {"lireMeta", kLigneCommande},
    // Probes of the end-to-end tests: what the store holds after a click.
    {"notes", kSondesE2e},
    {"dossiers", kSondesE2e},
    {"listerFichiers", kSondesE2e},
    {"plis", kSondesE2e},
    {"ajouterMaquette", kSondesE2e},
};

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

const std::map<std::string, registre::LecturesEntree>& lectures() {
    static const auto lues = registre::lecturesDesTables(kRacine);
    return lues;
}

std::vector<registre::AppelPage> appelsDuProxy(const char* proxy) {
    std::vector<fs::path> types;
    for (const char* f : kProxies) types.push_back(kRacine / f);
    types.push_back(kRacine / "ui/src/common/types.ts");
    return registre::appelsPage(kRacine / proxy, types);
}

std::string enumeration(const std::set<std::string>& noms) {
    std::string texte;
    for (const auto& n : noms) texte += (texte.empty() ? "" : ", ") + n;
    return texte.empty() ? "nothing" : texte;
}

// The reading of the C++ sources follows every handler to its keys: a few
// entries whose keys sit in helpers of other files show it did.
TEST(RegistrePont, EveryEntryIsFollowedToTheKeysItReads) {
    const auto& lues = lectures();
    for (const auto& [nom, lecture] : lues)
        EXPECT_TRUE(lecture.nonSuivis.empty())
            << nom << ": its arguments go to " << enumeration(lecture.nonSuivis)
            << ", which the registry test cannot find (a relay to add in lectures_cpp.cpp?)";
    std::size_t enregistres = operationsCore().size() + CommandesHote::table().size();
    EXPECT_EQ(lues.size(), enregistres) << "entries found in the sources vs. in the tables";
    const std::map<std::string, std::set<std::string>> attendus = {
        {"texte", {"noteId", "carteId", "texte"}},
        {"texteEditeur", {"noteId", "carteId", "balisage"}},
        {"ajouterPhoto", {"noteId", "chemin", "base64", "groupe"}},
        {"liste", {"onglet", "recherche", "dossier", "tri", "langue", "debut", "nombre"}},
        {"corbeille", {"recherche", "langue"}},
        {"exporterWord", {"noteId", "chemin", "cartes", "photos", "langue", "maintenant"}},
        {"tenterSauvegardeAuto", {"force", "maintenant"}},
        {"ajouterExemple", {"langue"}},
        {"ouvrir_pdf", {"nom", "hash", "base64"}},
        {"dialogue_fichiers", {"filtre", "plusieurs"}},
        {"maj_installer", {"version"}},
        {"version", {}},
    };
    for (const auto& [nom, cles] : attendus) {
        auto lue = lues.find(nom);
        ASSERT_NE(lue, lues.end()) << nom;
        EXPECT_EQ(lue->second.cles, cles) << nom;
    }
}

TEST(RegistrePont, ThePageCallsRegisteredNamesWithKeysTheirEntryReads) {
    const auto& lues = lectures();
    for (const char* proxy : kProxies) {
        const auto appels = appelsDuProxy(proxy);
        EXPECT_GE(appels.size(), 10u) << proxy << ": its calls were not found";
        for (const auto& appel : appels) {
            const std::string ou = std::string(proxy) + ":" + std::to_string(appel.ligne);
            auto lue = lues.find(appel.nom);
            if (lue == lues.end()) {
                ADD_FAILURE() << ou << " calls '" << appel.nom << "', which no table registers";
                continue;
            }
            for (const auto& expression : appel.inconnus)
                ADD_FAILURE() << ou << " '" << appel.nom << "': cannot tell which keys `"
                              << expression << "` sends";
            for (const auto& cle : appel.cles)
                EXPECT_TRUE(lue->second.cles.contains(cle))
                    << ou << " sends '" << cle << "' to '" << appel.nom
                    << "', whose entry reads only " << enumeration(lue->second.cles);
        }
    }
}

TEST(RegistrePont, EveryRegisteredNameIsCalledByThePageOrListedWithItsCaller) {
    std::set<std::string> appeles;
    for (const char* proxy : kProxies)
        for (const auto& appel : appelsDuProxy(proxy)) appeles.insert(appel.nom);
    std::set<std::string> enregistres;
    for (const Operation& o : operationsCore()) enregistres.emplace(o.nom);
    for (const CommandeHote& c : CommandesHote::table()) enregistres.emplace(c.nom);
    for (const auto& nom : enregistres)
        EXPECT_TRUE(appeles.contains(nom) || kAppelesAilleurs.contains(nom))
            << nom
            << " is registered but neither called by the page's proxies nor listed in "
               "kAppelesAilleurs with its caller";
    for (const auto& [nom, qui] : kAppelesAilleurs)
        EXPECT_TRUE(enregistres.contains(nom))
            << nom << " is listed (" << qui << ") but not registered";
}

// String literals starting with `prefixe` in the files under `dossier` with
// one of `extensions`.
std::set<std::string> litterauxCommencantPar(const fs::path& dossier,
                                             const std::set<std::string>& extensions,
                                             const std::string& prefixe) {
    std::set<std::string> trouves;
    const std::regex litteral("[\"'`](" + prefixe + "[^\"'`$]*)[\"'`$]");
    for (const auto& e : fs::recursive_directory_iterator(dossier)) {
        if (!e.is_regular_file() || !extensions.contains(e.path().extension().string())) continue;
        const std::string texte = registre::sansCommentaires(registre::lireTexte(e.path()));
        for (std::sregex_iterator it(texte.begin(), texte.end(), litteral), fin; it != fin; ++it)
            trouves.insert((*it)[1].str());
    }
    return trouves;
}

// The page takes a stored file's hash back from its address (hashDeAdresse):
// its prefix must be the one the store writes.
TEST(RegistrePont, ThePageAndTheStoreSpellTheStoredFileAddressAlike) {
    const std::string prefixe = "fieldleaf://app/f";
    const auto page = litterauxCommencantPar(kRacine / "ui/src/common", {".ts"}, prefixe);
    std::set<std::string> cpp;
    for (const char* dossier : {"core", "host"})
        cpp.merge(litterauxCommencantPar(kRacine / dossier, {".cpp", ".hpp"}, prefixe));
    EXPECT_EQ(page, (std::set<std::string>{"fieldleaf://app/f/"}));
    EXPECT_EQ(cpp, page);
}

}  // namespace
