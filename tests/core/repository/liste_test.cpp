/*
 * Checks the listing rules first on records held in memory, then through the view over a real
 * store. The helpers fill in every field of a note or folder, so that a case names only what it
 * tests, and the results are mostly compared as ids in order. In the store tests a hand-driven
 * clock moves before each note made by the fixture's helper, which makes the newest-first order
 * predictable. The last two tests keep one caching view across many changes and hold it against a
 * view computed afresh, so a change that fails to reach the cache shows up.
 */
#include "core/repository/liste.hpp"

#include <gtest/gtest.h>
#include <vips/vips8>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/adresses.hpp"
#include "core/media/vips.hpp"
#include "core/model/derives.hpp"
#include "core/model/horloge.hpp"
#include "core/model/note.hpp"
#include "core/repository/depot.hpp"
#include "core/repository/vue_liste.hpp"
#include "core/store/stockage.hpp"

namespace fieldleaf::liste {
namespace {

// Defaults describe a live note, still to do and in no folder. Designated initializers must follow
// the declaration order, so moving a field breaks the calls that name it. Notes that leave the
// dates alone tie on them.
struct Champs {
    std::string titre = "";
    std::string contenu = "";
    std::string statut = "a_traiter";
    Json dossier = nullptr;
    std::string modifie = "2025-03-01T08:00:00.000Z";
    std::string cree = "2025-01-01T08:00:00.000Z";
    bool supprime = false;
    std::string hlc = "001740000000000:00000:appareil";
};

// Without a text of its own the note takes its title as `contenu`, which is what searches read:
// {.titre = "Mur"} can be found by "mur". A titled note with empty text cannot be built this way.
Json note(std::string id, Champs c) {
    std::string contenu = c.contenu.empty() ? c.titre : c.contenu;
    return Json{{"id", std::move(id)}, {"titre", c.titre},        {"blocs", Json::array()},
                {"contenu", contenu},  {"statut", c.statut},      {"dossier_id", c.dossier},
                {"cree_le", c.cree},   {"modifie_le", c.modifie}, {"supprime", c.supprime},
                {"hlc", c.hlc},        {"appareil", "appareil"}};
}

// `ordre` is the same for every folder, so it cannot decide their order in the tests.
Json dossier(std::string id, std::string nom, bool supprime = false) {
    return Json{{"id", std::move(id)},
                {"nom", std::move(nom)},
                {"ordre", 0},
                {"supprime", supprime},
                {"hlc", "001740000000000:00000:appareil"}};
}

// Fixes the fallback texts: a note with neither title nor card is sorted as "Nouvelle note".
std::string titreDe(const Json& n) {
    return titreAffiche(n, "Photos", "Nouvelle note");
}

// Copies the ids out, so the result stays valid after the records behind the pointers are changed
// or gone.
std::vector<std::string> ids(const std::vector<const Json*>& notes) {
    std::vector<std::string> resultat;
    for (const Json* n : notes) resultat.push_back(texteDe(*n, "id"));
    return resultat;
}

std::vector<std::string> ids(const std::vector<Json>& notes) {
    std::vector<std::string> resultat;
    for (const Json& n : notes) resultat.push_back(texteDe(n, "id"));
    return resultat;
}

// With no folders given, any folder id on a note is unknown, and the note counts as being in none.
ResultatListe listerTout(const std::vector<Json>& notes, EtatListe etat,
                         const std::vector<Json>& dossiers = {}) {
    return lister(notes, etat, dossiers, titreDe, "fr");
}

using Ids = std::vector<std::string>;

TEST(CleRecherche, SansAccentsNiCapitales) {
    // One letter may become two: "ß" gives "ss" and "Œ" gives "oe". "ø" stays, because Unicode
    // does not decompose it into a letter and an accent; hyphens, spaces and digits stay too.
    const struct {
        const char* texte;
        const char* cle;
    } cas[] = {
        {"Éléphant", "elephant"},     {"ÇA VA", "ca va"},       {"Straße", "strasse"},
        {"déjà-vu 42", "deja-vu 42"}, {"ÅNGSTRÖM", "angstrom"}, {"", ""},
        {"Œuvre", "oeuvre"},          {"Ærø", "aerø"},
    };
    for (const auto& c : cas) EXPECT_EQ(cleRecherche(c.texte), c.cle) << c.texte;
}

TEST(Lister, Recherche) {
    // The dates go down from note to note, so the newest-first order is the order of this list.
    const std::vector<Json> notes = {
        note("deux", {.contenu = "Contrôle de l'Électricité générale\nTableaux à vérifier",
                      .modifie = "2025-03-05T00:00:00.000Z"}),
        note("premier",
             {.contenu = "Électricité seulement", .modifie = "2025-03-04T00:00:00.000Z"}),
        note("second", {.contenu = "Tableaux seulement", .modifie = "2025-03-03T00:00:00.000Z"}),
        // Only `contenu` is searched, not the raw title.
        note("titre", {.titre = "Électricité tableaux",
                       .contenu = "autre chose",
                       .modifie = "2025-03-02T00:00:00.000Z"}),
    };
    // Every word must be found, in any order and even inside a longer word: "lectri" matches two
    // notes, but adding "tableau" to "electricite" leaves one. The no-break space separates words
    // too. Its literal is cut in two because the "c" of "controle" would otherwise be read as part
    // of the hexadecimal escape.
    const struct {
        const char* recherche;
        Ids attendu;
    } cas[] = {
        {"ELECTRICITE  TABLEAU", {"deux"}},
        {"tableau electricite", {"deux"}},
        {"lectri", {"deux", "premier"}},
        {"   ", {"deux", "premier", "second", "titre"}},
        {"", {"deux", "premier", "second", "titre"}},
        {"\tTABLEAUX\n", {"deux", "second"}},
        {"tableaux\xC2\xA0"
         "controle",
         {"deux"}},
        {"électricité chose", {}},
        {"introuvable", {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.recherche);
        const ResultatListe r = listerTout(notes, {"tous", c.recherche, "all", "modif-recent"});
        EXPECT_EQ(ids(r.notes), c.attendu);
        // The total counts what the search found, not the whole store.
        EXPECT_EQ(r.nbTous, int(c.attendu.size()));
    }
}

class FiltreDossiers : public ::testing::Test {
  protected:
    // One live and one deleted folder; "d-absent", used by a note below, is in neither state
    // because no such folder is recorded.
    const std::vector<Json> dossiers = {dossier("d-vivant", "Chantier"),
                                        dossier("d-supprime", "Ancien", true)};
    // One note for each relation to a folder: live, deleted, none, unknown, and a deleted note in
    // a live folder. Another test reads them by position, so new ones belong at the end.
    const std::vector<Json> notes = {
        note("rangee", {.dossier = "d-vivant", .modifie = "2025-03-05T00:00:00.000Z"}),
        note("dans-supprime", {.dossier = "d-supprime", .modifie = "2025-03-04T00:00:00.000Z"}),
        note("sans", {.modifie = "2025-03-03T00:00:00.000Z"}),
        note("dossier-inconnu", {.dossier = "d-absent", .modifie = "2025-03-02T00:00:00.000Z"}),
        note("supprimee", {.dossier = "d-vivant", .supprime = true}),
    };
};

TEST_F(FiltreDossiers, NotesSelonLeFiltre) {
    // Notes whose folder is deleted or unknown are found under "none" and not under that folder's
    // own id, so no live note drops out of both. The filter is passed as it is, without
    // filtreValide, which is why "d-supprime" gives an empty list instead of everything.
    const struct {
        const char* filtre;
        Ids attendu;
    } cas[] = {
        {"all", {"rangee", "dans-supprime", "sans", "dossier-inconnu"}},
        {"none", {"dans-supprime", "sans", "dossier-inconnu"}},
        {"d-vivant", {"rangee"}},
        {"d-supprime", {}},
        {"d-absent", {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.filtre);
        const ResultatListe r = listerTout(notes, {"tous", "", c.filtre, "modif-recent"}, dossiers);
        EXPECT_EQ(ids(r.notes), c.attendu);
        EXPECT_EQ(nombreDossier(notes, c.filtre, dossiers), int(c.attendu.size()));
        // For "all" this counts 5 against 4 listed, and for "d-vivant" 2 against 1: the extra one
        // is the deleted note. Under "none" both are 3.
        int passent = 0;
        for (const Json& n : notes) passent += passeFiltre(n, c.filtre, dossiers) ? 1 : 0;
        // passeFiltre alone does not look at the deletion mark.
        EXPECT_EQ(
            passent,
            int(c.attendu.size()) +
                (c.filtre == std::string("all") || c.filtre == std::string("d-vivant") ? 1 : 0));
    }
}

TEST_F(FiltreDossiers, FiltreValideEtDossierEffectif) {
    // Whatever is not "all", "none" or a live folder becomes "all", so a page still holding the id
    // of a deleted folder shows every note and not an empty list.
    const struct {
        const char* filtre;
        const char* valide;
    } filtres[] = {{"all", "all"},        {"none", "none"},    {"d-vivant", "d-vivant"},
                   {"d-supprime", "all"}, {"d-absent", "all"}, {"", "all"}};
    for (const auto& f : filtres) EXPECT_EQ(filtreValide(f.filtre, dossiers), f.valide) << f.filtre;

    EXPECT_EQ(dossierEffectif(notes[0], dossiers), "d-vivant");
    EXPECT_EQ(dossierEffectif(notes[1], dossiers), std::nullopt);
    EXPECT_EQ(dossierEffectif(notes[2], dossiers), std::nullopt);
    EXPECT_EQ(dossierEffectif(notes[3], dossiers), std::nullopt);

    // A deleted folder gives the same empty name as one that was never recorded.
    EXPECT_EQ(nomDossier("d-vivant", dossiers), "Chantier");
    EXPECT_EQ(nomDossier("d-supprime", dossiers), "");
    EXPECT_EQ(nomDossier("d-absent", dossiers), "");
}

TEST(Trier, ClesDeTri) {
    // The three keys give three different orders, so sorting by the wrong field cannot pass. The
    // titles also need digits compared by value (2 before 10) and case ignored ("note 1" comes
    // first).
    const std::vector<Json> notes = {
        note("a", {.titre = "Note 10",
                   .modifie = "2025-03-02T00:00:00.000Z",
                   .cree = "2025-01-03T00:00:00.000Z"}),
        note("b", {.titre = "Note 2",
                   .modifie = "2025-03-03T00:00:00.000Z",
                   .cree = "2025-01-01T00:00:00.000Z"}),
        note("c", {.titre = "note 1",
                   .modifie = "2025-03-01T00:00:00.000Z",
                   .cree = "2025-01-02T00:00:00.000Z"}),
    };
    // An unknown or empty key leaves the incoming order as it is.
    const struct {
        const char* tri;
        Ids attendu;
    } cas[] = {
        {"modif-recent", {"b", "a", "c"}}, {"modif-ancien", {"c", "a", "b"}},
        {"cree-recent", {"a", "c", "b"}},  {"cree-ancien", {"b", "c", "a"}},
        {"titre-az", {"c", "b", "a"}},     {"titre-za", {"a", "b", "c"}},
        {"inconnu", {"a", "b", "c"}},      {"", {"a", "b", "c"}},
    };
    for (const auto& c : cas) EXPECT_EQ(ids(trier(notes, c.tri, titreDe)), c.attendu) << c.tri;
}

TEST(Trier, StableEtSansCasseNiAccents) {
    // "École", "ecole" and "ÉCOLE" compare equal: incoming order stays, both ways.
    const std::vector<Json> notes = {note("1", {.titre = "École"}), note("2", {.titre = "ecole"}),
                                     note("3", {.titre = "Dépôt"}), note("4", {.titre = "ÉCOLE"})};
    EXPECT_EQ(ids(trier(notes, "titre-az", titreDe)), (Ids{"3", "1", "2", "4"}));
    // Descending order turns the comparison round, not the list: equal titles stay 1, 2, 4, where
    // reversing the ascending result would give 4, 2, 1.
    EXPECT_EQ(ids(trier(notes, "titre-za", titreDe)), (Ids{"1", "2", "4", "3"}));
    // Equal dates keep their order too.
    EXPECT_EQ(ids(trier(notes, "modif-recent", titreDe)), (Ids{"1", "2", "3", "4"}));
}

TEST(Trier, TitreAfficheSelonLaLangue) {
    // A note without title nor card sorts under the text of the language.
    const std::vector<Json> notes = {note("vide", {}), note("m", {.titre = "Mur"})};
    const auto titreEn = [](const Json& n) { return titreAffiche(n, "Photos", "New note"); };
    EXPECT_EQ(ids(trier(notes, "titre-az", titreDe, "fr")), (Ids{"m", "vide"}));
    EXPECT_EQ(ids(trier(notes, "titre-az", titreEn, "en")), (Ids{"m", "vide"}));
    // The title comes from the function passed in, so the untitled note moves ahead of "Mur" once
    // its fallback text is "Aaa".
    const auto titreAa = [](const Json& n) { return titreAffiche(n, "Photos", "Aaa"); };
    EXPECT_EQ(ids(trier(notes, "titre-az", titreAa, "en")), (Ids{"vide", "m"}));
}

TEST(Lister, OrdreDesNotesAffichees) {
    // The dates do not follow the list, so a result in the incoming order would be noticed.
    // "Visite" and "visite" compare equal as titles and only their dates separate them.
    const std::vector<Json> notes = {
        note("dix", {.titre = "Relevé 10", .modifie = "2025-03-04T00:00:00.000Z"}),
        note("ancienne", {.titre = "Visite", .modifie = "2025-03-01T00:00:00.000Z"}),
        note("deux", {.titre = "Relevé 2", .modifie = "2025-03-02T00:00:00.000Z"}),
        note("recente", {.titre = "visite", .modifie = "2025-03-05T00:00:00.000Z"}),
        note("un", {.titre = "relevé 1", .modifie = "2025-03-03T00:00:00.000Z"}),
    };
    const struct {
        const char* tri;
        Ids attendu;
    } cas[] = {
        // Same title: most recently modified first.
        {"titre-az", {"un", "deux", "dix", "recente", "ancienne"}},
        {"titre-za", {"recente", "ancienne", "dix", "deux", "un"}},
        {"modif-ancien", {"ancienne", "deux", "un", "dix", "recente"}},
        // An unknown key leaves the most recent first.
        {"au-hasard", {"recente", "dix", "un", "deux", "ancienne"}},
    };
    for (const auto& c : cas) {
        const ResultatListe r = listerTout(notes, {"tous", "", "all", c.tri});
        EXPECT_EQ(ids(r.notes), c.attendu) << c.tri;
    }
}

TEST(Lister, OngletsEtCompteurs) {
    const std::vector<Json> notes = {
        note("a1", {.contenu = "pompe à chaleur", .statut = "a_traiter"}),
        note("t1", {.contenu = "Pompe de relevage", .statut = "traite"}),
        note("t2", {.contenu = "pompe", .statut = "traite"}),
        note("a2", {.contenu = "chaudière", .statut = "a_traiter"}),
        note("t3", {.contenu = "escalier", .statut = "traite"}),
        note("sup", {.contenu = "pompe", .statut = "traite", .supprime = true}),
    };
    // Counters follow the search but not the tab: "pompe" gives 1 and 2 under all three tabs,
    // while only the rows change. The deleted note matches it as well; if it were counted, the
    // second number would be 3.
    const struct {
        const char* onglet;
        const char* recherche;
        Ids attendu;
        int nbATraiter, nbTraitees;
    } cas[] = {
        {"traite", "POMPE", {"t1", "t2"}, 1, 2},     {"a_traiter", "pompe", {"a1"}, 1, 2},
        {"tous", "pompe", {"a1", "t1", "t2"}, 1, 2}, {"traite", "", {"t1", "t2", "t3"}, 2, 3},
        {"a_traiter", "", {"a1", "a2"}, 2, 3},       {"traite", "grue", {}, 0, 0},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.onglet) + " / " + c.recherche);
        const ResultatListe r = listerTout(notes, {c.onglet, c.recherche, "all", "modif-recent"});
        EXPECT_EQ(ids(r.notes), c.attendu);
        EXPECT_EQ(r.nbATraiter, c.nbATraiter);
        EXPECT_EQ(r.nbTraitees, c.nbTraitees);
        EXPECT_EQ(r.nbTous, c.nbATraiter + c.nbTraitees);
    }
}

TEST(DossiersListes, ParNomChiffresParValeur) {
    // Plain text order would put "Chantier 10" before "Chantier 9". The deleted folder must be
    // left out, not sorted among the others.
    const std::vector<Json> dossiers = {
        dossier("d10", "Chantier 10"),
        dossier("d9", "Chantier 9"),
        dossier("x", "Chantier 5", true),
        dossier("d1", "Chantier 1"),
    };
    EXPECT_EQ(ids(dossiersListes(dossiers)), (Ids{"d1", "d9", "d10"}));
}

TEST(DossiersListes, CasseEtAccentsComptent) {
    // Distinct names keep one order whatever the order they come in: they do
    // not compare equal, as they would if case and accents were ignored.
    std::vector<Json> dossiers = {dossier("1", "ete"), dossier("2", "Été"), dossier("3", "Ete"),
                                  dossier("4", "été")};
    const Ids ordre = ids(dossiersListes(dossiers));
    // If two names compared equal, a stable sort would now give them in the reversed order and the
    // next check would fail. The ids in `ordre` are copies, so reversing the folders does not
    // touch them.
    std::reverse(dossiers.begin(), dossiers.end());
    EXPECT_EQ(ids(dossiersListes(dossiers)), ordre);
    EXPECT_EQ(ordre.front(), "1");
}

TEST(Lister, ChampsManquantsOuMalFormes) {
    // Records may lack fields or hold the wrong type; the listing has to read them without
    // throwing.
    const std::vector<Json> notes = {
        Json{{"id", "nu"}},
        Json{{"id", "bizarre"},
             {"contenu", 3},
             {"statut", nullptr},
             {"dossier_id", 7},
             {"modifie_le", false}},
        note("normale", {.contenu = "texte"}),
    };
    // The numeric folder id counts as no folder, so all three notes pass "none"; a missing or null
    // status counts as still to do.
    const ResultatListe r = listerTout(notes, {"tous", "", "none", "titre-az"});
    EXPECT_EQ(r.nbTous, 3);
    EXPECT_EQ(r.nbATraiter, 3);
    EXPECT_EQ(r.notes.size(), 3u);
    EXPECT_EQ(ids(listerTout(notes, {"tous", "texte", "all", "modif-recent"}).notes),
              Ids{"normale"});
}

// The bridge view over a real store in a temporary folder.
class VueListe : public ::testing::Test {
  protected:
    // Path, store, clock and repository are built in that order, each from the ones before it. The
    // process id and the test's name keep the folders of parallel runs apart.
    VueListe()
        : dossierDonnees_(std::filesystem::temp_directory_path() /
                          ("fieldleaf-liste-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          stockage_(dossierDonnees_),
          horloge_(1'740'000'000'000),
          depot_(stockage_, horloge_) {
        depot_.ouvrir();
    }
    ~VueListe() override { std::filesystem::remove_all(dossierDonnees_); }

    // Makes a small grey image in memory, so no image file is needed. libvips has to be
    // initialised before the first image call; the cast brings the pixels back to 8 bits after the
    // addition.
    static std::string jpeg() {
        media::initialiserVips();
        void* tampon = nullptr;
        std::size_t taille = 0;
        (vips::VImage::black(32, 24) + 128)
            .cast(VIPS_FORMAT_UCHAR)
            .write_to_buffer(".jpg", &tampon, &taille);
        // The bytes are copied with their length, as a JPEG may contain zero bytes, and only then
        // is the buffer freed. It was allocated by libvips through GLib, hence g_free.
        std::string octets(static_cast<const char*>(tampon), taille);
        g_free(tampon);
        return octets;
    }

    // A new note, one millisecond after the previous change.
    std::string creer(std::string_view titre, const Json& dossier = nullptr) {
        // Without this step two notes made in a row would carry the same dates, and the
        // newest-first checks would no longer have one right answer.
        horloge_.avancerDe(1);
        const std::string id = texteDe(depot_.creer(dossier), "id");
        // With an empty title the note stays exactly as the repository created it, which is how
        // tests get an untitled one.
        if (!titre.empty()) depot_.titre(id, titre);
        return id;
    }

    // Calls the function, not a view that is kept, so the caching tests can use it as their
    // reference.
    Json vue(Json arguments) { return vueListe(depot_, arguments); }

    static Ids idsDe(const Json& resultat) {
        Ids ids;
        for (const Json& ligne : resultat["notes"]) ids.push_back(ligne["id"]);
        return ids;
    }

    std::filesystem::path dossierDonnees_;
    Stockage stockage_;
    HorlogeReglable horloge_;
    Depot depot_;
};

TEST_F(VueListe, FormeDeLaVue) {
    // Created in the opposite of the expected order: by value, "Chantier 9" must come first in the
    // view.
    const std::string chantier = depot_.creerDossier("Chantier 10");
    const std::string atelier = depot_.creerDossier("Chantier 9");
    const std::string toiture = creer("Toiture", chantier);
    depot_.ajouterPhoto(toiture, jpeg(), std::nullopt);
    const std::string sansTitre = creer("");
    const std::string faite = creer("Façade", atelier);
    depot_.statut(faite, "traite");

    const Json r = vue({{"onglet", "tous"},
                        {"recherche", ""},
                        {"dossier", "all"},
                        {"tri", "modif-recent"},
                        {"langue", "en"}});
    // The rows are read by position below, so a wrong order stops the test here.
    ASSERT_EQ(idsDe(r), (Ids{faite, sansTitre, toiture}));
    EXPECT_EQ(r["nbATraiter"], 2);
    EXPECT_EQ(r["nbTraitees"], 1);
    EXPECT_EQ(r["nbTous"], 3);
    EXPECT_EQ(r["filtre"], "all");
    EXPECT_EQ(r["nbToutes"], 3);
    EXPECT_EQ(r["nbSans"], 1);
    EXPECT_EQ(r["dossiers"], (Json{{{"id", atelier}, {"nom", "Chantier 9"}, {"nombre", 1}},
                                   {{"id", chantier}, {"nom", "Chantier 10"}, {"nombre", 1}}}));

    const Json stockee = *depot_.lire(toiture);
    const Json& ligne = r["notes"][2];
    std::vector<std::string> cles;
    // Fixes both the set of keys and their order: a row must not carry the note's text, blocks or
    // `hlc`.
    for (const auto& [cle, valeur] : ligne.items()) cles.push_back(cle);
    EXPECT_EQ(cles, (Ids{"id", "titre", "statut", "dossier", "cree_le", "modifie_le", "vignette",
                         "photo"}));
    EXPECT_EQ(ligne["titre"], "Toiture");
    EXPECT_EQ(ligne["statut"], "a_traiter");
    EXPECT_EQ(ligne["dossier"], chantier);
    EXPECT_EQ(ligne["cree_le"], stockee["cree_le"]);
    EXPECT_EQ(ligne["modifie_le"], stockee["modifie_le"]);
    EXPECT_EQ(ligne["vignette"], std::string(kAdresseFichiers) + *premierePhoto(stockee));
    EXPECT_EQ(ligne["photo"], true);

    EXPECT_EQ(r["notes"][1]["titre"], "New note");
    EXPECT_EQ(r["notes"][1]["vignette"], nullptr);
    EXPECT_EQ(r["notes"][1]["photo"], false);
    EXPECT_EQ(r["notes"][1]["dossier"], nullptr);
    // The same untitled note takes its text from the language of each request, so that text cannot
    // be a stored one.
    EXPECT_EQ(vue({{"langue", "fr"}, {"onglet", "tous"}})["notes"][1]["titre"], "Nouvelle note");
}

TEST_F(VueListe, PhotoDontLeContenuEstAilleurs) {
    const std::string id = creer("Relevé");
    depot_.ajouterPhoto(id, jpeg(), std::nullopt);
    // Removes the image's content while the note still refers to it: the row keeps `photo` true
    // but has no thumbnail address to show.
    stockage_.effacerFichier(*premierePhoto(*depot_.lire(id)));

    const Json ligne = vue({{"onglet", "tous"}})["notes"][0];
    EXPECT_EQ(ligne["vignette"], nullptr);
    EXPECT_EQ(ligne["photo"], true);
}

TEST_F(VueListe, DossierSupprime) {
    const std::string garde = depot_.creerDossier("Garde");
    const std::string parti = depot_.creerDossier("Parti");
    const std::string rangee = creer("Rangée", garde);
    const std::string sans = creer("Sans dossier");
    depot_.supprimerDossier(parti);
    // Arrived from a phone that had not seen the deletion yet.
    Json recue = *depot_.lire(sans);
    // A new id makes this a second note, so recevoir() adds one instead of updating the note it
    // was copied from.
    recue["id"] = "8c1f0000-0000-4000-8000-000000000001";
    recue["dossier_id"] = parti;
    recue["titre"] = "Sans dossier, reçue";
    recue["hlc"] = "001740000000500:00000:telephone";
    ASSERT_EQ(depot_.recevoir(Json::array({recue}), Json::array()), 1);
    const std::string orpheline = recue["id"];

    // The filter names the deleted folder, so it falls back to "all" and the three notes are
    // listed. `nbSans` is 2: the note without folder and the one that points to the deleted
    // folder.
    const Json tout = vue({{"onglet", "tous"}, {"dossier", parti}});
    EXPECT_EQ(tout["filtre"], "all");
    EXPECT_EQ(tout["nbTous"], 3);
    EXPECT_EQ(tout["nbToutes"], 3);
    EXPECT_EQ(tout["nbSans"], 2);
    EXPECT_EQ(tout["dossiers"].size(), 1u);
    EXPECT_EQ(tout["dossiers"][0]["id"], garde);

    const Json sansDossier = vue({{"onglet", "tous"}, {"dossier", "none"}, {"tri", "titre-az"}});
    EXPECT_EQ(sansDossier["filtre"], "none");
    EXPECT_EQ(idsDe(sansDossier), (Ids{sans, orpheline}));
    // The row gives null although the record received names a folder, so the page never gets the
    // id of a deleted one.
    EXPECT_EQ(sansDossier["notes"][1]["dossier"], nullptr);

    const Json dansGarde = vue({{"onglet", "tous"}, {"dossier", garde}});
    EXPECT_EQ(idsDe(dansGarde), Ids{rangee});
}

TEST_F(VueListe, RechercheEtOnglet) {
    const std::string a = creer("Électricité du garage");
    const std::string b = creer("Tableau électrique");
    depot_.statut(b, "traite");
    creer("Plomberie");

    // Two notes match, one per status, so the counters read 1, 1 and 2 while the tab shows a
    // single row; "Plomberie" counts nowhere.
    const Json r = vue({{"onglet", "traite"}, {"recherche", "ELECTRI"}});
    EXPECT_EQ(idsDe(r), Ids{b});
    EXPECT_EQ(r["nbATraiter"], 1);
    EXPECT_EQ(r["nbTraitees"], 1);
    EXPECT_EQ(r["nbTous"], 2);
    EXPECT_EQ(idsDe(vue({{"recherche", "garage electricite"}})), Ids{a});
}

TEST_F(VueListe, ArgumentsRefuses) {
    // In turn: not an object, fields of the wrong type, languages that are not accepted ("auto"
    // included), then a negative, textual or fractional window.
    const Json cas[] = {
        Json::array({"tous"}), {{"onglet", 3}},    {{"recherche", Json::array()}},
        {{"tri", true}},       {{"langue", "xx"}}, {{"langue", "auto"}},
        {{"debut", -1}},       {{"nombre", "3"}},  {{"nombre", 1.5}},
    };
    for (const Json& arguments : cas) {
        EXPECT_THROW(vue(arguments), std::invalid_argument) << arguments.dump();
    }
    // No arguments at all is a valid request: every field has a default.
    EXPECT_NO_THROW(vue(nullptr));
    EXPECT_NO_THROW(vue(Json::object()));
}

// The page asks for the first rows, then the rest: the windows put together
// are the whole list, and the counts do not depend on the window.
TEST_F(VueListe, FenetreDeLignes) {
    Ids tous;
    // Each new note goes to the front, since the newest is listed first.
    for (int i = 0; i < 5; ++i) tous.insert(tous.begin(), creer("Note " + std::to_string(i)));
    const Json entier = vue({{"onglet", "tous"}});
    ASSERT_EQ(idsDe(entier), tous);
    EXPECT_EQ(entier["nbLignes"], 5);

    // The bounds are Json so that a case can pass null, which acts like a bound that was not
    // given.
    struct Cas {
        Json debut;
        Json nombre;
        Ids attendu;
    };
    // A window reaching past the end is cut: from 4, ten rows asked give one. Starting at 5, the
    // length of the list, or beyond it gives an empty list and no error.
    const Cas cas[] = {
        {nullptr, 2, {tous[0], tous[1]}},
        {2, nullptr, {tous[2], tous[3], tous[4]}},
        {1, 2, {tous[1], tous[2]}},
        {4, 10, {tous[4]}},
        {5, nullptr, {}},
        {9, 1, {}},
        {0, 0, {}},
    };
    for (const Cas& c : cas) {
        const Json r = vue({{"onglet", "tous"}, {"debut", c.debut}, {"nombre", c.nombre}});
        EXPECT_EQ(idsDe(r), c.attendu) << c.debut << " " << c.nombre;
        EXPECT_EQ(r["nbLignes"], 5);
        EXPECT_EQ(r["nbTous"], 5);
        EXPECT_EQ(r["nbToutes"], 5);
    }
}

TEST_F(VueListe, VueEnCacheSuitChaqueChangement) {
    // The full name is needed because the fixture is itself called VueListe and hides the class.
    fieldleaf::VueListe enCache(depot_);
    const Json tous = {{"onglet", "tous"}, {"tri", "titre-az"}};
    // Asks the kept view and a fresh one for the same list and expects the whole answers to be
    // equal, then returns the ids so each step can also be held against a list written by hand.
    auto memeVue = [&] {
        const Json attendu = vue(tous);
        EXPECT_EQ(enCache(tous), attendu);
        return idsDe(attendu);
    };
    const std::string a = creer("Alpha");
    EXPECT_EQ(memeVue(), Ids{a});

    // Created, not yet notified: the clock moved.
    horloge_.avancerDe(1);
    const std::string vide = texteDe(depot_.creer(), "id");
    EXPECT_EQ(memeVue(), (Ids{a, vide}));

    // Thrown away (a stamped deletion): the removal is notified.
    ASSERT_TRUE(depot_.jeterSiVide(vide));
    EXPECT_EQ(memeVue(), Ids{a});

    const std::string d = depot_.creerDossier("Dossier");
    depot_.ranger(a, d);
    // This request has another filter than `tous`, so the kept view must not answer it with what
    // it prepared for the previous one.
    EXPECT_EQ(enCache({{"dossier", d}, {"onglet", "tous"}})["nbTous"], 1);
    depot_.supprimerDossier(d);
    EXPECT_EQ(memeVue(), Ids{a});
    EXPECT_EQ(enCache(tous)["dossiers"], Json::array());

    depot_.titre(a, "Zêta");
    const std::string b = creer("Bêta");
    depot_.statut(b, "traite");
    EXPECT_EQ(memeVue(), (Ids{b, a}));
    // The trash then holds 1, not 2: the empty note thrown away earlier is not counted there.
    depot_.supprimer(b);
    EXPECT_EQ(memeVue(), Ids{a});
    // The trash's count follows deletions and their way back.
    EXPECT_EQ(enCache(tous)["nbCorbeille"], 1);
    depot_.restaurerNote(b);
    EXPECT_EQ(enCache(tous)["nbCorbeille"], 0);
    depot_.supprimer(b);
    EXPECT_EQ(memeVue(), Ids{a});

    // The search key follows the text: the old word no longer finds the note.
    const Json nord = {{"onglet", "tous"}, {"recherche", "nord"}};
    const std::string carte = depot_.ajouterTexte(a, std::nullopt);
    // The text is written twice on the same card, so the second writing has to replace the first
    // word in the index, not add to it.
    depot_.texte(a, carte, "chantier nord");
    EXPECT_EQ(idsDe(enCache(nord)), Ids{a});
    depot_.texte(a, carte, "chantier sud");
    EXPECT_EQ(idsDe(enCache(nord)), Ids{});
    EXPECT_EQ(idsDe(enCache({{"onglet", "tous"}, {"recherche", "SUD"}})), Ids{a});
}

// A merge bigger than the store's journal of changes is read again whole.
TEST_F(VueListe, VueEnCacheApresUneGrandeFusion) {
    fieldleaf::VueListe enCache(depot_);
    const std::string a = creer("Alpha");
    // Prepares the view before the merge, so it holds a state that the 3000 notes make out of
    // date.
    enCache.preparer();
    EXPECT_EQ(enCache({{"onglet", "tous"}})["nbTous"], 1);

    Json recues = Json::array();
    for (int i = 0; i < 3000; ++i) {
        char hlc[80];
        // Zero padding gives every stamp the same width, so comparing them as text agrees with
        // comparing the numbers. The largest value, 1'800'002'999, still fits an int as %d
        // requires.
        std::snprintf(hlc, sizeof hlc, "%015d:%05d:telephone", 1'800'000'000 + i, 0);
        Json n = nouvelleNote("r" + std::to_string(10000 + i), "telephone", hlc,
                              "2025-03-01T08:15:30.123Z", nullptr);
        n["titre"] = "Reçue " + std::to_string(i);
        // Received notes are written out in full here, `contenu` included, because that is the
        // field the search reads.
        n["contenu"] = n["titre"];
        recues.push_back(std::move(n));
    }
    ASSERT_EQ(depot_.recevoir(recues, Json::array()), 3000);
    // Ids start at r10000 and titles at 0, so "recue 2999" must find r12999 alone.
    const Json apres = enCache({{"onglet", "tous"}, {"recherche", "recue 2999"}});
    EXPECT_EQ(idsDe(apres), Ids{"r12999"});
    EXPECT_EQ(enCache({{"onglet", "tous"}})["nbTous"], 3001);
    EXPECT_EQ(enCache({{"onglet", "tous"}}), vue({{"onglet", "tous"}}));

    // Deleted on the phone: a stamp greater than the note's own.
    Json supprimee = *depot_.lire("r10000");
    supprimee["supprime"] = true;
    // Greater than the 000001800000000 the note arrived with; the deletion is accepted and the
    // total goes from 3001 to 3000.
    supprimee["hlc"] = "000001900000000:00000:telephone";
    ASSERT_EQ(depot_.recevoir(Json::array({supprimee}), Json::array()), 1);
    EXPECT_EQ(enCache({{"onglet", "tous"}})["nbTous"], 3000);
    (void)a;
}

}  // namespace
}  // namespace fieldleaf::liste
