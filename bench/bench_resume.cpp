// The phones' summary ("resume") over stores of 10,000 and 100,000 notes in
// one run, each beside a plain SQLite scan of the same store's note rows, so
// that the ratio shows whether the summary grows with the notes and no faster.
// Prints medians; it never fails on a figure.
//
//   bench_resume [--runs R] [--notes N]...   (default: 10,000 then 100,000)

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "core/base/octets.hpp"
#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/model/note.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"
#include "core/sync/gestionnaire_synchro.hpp"
#include "core/sync/veille.hpp"

namespace fs = std::filesystem;
using fieldleaf::Json;

namespace {

double msDepuis(std::chrono::steady_clock::time_point debut) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut)
        .count();
}

// Sorts the timings and takes the element at size / 2: the fifth of 9 runs, or the upper of the
// two middle ones when the count is even. `essais` must be at least 1, since an empty list has no
// element to return; main refuses anything lower.
double medianeDe(int essais, const std::function<void()>& f) {
    std::vector<double> ms;
    for (int i = 0; i < essais; ++i) {
        const auto debut = std::chrono::steady_clock::now();
        f();
        ms.push_back(msDepuis(debut));
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The reference: every note row's text read with SQLite alone (`sql`), or
// only the stamps, the least the summary must read.
double scanSqlite(const fs::path& base, int essais, const char* sql = "SELECT valeur FROM notes") {
    // A read-only connection of its own, opened beside the one the store holds, so the figure has
    // none of the store's code in it. Opening and preparing stay outside the timing.
    sqlite3* db = nullptr;
    sqlite3_open_v2(base.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* requete = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &requete, nullptr);
    std::size_t octets = 0;
    const double ms = medianeDe(essais, [&] {
        // strlen walks each value to its end, so the text is really read and not just stepped
        // over. Only the first column is walked, whatever `sql` selects.
        while (sqlite3_step(requete) == SQLITE_ROW) {
            octets += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(requete, 0)));
        }
        // Rewinds the statement so that the next round reads the rows again from the first one.
        sqlite3_reset(requete);
    });
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(requete);
    sqlite3_close(db);
    return ms;
}

