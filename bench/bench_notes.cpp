// Figures for the note list, merging, full reads and photo intake over a
// store of 10,000 generated notes. Prints medians and their ratio to a plain
// baseline measured in the same run; it never fails on a figure.
//
//   bench_notes [--notes N] [--runs R]
//   bench_notes --notes N --remplir DIR   (only fills a store in DIR and keeps it,
//                                          for the page benchmarks)

#include <sqlite3.h>
#include <unistd.h>
#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/media/photo.hpp"
#include "core/media/vips.hpp"
#include "core/model/derives.hpp"
#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/model/note.hpp"
#include "core/repository/depot.hpp"
#include "core/repository/vue_liste.hpp"
#include "core/store/mots_notes.hpp"
#include "core/store/stockage.hpp"
#include "core/sync/gestionnaire_synchro.hpp"
#include "core/sync/veille.hpp"

namespace fs = std::filesystem;
using fieldleaf::Json;

namespace {

// Vocabulary of site notes, most common first, accents included so that
// search keys take the slow path as they do on real French text.
const std::vector<std::string> kMots = {
    "le",
    "la",
    "les",
    "de",
    "du",
    "des",
    "et",
    "à",
    "au",
    "sur",
    "sous",
    "dans",
    "avec",
    "pour",
    "avant",
    "après",
    "côté",
    "est",
    "chantier",
    "électricité",
    "tableau",
    "câble",
    "gaine",
    "prise",
    "interrupteur",
    "éclairage",
    "façade",
    "toiture",
    "étanchéité",
    "plâtre",
    "cloison",
    "menuiserie",
    "fenêtre",
    "porte",
    "escalier",
    "palier",
    "dalle",
    "béton",
    "ferraillage",
    "coffrage",
    "réservation",
    "fourreau",
    "plomberie",
    "évacuation",
    "chauffe-eau",
    "radiateur",
    "chaudière",
    "ventilation",
    "conduit",
    "réseau",
    "regard",
    "tranchée",
    "remblai",
    "isolation",
    "laine",
    "doublage",
    "faux-plafond",
    "carrelage",
    "faïence",
    "peinture",
    "enduit",
    "reprise",
    "fissure",
    "humidité",
    "infiltration",
    "contrôle",
    "vérifier",
    "mesurer",
    "commander",
    "livrer",
    "poser",
    "déposer",
    "remplacer",
    "réparer",
    "nettoyer",
    "protéger",
    "signaler",
    "niveau",
    "cote",
    "hauteur",
    "largeur",
    "longueur",
    "épaisseur",
    "client",
    "architecte",
    "électricien",
    "plombier",
    "maçon",
    "peintre",
    "nord",
    "sud",
    "ouest",
    "rez-de-chaussée",
    "étage",
    "sous-sol",
    "garage",
    "cuisine",
    "salle",
    "chambre",
    "séjour",
    "bureau",
    "local",
    "technique",
    "compteur",
    "disjoncteur",
    "différentiel",
    "terre",
};
const std::vector<std::string> kTitres = {
    "Visite chantier",   "Réunion de chantier", "Relevé",      "Réception travaux",
    "Levée de réserves", "Diagnostic",          "Métré",       "Compte rendu",
    "Point électricité", "Contrôle plomberie",  "Appartement", "Maison",
};

// Draws whole random notes from one engine, alea_. The seed fixes the words, titles and shapes,
// while ids come from nouvelId and not from alea_. Each draw advances the engine, so adding,
// removing or reordering one changes whatever is generated after it for the same seed.
class Generateur {
  public:
    explicit Generateur(unsigned graine) : alea_(graine), zipf_(poidsZipf()) {}

