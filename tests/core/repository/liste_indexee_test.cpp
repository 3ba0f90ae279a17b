// The list answered from the store's indexes must give exactly what the
// listing rules give over the whole records: same rows in the same order,
// same counts. Random stores, random changes, random searches.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/i18n/localisation.hpp"
#include "core/model/derives.hpp"
#include "core/model/horloge.hpp"
#include "core/repository/depot.hpp"
#include "core/repository/liste.hpp"
#include "core/repository/vue_liste.hpp"
#include "core/store/stockage.hpp"

namespace fieldleaf {
namespace {

using Ids = std::vector<std::string>;

// Words with accents, case, digits, punctuation and Unicode spaces; "ref-N"
// makes "ref" a word that matches too many known words to narrow anything.
const std::vector<std::string> kMots = {
    "Électricité", "electricite", "tableau", "Tableaux", "câble", "CABLE", "façade",
    "gaine,",      "prise.",      "étage 2", "Étage 10", "ß",     "ΣΟΦΟΣ", "σοφος",
    "x",           "a\u00a0b",    "l'eau",   "d’eau",    "n°3",   "é",     "ref-",
    "Œuvre",       "oeuvre",      "Strasse", "Æ",
};
// "a_traiter" stands twice, so two draws in five give it; "" and "autre" are statuses that match
// neither known value.
const std::vector<std::string> kStatuts = {"a_traiter", "traite", "a_traiter", "", "autre"};
// One date stands twice and one is empty, so many notes tie on a date and the order among equals
// is tested too.
const std::vector<std::string> kDates = {"2025-03-01T08:00:00.000Z", "2025-03-02T08:00:00.000Z",
                                         "2025-03-02T08:00:00.000Z", "",
                                         "2024-12-31T23:59:59.999Z"};
const std::vector<std::string> kTitres = {"",         "Relevé 2", "relevé 10", "Releve 2",
                                          "Zèbre",    "ñandú",    "Nube",      "  ",
                                          "Chantier", "chantier", "10 rue",    "Photos"};

// All draws come from one generator in call order, so the seed fixes the run; adding or moving a
// draw changes everything drawn after it.
class Hasard {
  public:
    explicit Hasard(unsigned graine) : alea_(graine) {}
    int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea_); }
    // Gives a reference into v, which must not be empty: entre(0, -1) would break the
    // distribution's precondition. With a temporary vector, the value has to be copied before the
    // full expression ends.
    template <class T>
    const T& parmi(const std::vector<T>& v) {
        return v[std::size_t(entre(0, int(v.size()) - 1))];
    }
    std::string texte(int nbMots) {
        std::string t;
        for (int i = 0; i < nbMots; ++i) {
            if (i > 0) t += entre(0, 5) == 0 ? "\n" : " ";
            const std::string& m = parmi(kMots);
            // The number goes from 0 to 150, so up to 151 different words share the beginning
            // "ref-".
            t += m == "ref-" ? m + std::to_string(entre(0, 150)) : m;
        }
        return t;
    }

  private:
    std::mt19937 alea_;
};

