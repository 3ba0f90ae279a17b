// Figures of the IFC intake on one file: the header check, the picked file
// compressed on the worker lane and stored, and the model written back out
// for sharing, through the bridge's table on a fresh store. Peak memory is
// the process's high-water mark, which the compressed copy should dominate.
//
//   python3 scripts/maquette_ifc.py grand --mo 50 --sortie /tmp/grand.ifc
//   build/release/bench/bench_maquette_intake /tmp/grand.ifc

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/model/horloge.hpp"
#include "core/model/record.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"

namespace fs = std::filesystem;
using fieldleaf::Json;

namespace {

double mo(double octets) {
    return octets / 1'048'576.0;
}

// ru_maxrss is counted in KiB on Linux, hence the single division by 1024. The kernel's mark does
// not go down, so a later reading is at least the earlier one.
double picMo() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss / 1024.0;
}

template <class F>
double chronometrer(F&& f) {
    const auto debut = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODEL.ifc\n", argv[0]);
        return 2;
    }
    const fs::path modele = fs::absolute(argv[1]);
    // The process id in the name keeps two runs at the same time apart.
    const fs::path dossier =
        fs::temp_directory_path() / ("fieldleaf-bench-ifc-" + std::to_string(::getpid()));
    fs::create_directories(dossier);
    // Kept in a variable rather than returned from the catch, so that both outcomes reach the
    // clean-up. By then the store and the repository are destroyed, since they live inside the try
    // block.
    int statut = 0;
    try {
        fieldleaf::Stockage stockage(dossier / "donnees");
        fieldleaf::HorlogeSysteme horloge;
        fieldleaf::Depot depot(stockage, horloge);
        depot.ouvrir();
        const std::string noteId = depot.creer(nullptr)["id"].get<std::string>();
        // Read once the store is open and the note exists, so the gap to the later reading comes
        // from the header check and the intake.
        const double avant = picMo();

        Json entete;
        const double msEntete = chronometrer([&] {
            entete = fieldleaf::appeler(depot, "enTeteMaquette", {{"chemin", modele.string()}});
        });
        std::string carte;
        const double msAjout = chronometrer([&] {
            carte = fieldleaf::appeler(depot, "ajouterMaquetteFichier",
                                       {{"noteId", noteId},
                                        {"chemin", modele.string()},
                                        {"nom", modele.filename().string()}})
                        .get<std::string>();
        });
        // Read before the sharing, whose own memory could otherwise raise the mark.
        const double picAjout = picMo();
        const Json note = *depot.lire(noteId);
        // The intake put its card at the end of the note, so the last block is the model's, and
        // its cle is the hash used for both the descriptor and the sharing.
        const std::string hash = note["blocs"].back()["cle"].get<std::string>();
        const double gzip = (*stockage.lireDescripteur(hash))["taille"].get<double>();
        const fs::path copie = dossier / "copie.ifc";
        const double msPartage = chronometrer([&] {
            fieldleaf::appeler(depot, "ecrireMaquette",
                               {{"hash", hash}, {"chemin", copie.string()}});
        });

        const double taille = static_cast<double>(fs::file_size(modele));
        std::printf("model            %s\n", modele.filename().c_str());
        std::printf("size             %.1f MiB\n", mo(taille));
        std::printf("gzip             %.1f MiB (%.1f %%)\n", mo(gzip), 100.0 * gzip / taille);
        std::printf("header check     %.2f ms (%s)\n", msEntete, entete.dump().c_str());
        // Milliseconds become seconds for the rate: 50 MiB in 2,000 ms is 50 / 2, or 25 MiB/s.
        std::printf("intake           %.0f ms (%.1f MiB/s)\n", msAjout,
                    mo(taille) / (msAjout / 1000.0));
        // The two lengths are compared, not the contents; a difference is printed and the exit
        // status stays 0.
        std::printf("share (write)    %.0f ms, same bytes: %s\n", msPartage,
                    fs::file_size(copie) == fs::file_size(modele) ? "size equal" : "DIFFERENT");
        std::printf("peak memory      %.0f MiB before, %.0f MiB after intake\n", avant, picAjout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        statut = 1;
    }
    // With an error_code, remove_all reports a failure there instead of throwing, so a folder that
    // cannot be removed leaves the status as it is.
    std::error_code ignore;
    fs::remove_all(dossier, ignore);
    return statut;
}