    // Both ends are included, so entre(0, 9) == 0 holds one time in ten. Needs a <= b.
    int entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea_); }

    // Words drawn with a Zipf law, as in real text: a few very common ones,
    // most of them rare, so a search for two words finds a few notes.
    std::string phrase(int nbMots) {
        // Zero words give an empty string, which the capital letter below must check for.
        std::string texte;
        for (int i = 0; i < nbMots; ++i) {
            // One separator in twelve ends a sentence and starts a new line.
            if (i > 0) texte += (entre(0, 11) == 0) ? ".\n" : " ";
            texte += kMots[zipf_(alea_)];
        }
        // Only the first byte is raised: "tableau" becomes "Tableau", while "étage" starts with a
        // two-byte UTF-8 character that toupper leaves alone in the C locale. The cast is needed
        // because a negative char is undefined for toupper.
        if (!texte.empty()) texte[0] = char(std::toupper(static_cast<unsigned char>(texte[0])));
        return texte;
    }

    std::string titre() {
        if (entre(0, 9) == 0) return "";  // named after its first card
        // Twelve titles times 250 numbers give 3,000 combinations, so a store of 10,000 notes
        // holds many equal titles and a sort by title meets ties.
        return kTitres[std::size_t(entre(0, int(kTitres.size()) - 1))] + " " +
               std::to_string(entre(1, 250));
    }

    // Adds 0 to 300 whole days and a time within the day. The days are widened to 64 bits before
    // the product: 300 x 86,400,000 is 25,920,000,000, far beyond an int.
    std::string instant(std::int64_t depuisMs) {
        return fieldleaf::instantIso(depuisMs + std::int64_t(entre(0, 300)) * 86'400'000 +
                                     entre(0, 86'399'999));
    }

    // 5 to 20 cards of realistic length; some groups and some photos.
    Json cartes(const std::vector<std::string>& photos) {
        // The heads of groups come on top of nombre, so the array can hold more than 20 entries.
        Json blocs = Json::array();
        const int nombre = entre(5, 20);
        std::string groupe;
        int restantDansGroupe = 0;
        for (int i = 0; i < nombre; ++i) {
            // A group opens one time in seven, and only once the previous one is used up, so
            // groups neither nest nor overlap. Its head goes in just before its first card. One
            // opened on the last turn gets a single card, whatever was drawn for
            // restantDansGroupe.
            if (restantDansGroupe == 0 && entre(0, 6) == 0) {
                groupe = fieldleaf::nouvelId();
                restantDansGroupe = entre(2, 4);
                blocs.push_back(
                    Json{{"id", groupe}, {"type", "groupe"}, {"texte", phrase(entre(1, 3))}});
            }
            Json carte;
            // With no photos the draw is skipped altogether, so the same seed gives another
            // sequence of notes with an empty list than with a filled one.
            if (!photos.empty() && entre(0, 5) == 0) {
                // Half of the photo cards get a caption, the others an empty text. The key is
                // picked from the given list, so pictures are shared between many cards.
                carte = Json{{"id", fieldleaf::nouvelId()},
                             {"type", "photo"},
                             {"texte", entre(0, 1) ? phrase(entre(3, 15)) : ""},
                             {"cle", photos[std::size_t(entre(0, int(photos.size()) - 1))]}};
            } else {
                carte = Json{{"id", fieldleaf::nouvelId()},
                             {"type", "texte"},
                             {"texte", phrase(entre(4, 40))}};
            }
            // Membership is the head's id copied into the card. The countdown touches cards alone,
            // as the head was pushed without reaching this point.
            if (restantDansGroupe > 0) {
                carte["groupe"] = groupe;
                --restantDansGroupe;
            }
            blocs.push_back(std::move(carte));
        }
        return blocs;
    }

    // The caller supplies the stamp and the folder, null meaning no folder. The rest is drawn
    // here, in an order that matters: the search text is derived from the note and needs its title
    // and cards in place.
    Json note(const std::string& appareil, const std::string& hlc, const Json& dossier,
              const std::vector<std::string>& photos) {
        const std::string cree = instant(1'700'000'000'000);
        Json n = fieldleaf::nouvelleNote(fieldleaf::nouvelId(), appareil, hlc, cree, dossier);
        n["titre"] = titre();
        n["blocs"] = cartes(photos);
        // Must follow titre and blocs: computed earlier, the search text would miss what they add.
        n["contenu"] = fieldleaf::texteRecherche(n);
        // About one note in three is done, the rest are to do.
        n["statut"] = entre(0, 2) == 0 ? "traite" : "a_traiter";
        // The two instants are drawn independently, and ISO texts of one format sort as their
        // dates do, so the larger text is the later one. When the second draw falls before cree,
        // both dates are equal and a note is not modified before its creation.
        n["modifie_le"] = std::max(cree, instant(1'700'000'000'000));
        return n;
    }

  private:
    // The word at index i weighs 1 / (i + 1): "le" weighs 1, "la" 1/2, "chantier" at index 18
    // weighs 1/19. The distribution normalises the weights itself. The order of kMots therefore
    // sets the frequencies. Static, because the constructor calls it while the object is still
    // being built.
    static std::discrete_distribution<std::size_t> poidsZipf() {
        std::vector<double> poids;
        for (std::size_t rang = 1; rang <= kMots.size(); ++rang)
            poids.push_back(1.0 / double(rang));
        return {poids.begin(), poids.end()};
    }

    std::mt19937 alea_;
    // Yields an index into kMots, from 0 to its size less one.
    std::discrete_distribution<std::size_t> zipf_;
};

// Resident memory of this process (VmRSS), in MiB.
double residentMio() {
    FILE* f = std::fopen("/proc/self/status", "r");
    // Without /proc the figure is 0 and the benchmark goes on.
    if (f == nullptr) return 0;
    char ligne[256];
    double kio = 0;
    while (std::fgets(ligne, sizeof ligne, f) != nullptr) {
        // atof skips the blanks after the label and stops at the unit: "VmRSS:  204800 kB" gives
        // 204800, hence 200 MiB.
        if (std::strncmp(ligne, "VmRSS:", 6) == 0) kio = std::atof(ligne + 6);
    }
    std::fclose(f);
    return kio / 1024;
}

