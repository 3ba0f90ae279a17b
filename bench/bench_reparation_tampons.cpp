// Figures of the stamp repair at opening (Depot::reparerTampons): a large
// store opened once with a few hundred records stamped far ahead or out of
// shape (repaired), then again with nothing left to repair, which is what
// every start of a sound store pays.
//
//   build/release/bench/bench_reparation_tampons [notes] [mauvaises]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/model/note.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"

namespace fs = std::filesystem;

namespace {

template <class F>
double chronometrer(F&& f) {
    const auto debut = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fieldleaf;
    const int notes = argc > 1 ? std::atoi(argv[1]) : 20'000;
    const int mauvaises = argc > 2 ? std::atoi(argv[2]) : 200;
    const fs::path dossier =
        fs::temp_directory_path() / ("fieldleaf-bench-tampons-" + std::to_string(getpid()));
    fs::create_directories(dossier);
    HorlogeSysteme horloge;
    const std::int64_t maintenant = horloge.maintenantMs();
    {
        // This block destroys the depot and the store before the timed rounds below open the same
        // directory, so each round starts from what was committed on disk.
        Stockage stockage(dossier);
        Depot depot(stockage, horloge);
        depot.ouvrir();
        Transaction transaction(stockage);
        // Spreads the bad stamps evenly: 20,000 notes and 200 bad ones give a step of 100. The
        // inner max avoids a division by zero when no bad stamp is asked for, and the outer one
        // keeps the step at 1 or more for `i % pas` when there are fewer notes than bad stamps.
        const int pas = std::max(notes / std::max(mauvaises, 1), 1);
        for (int i = 0; i < notes; ++i) {
            std::string hlc = ecrireTampon({maintenant - 1'000'000 + i, 0, "telephone"});
            // The second test caps the count when the division is not exact: 250 notes and 100 bad
            // ones give a step of 2, so 125 notes match but only the first 100 are altered.
            if (i % pas == 0 && i / pas < mauvaises)
                hlc = i % 2 ? "~" : "999999999999999:99999:telephone";
            Json note = nouvelleNote(nouvelId(), "telephone", hlc, instantIso(maintenant), nullptr);
            note["titre"] = "Note " + std::to_string(i);
            note["blocs"] = Json::array(
                {{{"id", nouvelId()}, {"type", "texte"}, {"texte", std::string(400, 'x')}}});
            stockage.enregistrerNote(note);
        }
        stockage.ecrireMeta("horloge", "1000000000000000:00000:" + depot.appareil());
        transaction.valider();
    }
    // Each round builds a new Stockage and Depot, so nothing held in memory carries over; only
    // ouvrir() is timed.
    for (const char* tour : {"avec réparation", "sans rien à réparer", "sans rien, encore"}) {
        Stockage stockage(dossier);
        Depot depot(stockage, horloge);
        const double ms = chronometrer([&] { depot.ouvrir(); });
        std::printf("ouvrir %d notes (%d mauvais tampons au départ), %s : %.1f ms\n", notes,
                    mauvaises, tour, ms);
    }
    fs::remove_all(dossier);
}