class ListeIndexee : public ::testing::Test {
  protected:
    // The folder name holds the process id and the test's name, so tests run in parallel do not
    // share a store.
    ListeIndexee()
        : dossierDonnees_(std::filesystem::temp_directory_path() /
                          ("fieldleaf-liste-indexee-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          stockage_(dossierDonnees_),
          horloge_(1'740'000'000'000),
          depot_(stockage_, horloge_) {
        depot_.ouvrir();
    }
    ~ListeIndexee() override { std::filesystem::remove_all(dossierDonnees_); }

    Json noteAuHasard(Hasard& h, const std::string& id) {
        Json blocs = Json::array();
        if (h.entre(0, 3) == 0) {
            blocs.push_back(Json{{"id", id + "p"}, {"type", "photo"}, {"cle", "h"}, {"texte", ""}});
        }
        // d1 to d3 start as live folders, dx as a deleted one and zz is never recorded; null, ""
        // and the number 7 name no folder at all.
        const std::vector<Json> dossiers = {nullptr, "d1", "d2", "d3", "dx", "zz", "", 7};
        // Elements between braces are evaluated left to right, so these draws keep a fixed order
        // and the seed gives the same note again.
        Json note = {{"id", id},
                     {"titre", h.parmi(kTitres)},
                     {"blocs", blocs},
                     {"contenu", h.texte(h.entre(0, 6))},
                     {"statut", h.parmi(kStatuts)},
                     {"dossier_id", h.parmi(dossiers)},
                     {"cree_le", h.parmi(kDates)},
                     {"modifie_le", h.parmi(kDates)},
                     {"supprime", h.entre(0, 9) == 0},
                     {"hlc", "001740000000000:00000:appareil"}};
        if (h.entre(0, 9) == 0) note.erase("statut");
        return note;
    }

    // The listing rules over every record, as the page would be shown them.
    Json attendu(const Json& args) {
        const std::string langue = args.value("langue", "fr");
        const i18n::Localisation textes(langue);
        const std::string photos = textes.traduire("note.photos");
        const std::string sansTitre = textes.traduire("note.sansTitre");
        // Read again at each call, so the reference follows whatever the test has just written.
        const std::vector<Json> notes = stockage_.listerNotes();
        const std::vector<Json> dossiers = depot_.dossiers();
        liste::EtatListe etat{args.value("onglet", "a_traiter"), args.value("recherche", ""),
                              liste::filtreValide(args.value("dossier", "all"), dossiers),
                              args.value("tri", "modif-recent")};
        const auto r = liste::lister(
            notes, etat, dossiers,
            [&](const Json& n) { return titreAffiche(n, photos, sansTitre); }, langue);
        // The window takes rows debut to debut + nombre - 1: with 3 and 2, rows 3 and 4. Since i
        // starts at debut, the unsigned i - debut cannot wrap, and a start past the end gives no
        // rows.
        const std::size_t debut = args.value("debut", 0);
        const std::size_t nombre = args.value("nombre", std::size_t(100000));
        Ids lignes;
        for (std::size_t i = debut; i < r.notes.size() && i - debut < nombre; ++i) {
            lignes.push_back(texteDe(*r.notes[i], "id"));
        }
        // The folder counts are taken over all the notes, whatever the tab and the search of the
        // request.
        Json parDossier = Json::object();
        for (const char* d : {"all", "none"})
            parDossier[d] = liste::nombreDossier(notes, d, dossiers);
        for (const Json* d : liste::dossiersListes(dossiers)) {
            const std::string id = texteDe(*d, "id");
            parDossier[id] = liste::nombreDossier(notes, id, dossiers);
        }
        return Json{{"lignes", lignes},           {"nbLignes", r.notes.size()},
                    {"nbATraiter", r.nbATraiter}, {"nbTraitees", r.nbTraitees},
                    {"nbTous", r.nbTous},         {"filtre", etat.dossier},
                    {"dossiers", parDossier}};
    }

    // Puts the view into the same keys as attendu(), so one comparison covers rows, counts and
    // filter. Rows are reduced to their ids; their other fields are not compared here.
    static Json obtenu(const Json& vue) {
        Ids lignes;
        for (const Json& l : vue["notes"]) lignes.push_back(l["id"]);
        Json parDossier = {{"all", vue["nbToutes"]}, {"none", vue["nbSans"]}};
        for (const Json& d : vue["dossiers"]) parDossier[d["id"].get<std::string>()] = d["nombre"];
        return Json{{"lignes", lignes},
                    {"nbLignes", vue["nbLignes"]},
                    {"nbATraiter", vue["nbATraiter"]},
                    {"nbTraitees", vue["nbTraitees"]},
                    {"nbTous", vue["nbTous"]},
                    {"filtre", vue["filtre"]},
                    {"dossiers", parDossier}};
    }

    Json demandeAuHasard(Hasard& h) {
        const std::vector<std::string> onglets = {"a_traiter", "traite", "tous", "autre"};
        const std::vector<std::string> filtres = {"all", "none", "d1", "d2", "dx", "zz"};
        const std::vector<std::string> tris = {"modif-recent", "modif-ancien", "cree-recent",
                                               "cree-ancien",  "titre-az",     "titre-za",
                                               "inconnu"};
        // The list mixes searches without any word, words that match nothing, parts of words and
        // several words at once, with other case and accents than the stored text.
        const std::vector<std::string> recherches = {
            "",  "",      "",      "e",        "ref",      "REF-1", "ref-12 tab",
            "é", "CÂBLE", "eau",   "étage 1",  "σοφοσ",    "ß",     "b",
            " ", "zzz",   "x ref", "ELEC TAB", "a\u00a0b", "n°",    "2"};
        Json args = {{"onglet", h.parmi(onglets)},
                     {"recherche", h.parmi(recherches)},
                     {"dossier", h.parmi(filtres)},
                     {"tri", h.parmi(tris)},
                     {"langue", h.parmi(std::vector<std::string>{"fr", "en", "es", "de"})}};
        // Two requests in three ask for a window. It may hold zero rows or start past the last
        // match; the others rely on the default values.
        if (h.entre(0, 2) > 0) {
            args["debut"] = h.entre(0, 40);
            args["nombre"] = h.entre(0, 30);
        }
        return args;
    }

    void comparerAuHasard(bool enMemoire);

    // Declaration order matters: the store is built from the path, and the repository from the
    // store and the clock.
    std::filesystem::path dossierDonnees_;
    Stockage stockage_;
    HorlogeReglable horloge_;
    Depot depot_;
};

// `enMemoire`: the notes' words, statuses and folders are read during the
// second round while it writes, as at start, and then searched in memory.
void ListeIndexee::comparerAuHasard(bool enMemoire) {
    // The seed is fixed and `enMemoire` draws nothing, so both tests go through the same notes and
    // requests and differ only in how the words are held.
    Hasard h(20261214);
    for (const char* d : {"d1", "d2", "d3"}) {
        stockage_.enregistrerDossier(Json{
            {"id", d}, {"nom", std::string("Dossier ") + d}, {"supprime", false}, {"hlc", "h"}});
    }
    stockage_.enregistrerDossier(
        Json{{"id", "dx"}, {"nom", "Ancien"}, {"supprime", true}, {"hlc", "h"}});

    // One view serves every round, so whatever it keeps between calls has to follow the writes
    // made in between.
    fieldleaf::VueListe vue(depot_);
    int numero = 0;
    Stockage::MotsLus lu;
    for (int tour = 0; tour < 6; ++tour) {
        if (enMemoire && tour == 1) {
            // The words are read before this round's transactions, so `lu` lacks what they write.
            // Those changes have to be added when the words are installed, or the searches below
            // would miss them.
            ASSERT_TRUE(stockage_.debuterVocabulaire());
            lu = Stockage::lireVocabulaire(stockage_.fichier());
        }
        // Changes between rounds: new notes, rewrites, removals, a folder
        // deleted and one revived, so counts, keys and words must follow.
        {
            Transaction transaction(stockage_);
            for (int i = 0; i < 60; ++i) {
                stockage_.enregistrerNote(noteAuHasard(h, "n" + std::to_string(numero++)));
            }
            for (int i = 0; i < 15 && numero > 0; ++i) {
                // The id may belong to a note already erased, in which case the write brings it
                // back.
                const std::string id = "n" + std::to_string(h.entre(0, numero - 1));
                if (h.entre(0, 3) == 0) {
                    stockage_.effacerNote(id);
                } else {
                    stockage_.enregistrerNote(noteAuHasard(h, id));
                }
            }
            transaction.valider();
        }
        {
            // Rolled back: nothing of it may show.
            Transaction annulee(stockage_);
            // In the second round this also falls between reading the words and installing them,
            // so undone writes must not reach the words in memory either.
            stockage_.enregistrerNote(noteAuHasard(h, "fantome"));
            stockage_.effacerNote("n0");
        }
        if (enMemoire && tour == 1) {
            stockage_.installerVocabulaire(std::move(lu));
            ASSERT_TRUE(stockage_.notesEnMemoire());
        }
        // Even rounds write dx as live and odd rounds write d2 as deleted, which moves their notes
        // into or out of the "none" count without any note being written.
        const char* dossier = tour % 2 ? "d2" : "dx";
        stockage_.enregistrerDossier(
            Json{{"id", dossier}, {"nom", "Repris"}, {"supprime", tour % 2 == 1}, {"hlc", "h"}});

        for (int k = 0; k < 60; ++k) {
            const Json args = demandeAuHasard(h);
            // Found notes looked up one by one, then by walking the sort index.
            for (std::size_t parcours : {std::size_t(100000), std::size_t(0)}) {
                stockage_.reglerParcours(parcours);
                EXPECT_EQ(obtenu(vue(args)), attendu(args))
                    << "tour " << tour << ", parcours " << parcours << ", " << args.dump();
            }
        }
    }
}

TEST_F(ListeIndexee, MemesLignesEtComptesQueLesRegles) {
    comparerAuHasard(false);
}

TEST_F(ListeIndexee, MemesLignesEtComptesEnCherchantEnMemoire) {
    comparerAuHasard(true);
}

// The words a search looks through are read on another thread: what is
// written meanwhile is found too.
TEST_F(ListeIndexee, MotsLusAilleursEtMotsEcritsPendantCeTemps) {
    Hasard h(3);
    for (int i = 0; i < 50; ++i)
        stockage_.enregistrerNote(noteAuHasard(h, "n" + std::to_string(i)));
    stockage_.debuterVocabulaire();
    auto lu = Stockage::lireVocabulaire(stockage_.fichier());
    Json nouvelle = noteAuHasard(h, "nouvelle");
    nouvelle["contenu"] = "Pénétromètre";
    // The random note is deleted one time in ten, which would hide it from the search.
    nouvelle["supprime"] = false;
    stockage_.enregistrerNote(nouvelle);
    stockage_.installerVocabulaire(std::move(lu));
    const Json args = {{"onglet", "tous"}, {"recherche", "penetrom"}};
    EXPECT_EQ(obtenu(vueListe(depot_, args)), attendu(args));
    // No word in kMots contains "penetrom", so only the note written after the reading can match;
    // without this count, two empty lists would also compare equal.
    EXPECT_EQ(vueListe(depot_, args)["nbTous"], 1);
}

TEST_F(ListeIndexee, UnMagasinAncienEstRefaitAvecProgres) {
    Hasard h(7);
    for (int i = 0; i < 1200; ++i)
        stockage_.enregistrerNote(noteAuHasard(h, "n" + std::to_string(i)));
    const Json args = {{"onglet", "tous"}, {"recherche", "tab"}, {"tri", "titre-az"}};
    const Json avant = obtenu(vueListe(depot_, args));
    const std::filesystem::path fichier = stockage_.fichier();

    // As a file of the previous layout: version 3, summaries with their text.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fichier.c_str(), &db), SQLITE_OK);
    // Only the version number is lowered; that is enough for the next opening to rebuild.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=3", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    Stockage rouvert(dossierDonnees_);
    std::vector<double> progres;
    rouvert.ouvrir([&](double p) { progres.push_back(p); });
    // Stops the test here if nothing was reported, because back() on an empty vector is undefined.
    ASSERT_FALSE(progres.empty());
    EXPECT_TRUE(std::is_sorted(progres.begin(), progres.end()));
    EXPECT_EQ(progres.back(), 1.0);
    HorlogeReglable horloge(1'740'000'000'000);
    Depot depot(rouvert, horloge);
    depot.ouvrir();
    // The answer now comes from the rebuilt store through a new repository, and must equal the one
    // taken before the version was lowered.
    EXPECT_EQ(obtenu(vueListe(depot, args)), avant);

    // Opened again: nothing to rebuild.
    progres.clear();
    Stockage encore(dossierDonnees_);
    encore.ouvrir([&](double p) { progres.push_back(p); });
    EXPECT_TRUE(progres.empty());
}

}  // namespace
}  // namespace fieldleaf