// CPU time of the whole process, summed over threads: on a shared machine it
// shows the work done even while the wall clock waits for a core.
double cpuMs() {
    // The absolute value means little by itself; mesurer uses the difference between two readings.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One timed call: wall-clock and CPU milliseconds. cpu may exceed ms when several threads work at
// once.
struct Mesure {
    double ms = 0;
    double cpu = 0;
};

// Runs f once. The CPU readings enclose the wall-clock ones, and the braces evaluate left to
// right, so the second CPU reading comes last. Whatever f needs prepared must be done before the
// call, or it counts.
Mesure mesurer(const std::function<void()>& f) {
    const double cpu = cpuMs();
    const auto debut = std::chrono::steady_clock::now();
    f();
    const auto fin = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(fin - debut).count(), cpuMs() - cpu};
}

// Takes a copy because it sorts. Needs at least one value. An even count averages the two middle
// ones: {3, 1, 2, 10} sorts to 1, 2, 3, 10 and gives 2.5.
double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The two medians are taken apart, so the pair returned may match no single run: (1, 9), (2, 7),
// (3, 8) give ms 2 and cpu 8.
Mesure mediane(const std::vector<Mesure>& mesures) {
    std::vector<double> ms;
    std::vector<double> cpu;
    for (const Mesure& m : mesures) {
        ms.push_back(m.ms);
        cpu.push_back(m.cpu);
    }
    return {mediane(ms), mediane(cpu)};
}

// Calls f essais times in a row on the same state, so whatever a run leaves behind, such as a
// filled cache, serves the next ones. essais must be at least 1.
Mesure medianeDe(int essais, const std::function<void()>& f) {
    std::vector<Mesure> mesures;
    for (int i = 0; i < essais; ++i) mesures.push_back(mesurer(f));
    return mediane(mesures);
}

// The baseline of the store figures: read every row's text with SQLite alone.
Mesure scanSqlite(const fs::path& base, int essais, std::size_t& octetsLus) {
    sqlite3* db = nullptr;
    // A connection of its own, read-only, so the baseline goes through none of the store's code
    // and cannot alter the notes.
    sqlite3_open_v2(base.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* requete = nullptr;
    sqlite3_prepare_v2(db, "SELECT valeur FROM notes", -1, &requete, nullptr);
    const Mesure m = medianeDe(essais, [&] {
        // Cleared at each run, so the caller gets the bytes of one scan and not their sum over all
        // runs.
        octetsLus = 0;
        while (sqlite3_step(requete) == SQLITE_ROW) {
            // strlen walks the whole text, so the scan pays for reaching every byte of a row and
            // not just for stepping over it.
            octetsLus +=
                std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(requete, 0)));
        }
        // Rewinds the statement; without it the next run would not start cleanly from the first
        // row.
        sqlite3_reset(requete);
    });
    // The statement goes first, since sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(requete);
    sqlite3_close(db);
    return m;
}

// 5000 as "5,000", as the figures are printed.
std::string milliers(int n) {
    const std::string chiffres = std::to_string(n);
    std::string texte;
    for (std::size_t i = 0; i < chiffres.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: in 12345, at i = 2 three
        // digits remain, giving "12,345". Meant for counts, so n is not negative.
        if (i > 0 && (chiffres.size() - i) % 3 == 0) texte += ',';
        texte += chiffres[i];
    }
    return texte;
}

// Prints one row of the table, with the wall and CPU ratios to base. A baseline passes itself and
// shows x1.00. A cibleMs of 0 means no target; otherwise the wall time must be strictly below it,
// and a miss is printed without changing the exit code.
void ligne(const char* nom, Mesure m, Mesure base, const char* nomBase, double cibleMs) {
    std::printf("%-42s %8.1f ms (cpu %7.1f)  x%6.2f (cpu x%6.2f) %-15s", nom, m.ms, m.cpu,
                m.ms / base.ms, m.cpu / base.cpu, nomBase);
    if (cibleMs > 0) {
        std::printf(" target < %.0f ms: %s", cibleMs, m.ms < cibleMs ? "met" : "MISSED");
    }
    std::printf("\n");
}