void mesurerStore(int nbNotes, int essais) {
    // The name carries the process id and the note count, so two sizes in one run, or two runs at
    // once, do not share a store. A directory left by an earlier process with the same id is
    // removed before use.
    const fs::path dossier =
        fs::temp_directory_path() /
        ("fieldleaf-bench-resume-" + std::to_string(::getpid()) + "-" + std::to_string(nbNotes));
    fs::remove_all(dossier);
    {
        // Everything that uses the store lives in this block, so it is all destroyed before the
        // directory is deleted at the end.
        fieldleaf::Stockage stockage(dossier);
        fieldleaf::HorlogeSysteme horloge;
        fieldleaf::Depot depot(stockage, horloge);
        depot.ouvrir();
        std::vector<Json> dossiers;
        for (int i = 1; i <= 20; ++i)
            dossiers.push_back(depot.creerDossier("Chantier " + std::to_string(i)));
        for (int i = 0; i < 30; ++i) {
            // The number makes each content different, hence 30 different hashes for the summary
            // to list.
            const std::string octets = "photo " + std::to_string(i);
            stockage.ecrireFichier(Json{{"hash", fieldleaf::sha256Hex(octets)},
                                        {"type", "jpeg"},
                                        {"taille", octets.size()},
                                        {"nom", nullptr}},
                                   octets);
        }
        {
            fieldleaf::Transaction transaction(stockage);
            for (int i = 0; i < nbNotes; ++i) {
                // One note in four has no folder. The others go by i % 20: note 7 goes to the
                // eighth folder, while note 24 has none as a multiple of 4. Folders at indices 0,
                // 4, 8, 12 and 16 therefore stay empty.
                const Json d = i % 4 == 0 ? Json(nullptr) : dossiers[std::size_t(i % 20)];
                Json n = fieldleaf::nouvelleNote(fieldleaf::nouvelId(), depot.appareil(),
                                                 depot.tic(), "2025-03-01T08:00:00.000Z", d);
                n["titre"] = "Relevé " + std::to_string(i);
                // One note in ten is in the trash: the summary lists those too.
                if (i % 10 == 0) n["supprime"] = true;
                stockage.enregistrerNote(n);
            }
            // The commit has to come before the scans: they read through another connection, which
            // does not see rows that are still uncommitted.
            transaction.valider();
        }
        const double scan = scanSqlite(stockage.fichier(), essais);
        const double tampons =
            scanSqlite(stockage.fichier(), essais, "SELECT id, hlc FROM resumes_notes ORDER BY id");

        // The context is never run here, so the figure covers just what traiter() does before it
        // returns. It is declared before `veille` and `synchro` so that it outlives both.
        boost::asio::io_context contexte;
        fieldleaf::Veille veille(contexte, depot);
        fieldleaf::GestionnaireSynchro synchro(depot, veille, "123456");
        const std::string demande =
            Json{{"type", "resume"}, {"code", "123456"}, {"version", 2}}.dump();
        std::size_t taille = 0;
        std::size_t tailleAvant = 0;
        const double resume = medianeDe(
            essais, [&] { synchro.traiter(demande, [&](std::string r) { taille = r.size(); }); });
        // The builder "resume" had before, for the figure before and after in
        // one run: the stamps read into lists, each text dumped by the library.
        const double avant = medianeDe(essais, [&] {
            // Writes one JSON string, quotes and escapes included. With `replace`, invalid UTF-8
            // becomes the replacement character, where the library's default would throw.
            const auto texte = [](std::string_view t) {
                return Json(t).dump(-1, ' ', false, Json::error_handler_t::replace);
            };
            std::string r = R"({"version":2,"appareil":)" + texte(depot.appareil());
            // Appends one JSON object of id and stamp pairs, such as {"a":"1","b":"2"}, or {} for
            // an empty list; the comma goes before each pair but the first.
            const auto paires = [&](const fieldleaf::Depot::Tampons& tampons) {
                r += '{';
                bool premier = true;
                for (const auto& [id, hlc] : tampons) {
                    if (!premier) r += ',';
                    premier = false;
                    r += texte(id);
                    r += ':';
                    r += texte(hlc);
                }
                r += '}';
            };
            r += R"(,"notes":)";
            paires(depot.tamponsNotes());
            r += R"(,"dossiers":)";
            paires(depot.tamponsDossiers());
            r += R"(,"fichiers":[)";
            bool premier = true;
            for (const std::string& hash : depot.hashesFichiers()) {
                if (!premier) r += ',';
                premier = false;
                r += texte(hash);
            }
            r += R"(],"nomsGroupes":)" + depot.reglageNomsGroupes().dump() + '}';
            tailleAvant = r.size();
        });
        // Milliseconds times 1000 over the note count gives microseconds a note: 50 ms for 10,000
        // notes is 5 us. The check on the two answers compares their lengths, not their contents.
        std::printf(
            "%7d notes: plain SQLite scan %6.1f ms   resume %6.1f ms (x%4.2f of the scan, "
            "%4.2f us a note)   former builder %6.1f ms (x%4.2f)   %.1f MB of answer%s\n",
            nbNotes, scan, resume, resume / scan, resume * 1000.0 / nbNotes, avant, avant / scan,
            double(taille) / 1e6,
            taille == tailleAvant ? "" : "   (THE TWO ANSWERS DIFFER IN SIZE)");
        std::printf("%7d notes: the stamps alone read with SQLite %6.1f ms\n", nbNotes, tampons);
    }
    fs::remove_all(dossier);
}

}  // namespace

int main(int argc, char** argv) {
    int essais = 9;
    std::vector<int> tailles;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value fails the `i + 1 < argc` test and ends in the
        // else, where the zero leads to the usage message.
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            essais = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--notes") == 0 && i + 1 < argc)
            tailles.push_back(std::atoi(argv[++i]));
        else
            essais = 0;
    }
    if (tailles.empty()) tailles = {10'000, 100'000};
    // atoi gives 0 for text that is not a number, so such a value is refused here along with zero
    // and negative ones, before any store is built.
    if (essais <= 0 || std::any_of(tailles.begin(), tailles.end(), [](int n) { return n <= 0; })) {
        std::fprintf(stderr, "usage: bench_resume [--runs R] [--notes N]...\n");
        return 2;
    }
    for (int n : tailles) mesurerStore(n, essais);
    return 0;
}
