// Figures of the tutorial note: building it in each language, and the first
// start of a brand-new store (open, build, store its files and the note), the
// step that the window and the headless hub wait for before serving.
//
//   build/release/bench/bench_tutoriel

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"
#include "core/tutorial/tutoriel.hpp"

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

int main() {
    using namespace fieldleaf;
    constexpr int kTours = 50;
    for (const char* langue : {"fr", "en", "es", "de"}) {
        const i18n::Localisation textes(langue);
        std::size_t octets = 0;
        const double ms = chronometrer([&] {
            for (int i = 0; i < kTours; ++i) {
                const auto e = tutoriel::construire(textes, "appareil", kTamponExemple,
                                                    "2026-01-01T00:00:00.000Z");
                octets = 0;
                for (const auto& f : e.fichiers) octets += f.donnees.size();
            }
        });
        std::printf("construire %s : %.2f ms par note, %zu octets de fichiers\n", langue,
                    ms / kTours, octets);
    }

    const fs::path dossier =
        fs::temp_directory_path() / ("fieldleaf-bench-tutoriel-" + std::to_string(getpid()));
    fs::create_directories(dossier);
    HorlogeSysteme horloge;
    double ouvrir = 0, exemple = 0;
    {
        Stockage stockage(dossier);
        Depot depot(stockage, horloge);
        ouvrir = chronometrer([&] { depot.ouvrir(); });
        exemple = chronometrer([&] { tutoriel::exempleAuDemarrage(depot, {"fr"}); });
    }
    std::printf("premier démarrage : ouverture %.1f ms, note d'exemple %.1f ms\n", ouvrir, exemple);
    fs::remove_all(dossier);
    return 0;
}