// Makes a JPEG of the given size in memory. The three bands get separate noise, so the picture has
// colour grain and not just grey.
std::string photoJpeg(int largeur, int hauteur) {
    using vips::VImage;
    // Blurred noise over a gradient: compresses about like a real photo.
    VImage bruit = VImage::gaussnoise(largeur, hauteur, VImage::option()->set("sigma", 40.0))
                       .bandjoin(VImage::gaussnoise(largeur, hauteur))
                       .bandjoin(VImage::gaussnoise(largeur, hauteur))
                       .gaussblur(1.2);
    // Band 0 of this image holds each pixel's column. Scaled below, it runs from 0 on the left to
    // nearly 100 on the right, and the -50 centres that ramp, so the left side is darkened and the
    // right side lightened before the cast to bytes.
    VImage xy = VImage::xyz(largeur, hauteur);
    VImage image = (bruit + xy[0] * (100.0 / largeur) - 50).cast(VIPS_FORMAT_UCHAR);
    void* tampon = nullptr;
    std::size_t taille = 0;
    image.write_to_buffer(".jpg", &tampon, &taille, VImage::option()->set("Q", 92));
    // libvips allocated the buffer, so the bytes are copied out before g_free gives it back.
    std::string octets(static_cast<const char*>(tampon), taille);
    g_free(tampon);
    return octets;
}

}  // namespace

// Three ways through: --taper works in a kept store and returns, --remplir fills a new store and
// returns after the scan, and otherwise a temporary store is filled, measured and deleted before
// the photo figures close the run.
int main(int argc, char** argv) {
    int nbNotes = 10'000;
    int essais = 15;
    bool listeSeule = false;  // for profiling the list alone
    std::string aRemplir;     // fill this folder and stop
    std::string aTaper;       // type the search in the store of this folder (profiling)
    for (int i = 1; i < argc; ++i) {
        // An option whose value is missing falls through to the last branch, as an unknown one
        // does, and sets nbNotes to 0.
        if (std::strcmp(argv[i], "--notes") == 0 && i + 1 < argc)
            nbNotes = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            essais = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--liste-seule") == 0)
            listeSeule = true;
        else if (std::strcmp(argv[i], "--remplir") == 0 && i + 1 < argc)
            aRemplir = argv[++i];
        else if (std::strcmp(argv[i], "--taper") == 0 && i + 1 < argc)
            aTaper = argv[++i];
        else
            nbNotes = 0;
    }
    // Catches the 0 set for a bad option as well as a value atoi cannot read, which also gives 0.
    // essais must be positive because the medians need at least one run.
    if (nbNotes <= 0 || essais <= 0) {
        std::fprintf(stderr, "usage: bench_notes [--notes N] [--runs R] [--liste-seule]\n");
        return 2;
    }

    // Comes before any image work, as both photoJpeg and the photo intake go through libvips.
    fieldleaf::media::initialiserVips();
    if (!aTaper.empty()) {
        // The search typed letter by letter, again and again, in a kept store.
        fieldleaf::Stockage stockage{fs::path(aTaper)};
        fieldleaf::HorlogeSysteme horloge;
        fieldleaf::Depot depot(stockage, horloge);
        depot.ouvrir();
        fieldleaf::VueListe vue(depot);
        if (std::getenv("BENCH_RECEVOIR") != nullptr) {
            // Profiling a merge instead: 5,000 new notes from a phone.
            Json lot = Json::array();
            // A fixed seed apart from the one that filled the store, so the batch is not a replay
            // of its notes.
            Generateur genTel(4242);
            const std::string telephone = fieldleaf::nouvelId();
            for (int i = 0; i < 5000; ++i) {
                char hlc[80];
                // A stamp is 15 digits of milliseconds, 5 of counter, then the device. The zero
                // padding makes text order follow time and then counter, and i keeps notes made
                // within one millisecond apart.
                std::snprintf(hlc, sizeof hlc, "%015lld:%05d:%s",
                              static_cast<long long>(horloge.maintenantMs()), i, telephone.c_str());
                lot.push_back(genTel.note(telephone, hlc, nullptr, {}));
            }
            // The batch is built beforehand, so the merge alone is timed. It writes to the kept
            // store, which has grown by these notes at the next run.
            const Mesure m = mesurer([&] { (void)depot.recevoir(lot, Json::array()); });
            std::printf("recevoir 5,000 notes: %.0f ms (cpu %.0f)\n", m.ms, m.cpu);
            return 0;
        }
        const std::string tape = "disjoncteur dif";
        // What the program reads off the engine after its first list.
        {
            // Left out of the time here, unlike in the full run below. lireVocabulaire is static
            // and takes just the file, which is what lets the reading happen away from the engine;
            // installerVocabulaire then hands the words to the store.
            stockage.debuterVocabulaire();
            const Mesure m = mesurer([&] {
                stockage.installerVocabulaire(
                    fieldleaf::Stockage::lireVocabulaire(stockage.fichier()));
            });
            std::printf("search words read: %.0f ms (cpu %.0f), RSS %.0f MiB\n", m.ms, m.cpu,
                        residentMio());
        }
        // As in the program, the first list came before any search.
        (void)vue(Json{{"onglet", "tous"}, {"tri", "titre-az"}, {"nombre", 100}});
        // The list view keeps its last answers: only the first pass asks the store.
        for (int r = 0; r < essais; ++r) {
            // Fifteen prefixes, from "d" to the whole text. The text is plain ASCII, so cutting by
            // bytes cannot split a character.
            for (std::size_t n = 1; n <= tape.size(); ++n) {
                const Json frappe = {{"onglet", "tous"},
                                     {"recherche", tape.substr(0, n)},
                                     {"tri", "titre-az"},
                                     {"nombre", 100}};
                const Mesure m = mesurer([&] { (void)vue(frappe); });
                if (r == 0) std::printf("%-16s %7.1f ms\n", tape.substr(0, n).c_str(), m.ms);
            }
        }
        // Leaves without deleting anything: the folder belongs to the caller.
        return 0;
    }
    // The process id in the name keeps two benchmarks run at once out of each other's store.
    const fs::path dossier =
        !aRemplir.empty()
            ? fs::path(aRemplir)
            : fs::temp_directory_path() / ("fieldleaf-bench-" + std::to_string(::getpid()));
    // Looks for the database file itself, so an existing folder without a store can still be
    // filled, while a kept store is not mixed with new notes.
    if (!aRemplir.empty() && fs::exists(dossier / fieldleaf::kFichierBase)) {
        std::fprintf(stderr, "bench_notes: %s already holds a store\n", aRemplir.c_str());
        return 2;
    }
    // Clears what an earlier process of the same id may have left. A folder given by the user is
    // spared.
    if (aRemplir.empty()) fs::remove_all(dossier);

    {
        // The store lives in this block, so that depot, horloge and stockage are destroyed, in
        // that order, before the folder is deleted at the end.
        fieldleaf::Stockage stockage(dossier);
        fieldleaf::HorlogeSysteme horloge;
        fieldleaf::Depot depot(stockage, horloge);
        depot.ouvrir();

        // Folders, a few stored pictures, then the notes in one transaction.
        std::vector<Json> dossiers;
        for (int i = 1; i <= 20; ++i) {
            dossiers.push_back(depot.creerDossier("Chantier " + std::to_string(i)));
        }
        std::vector<std::string> photos;
        {
            const std::string jpeg = photoJpeg(320, 240);
            for (int i = 0; i < 30; ++i) {
                // Encoding one picture is enough: i zero bytes after the JPEG's end give thirty
                // different contents, hence thirty hashes, and decoders ignore what follows the
                // end marker.
                std::string octets = jpeg + std::string(std::size_t(i), '\0');
                const std::string hash = fieldleaf::sha256Hex(octets);
                stockage.ecrireFichier(Json{{"hash", hash},
                                            {"type", "jpeg"},
                                            {"taille", octets.size()},
                                            {"nom", nullptr}},
                                       octets);
                // The hash is the key that photo cards carry in "cle".
                photos.push_back(hash);
            }
        }
        // The fixed seed keeps the text and shape of the store comparable from one run to the
        // next.
        Generateur gen(20250301);
        // One transaction for all the notes, so there is a single commit instead of one a note.
        // Generating the notes counts in this time too.
        const Mesure remplir = mesurer([&] {
            fieldleaf::Transaction transaction(stockage);
            for (int i = 0; i < nbNotes; ++i) {
                // One note in four has no folder. The bound 19 goes with the 20 folders created
                // above, and both must change together.
                const Json d =
                    gen.entre(0, 3) == 0 ? Json(nullptr) : dossiers[std::size_t(gen.entre(0, 19))];
                stockage.enregistrerNote(gen.note(depot.appareil(), depot.tic(), d, photos));
            }
            transaction.valider();
        });
        std::size_t octets = 0;
        // Comes after the commit, since another connection sees committed rows only. Nearly every
        // ratio printed below divides by this figure.
        const Mesure scan = scanSqlite(stockage.fichier(), essais, octets);
        std::printf("store: %d notes, %.1f MB of records, filled in %.0f ms\n", nbNotes,
                    double(octets) / 1e6, remplir.ms);
        // Returns before any of the deletions, so the filled folder stays.
        if (!aRemplir.empty()) return 0;

        // The list as the page asks for it: windows of rows of a tab, and two
        // words sorted by title.
        constexpr int kFenetre = 100;
        // Capitals, a double space and a missing accent, while the vocabulary has "disjoncteur"
        // and "différentiel": the search has to fold all three to find anything. There is no
        // "nombre", so every matching row is asked for.
        const Json arguments = {{"onglet", "tous"},
                                {"recherche", "DISJONCTEUR  differentiel"},
                                {"dossier", "all"},
                                {"tri", "titre-az"},
                                {"langue", "fr"}};
        Json rechercheFenetre = arguments;
        rechercheFenetre["nombre"] = kFenetre;
        const Json sansRecherche = {{"onglet", "a_traiter"}, {"tri", "modif-recent"}};
        Json premiereFenetre = sansRecherche;
        premiereFenetre["nombre"] = kFenetre;
        // Starts halfway, at row 5,000 of 10,000, to show what a window costs far from the top.
        const Json fenetreProfonde = {{"onglet", "tous"},
                                      {"tri", "cree-ancien"},
                                      {"debut", nbNotes / 2},
                                      {"nombre", kFenetre}};
        // Done is one note in three and no folder one in four, so about one note in twelve fits:
        // some 830 of 10,000.
        const Json autreOnglet = {
            {"onglet", "traite"}, {"tri", "titre-az"}, {"dossier", "none"}, {"nombre", kFenetre}};

        // Opening at start: purge of old deletions and clean-up of unused files.
        const Mesure ouverture = medianeDe(3, [&] {
            // New objects at each run, so that each one really opens the store, next to the
            // connection that is already open. Building and destroying them counts.
            fieldleaf::Stockage autre(dossier);
            fieldleaf::Depot depotOuvert(autre, horloge);
            depotOuvert.ouvrir();
        });

        // An older store: the summaries and indexes are rebuilt once at opening.
        Mesure migration;
        {
            const fs::path ancien = dossier / "ancien";
            fs::create_directories(ancien);
            {
                fieldleaf::Transaction vidage(stockage);  // nothing pending in the WAL
                vidage.valider();
            }
            sqlite3* db = nullptr;
            sqlite3_open(stockage.fichier().c_str(), &db);
            // Only the main file is copied below. Rows still in the write-ahead log would be
            // missing from the copy, so the checkpoint moves them into the main file first.
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            fs::copy_file(stockage.fichier(), ancien / fieldleaf::kFichierBase);
            sqlite3_open((ancien / fieldleaf::kFichierBase).c_str(), &db);
            // Lowering the number is what makes the copy pass for an older store; the tables
            // themselves are left as they are. The real store is not touched.
            sqlite3_exec(db, "PRAGMA user_version=3", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            int rapports = 0;
            migration = mesurer([&] {
                fieldleaf::Stockage autre(ancien);
                // The callback ignores the progress value and just counts the reports.
                autre.ouvrir([&](double) { ++rapports; });
            });
            std::printf("store of schema 3 rebuilt at opening in %.0f ms (%d progress reports)\n",
                        migration.ms, rapports);
            fs::remove_all(ancien);
        }

        // What the program does at start: the view prepared while the window
        // opens, then the page's first window.
        fieldleaf::VueListe prete(depot);
        const Mesure preparation = mesurer([&] { prete.preparer(); });
        // Then, on the worker lane, the words a search looks through.
        const Mesure vocabulaire = mesurer([&] {
            stockage.debuterVocabulaire();
            stockage.installerVocabulaire(fieldleaf::Stockage::lireVocabulaire(stockage.fichier()));
        });
        // Timed once: a second call would be answered from what the view kept of the first.
        const Mesure apresPreparation = mesurer([&] { (void)prete(premiereFenetre); });

        // A second view, not prepared, so that the next line times a first render from nothing.
        fieldleaf::VueListe enCache(depot);
        const Mesure premier = mesurer([&] { (void)enCache(arguments); });
        const Json vue = enCache(arguments);
        std::printf("liste finds %zu of %d notes (%d to do, %d done)\n\n", vue["notes"].size(),
                    nbNotes, int(vue["nbATraiter"]), int(vue["nbTraitees"]));
        if (listeSeule) {
            // Alternates the two requests, so a profile shows the list work without the other
            // operations.
            for (int i = 0; i < essais * 10; ++i) (void)enCache(i % 2 ? arguments : sansRecherche);
            fs::remove_all(dossier);
            return 0;
        }
        // These medians repeat one request on one view, so the first, slower call hardly shows;
        // they tell what a page pays once the view has its answers. The cold figure for the search
        // is premier, above.
        const Mesure fenetre = medianeDe(essais, [&] { (void)enCache(premiereFenetre); });
        const Mesure profonde = medianeDe(essais, [&] { (void)enCache(fenetreProfonde); });
        const Mesure onglet = medianeDe(essais, [&] { (void)enCache(autreOnglet); });
        const Mesure listeFenetre = medianeDe(essais, [&] { (void)enCache(rechercheFenetre); });
        const Mesure liste = medianeDe(essais, [&] { (void)enCache(arguments); });
        // Adds the conversion to text, so its gap with liste is the cost of dump.
        const Mesure listeTexte = medianeDe(essais, [&] { (void)enCache(arguments).dump(); });
        const Mesure listeSimple = medianeDe(essais, [&] { (void)enCache(sansRecherche); });
        // Typing a search letter by letter: each keystroke asks for the first window.
        std::vector<Mesure> frappes;
        const std::string tape = "disjoncteur dif";
        // With 15 runs this makes 5 passes of 15 prefixes, or 75 keystrokes.
        for (int r = 0; r < std::max(1, essais / 3); ++r) {
            for (std::size_t n = 1; n <= tape.size(); ++n) {
                Json frappe = rechercheFenetre;
                frappe["recherche"] = tape.substr(0, n);
                frappes.push_back(mesurer([&] { (void)enCache(frappe); }));
            }
        }
        std::vector<double> parFrappe;
        for (const Mesure& m : frappes) parFrappe.push_back(m.ms);
        // Sorted so that the middle element is the median and the last one the slowest keystroke.
        std::sort(parFrappe.begin(), parFrappe.end());
        const Mesure relue = medianeDe(std::max(3, essais / 3),
                                       [&] { (void)fieldleaf::vueListe(depot, rechercheFenetre); });

        // The phones' summary of every stamp.
        boost::asio::io_context contexte;
        fieldleaf::Veille veille(contexte, depot);
        // The code given here must be the one in the request below. contexte is not run, so the
        // time covers what traiter does before it returns.
        fieldleaf::GestionnaireSynchro synchro(depot, veille, "123456");
        const std::string demandeResume =
            Json{{"type", "resume"}, {"code", "123456"}, {"version", 2}}.dump();
        std::size_t tailleResume = 0;
        const Mesure resume = medianeDe(essais, [&] {
            synchro.traiter(demandeResume, [&](std::string r) { tailleResume = r.size(); });
        });

        std::printf("%-42s %11s %14s  %s\n", "operation, median of runs", "time", "",
                    "ratio to baseline");
        ligne("plain SQLite scan of the note rows", scan, scan, "", 0);
        ligne("Depot::ouvrir (purge, clean-up)", ouverture, scan, "SQLite scan", 100);
        ligne("VueListe::preparer at start", preparation, scan, "SQLite scan", 0);
        ligne("  words for searching, on the worker lane", vocabulaire, scan, "SQLite scan", 0);
        ligne("  then the first window, to-do tab", apresPreparation, scan, "SQLite scan", 10);
        ligne("first window, to-do tab (100 rows)", fenetre, scan, "SQLite scan", 10);
        ligne("window at the middle of All, cree-ancien", profonde, scan, "SQLite scan", 0);
        ligne("other tab: done, no folder, titre-az", onglet, scan, "SQLite scan", 100);
        ligne("liste, 2 words, titre-az (first render)", premier, scan, "SQLite scan", 0);
        ligne("liste, 2 words, titre-az, first window", listeFenetre, scan, "SQLite scan", 30);
        ligne("liste, 2 words, titre-az, every row", liste, scan, "SQLite scan", 0);
        ligne("  same, as JSON text", listeTexte, scan, "SQLite scan", 0);
        ligne("liste, no search, to-do tab, every row", listeSimple, scan, "SQLite scan", 0);
        ligne("liste by a new view each time (vueListe)", relue, scan, "SQLite scan", 0);
        std::printf("%-42s %8.1f ms median, %.1f ms worst of %zu keystrokes   target < 50 ms: %s\n",
                    "search typed letter by letter", parFrappe[parFrappe.size() / 2],
                    parFrappe.back(), parFrappe.size(),
                    parFrappe[parFrappe.size() / 2] < 50 ? "met" : "MISSED");
        ligne("resume for the phones", resume, scan, "SQLite scan", 100);
        std::printf("  -> %.1f MB of answer\n", double(tailleResume) / 1e6);
        // Printed before the full reads and the merges, so their memory is not in it.
        std::printf("resident memory of the process: %.0f MiB\n", residentMio());

        // Both calls return whole notes at once, so they are left out for stores above 20,000.
        if (!listeSeule && nbNotes <= 20'000) {
            const Mesure notes = medianeDe(std::max(3, essais / 3), [&] { (void)depot.notes(); });
            const Mesure toutes =
                medianeDe(std::max(3, essais / 3), [&] { (void)depot.toutesNotes(); });
            ligne("Depot::notes()", notes, scan, "SQLite scan", 0);
            ligne("toutesNotes", toutes, scan, "SQLite scan", 0);
        }

        // Merging notes that arrive from a phone, 5,000 at a time, new each run.
        const int nbRecues = std::min(5'000, nbNotes);
        std::vector<Mesure> recus;
        std::vector<Mesure> inserts;
        // Each pass adds its notes to the same store: with the defaults, the fifth merge starts
        // from 30,000 notes and not 10,000. The median is thus over a growing store.
        for (int r = 0; r < std::max(3, essais / 3); ++r) {
            Json lot = Json::array();
            // Another seed and another phone at each pass, so no batch repeats an earlier one.
            Generateur genTel(1000 + unsigned(r));
            const std::string telephone = fieldleaf::nouvelId();
            for (int i = 0; i < nbRecues; ++i) {
                char hlc[80];
                std::snprintf(hlc, sizeof hlc, "%015lld:%05d:%s",
                              static_cast<long long>(horloge.maintenantMs()), i % 100000,
                              telephone.c_str());
                lot.push_back(genTel.note(telephone, hlc, nullptr, photos));
            }
            int stockes = 0;
            recus.push_back(mesurer([&] { stockes = depot.recevoir(lot, Json::array()); }));
            // A smaller count means the time covers less work than the label says, so it is
            // reported, without stopping.
            if (stockes != nbRecues) std::printf("recevoir stored %d of %d\n", stockes, nbRecues);

            // Baseline: the same rows written with SQLite alone, in one transaction.
            const fs::path autre = dossier / "insert.sqlite3";
            sqlite3* db = nullptr;
            sqlite3_open(autre.c_str(), &db);
            // FULL makes SQLite sync the log at the commit, so the baseline pays for a durable
            // write too.
            sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                         "CREATE TABLE IF NOT EXISTS notes (id TEXT PRIMARY KEY, valeur TEXT)",
                         nullptr, nullptr, nullptr);
            std::vector<std::pair<std::string, std::string>> rangs;
            // The texts are made before the clock starts, so the baseline is SQLite's work alone.
            for (const Json& n : lot) rangs.emplace_back(n["id"], n.dump());
            inserts.push_back(mesurer([&] {
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                sqlite3_stmt* ins = nullptr;
                sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO notes VALUES (?1, ?2)", -1, &ins,
                                   nullptr);
                for (const auto& [id, texte] : rangs) {
                    // SQLITE_STATIC makes no copy: the strings in rangs must stay unchanged until
                    // the statement is done with them, which holds as rangs outlives it.
                    sqlite3_bind_text(ins, 1, id.data(), int(id.size()), SQLITE_STATIC);
                    sqlite3_bind_text(ins, 2, texte.data(), int(texte.size()), SQLITE_STATIC);
                    sqlite3_step(ins);
                    // A statement must be reset before new values can be bound to it.
                    sqlite3_reset(ins);
                }
                sqlite3_finalize(ins);
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }));
            sqlite3_close(db);
            // The next pass then starts from an empty table. Closing the last connection has
            // already removed the log next to it.
            fs::remove(autre);
        }
        // The labels give the count merged: --notes below 5,000 merges that many.
        const std::string nomInsert = "plain SQLite insert of " + milliers(nbRecues) + " rows";
        const std::string nomRecus = "recevoir " + milliers(nbRecues) + " notes";
        ligne(nomInsert.c_str(), mediane(inserts), mediane(inserts), "", 0);
        // The target follows the batch: 1,000 ms for 5,000 notes, 400 ms for 2,000.
        ligne(nomRecus.c_str(), mediane(recus), mediane(inserts), "SQLite insert",
              1000.0 * nbRecues / 5'000);
    }

    // Photo intake of a 4000 x 3000 JPEG against libvips' own thumbnail.
    {
        // Made once, outside the timed calls, and kept in memory, so no disk reading enters the
        // figures.
        const std::string photo = photoJpeg(4000, 3000);
        std::printf("\nphoto: 4000 x 3000 JPEG of %.1f MB\n", double(photo.size()) / 1e6);
        const Mesure vignette = medianeDe(essais, [&] {
            // The null function means the blob does not own the bytes; photo has to outlive every
            // image read from it.
            VipsBlob* blob = vips_blob_new(nullptr, photo.data(), photo.size());
            vips::VImage t = vips::VImage::thumbnail_buffer(blob, 1600);
            // Drops this code's own reference. The decoding is lazy and runs when the JPEG is
            // written below, on the reference the image holds.
            vips_area_unref(reinterpret_cast<VipsArea*>(blob));
            void* tampon = nullptr;
            std::size_t taille = 0;
            t.write_to_buffer(".jpg", &tampon, &taille, vips::VImage::option()->set("Q", 82));
            g_free(tampon);
        });
        fieldleaf::media::PhotoPrise prise;
        // prise keeps the result of the last run, whose size is printed below.
        const Mesure intake =
            medianeDe(essais, [&] { prise = fieldleaf::media::prendrePhoto(photo); });
        ligne("vips thumbnail 1600 + JPEG 82", vignette, vignette, "", 0);
        ligne("photo intake 4000x3000", intake, vignette, "vips thumbnail", 250);
        std::printf("  -> %d x %d, %.0f kB\n", prise.largeur, prise.hauteur,
                    double(prise.jpeg.size()) / 1e3);
    }

    // Reached with the temporary folder alone, as --remplir and --taper have returned by now.
    fs::remove_all(dossier);
    return 0;
}
