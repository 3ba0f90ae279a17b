// Backup and restore of a store holding about 1 GiB of pictures: the backup
// written to a path against `zip -0 -r` of the same files (throughput ratio),
// the peak memory while each runs, then the restore into an empty store.
//
//   bench_echange [--mio 1024] [--dossier /tmp/bench-echange]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "core/exchange/sauvegarde.hpp"
#include "core/model/horloge.hpp"
#include "core/model/note.hpp"
#include "core/repository/depot.hpp"
#include "core/store/contenus_stockes.hpp"
#include "core/store/stockage.hpp"

namespace fs = std::filesystem;
using namespace fieldleaf;
using Horloge = std::chrono::steady_clock;

namespace {

long rssKio(const char* champ) {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind(champ, 0) == 0) return std::atol(ligne.c_str() + std::string(champ).size());
    return 0;
}

// The highest resident size seen while it lives, sampled every 5 ms.
class Pic {
  public:
    Pic()
        : fil_([this] {
              while (!fin_) {
                  long r = rssKio("VmRSS:");
                  if (r > pic_) pic_ = r;
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    long arreter() {
        fin_ = true;
        fil_.join();
        return pic_;
    }

  private:
    std::atomic<bool> fin_{false};
    std::atomic<long> pic_{0};
    std::thread fil_;
};

double secondes(Horloge::time_point debut) {
    return std::chrono::duration<double>(Horloge::now() - debut).count();
}

std::string aleatoire(std::size_t taille, std::uint64_t& etat) {
    std::string o(taille, '\0');
    for (std::size_t i = 0; i + 8 <= taille; i += 8) {
        etat ^= etat << 13;
        etat ^= etat >> 7;
        etat ^= etat << 17;
        std::memcpy(o.data() + i, &etat, 8);
    }
    o[0] = static_cast<char>(0xFF);
    o[1] = static_cast<char>(0xD8);
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mio = 1024;
    fs::path dossier = fs::temp_directory_path() / "bench-echange";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--mio") mio = std::stoul(argv[i + 1]);
        if (a == "--dossier") dossier = argv[i + 1];
    }
    fs::remove_all(dossier);
    fs::create_directories(dossier / "fichiers");
    HorlogeSysteme horloge;

    // ~3 MiB pictures, one per note, written out for zip too.
    const std::size_t taillePhoto = 3 * 1024 * 1024 + 12345;
    const std::size_t nombre = mio * 1024 * 1024 / taillePhoto;
    std::uint64_t total = 0;
    {
        Stockage stockage(dossier / "source");
        Depot depot(stockage, horloge);
        depot.ouvrir();
        std::uint64_t etat = 0x9E3779B97F4A7C15ull;
        for (std::size_t i = 0; i < nombre; ++i) {
            ContenuHache photo = hacher(aleatoire(taillePhoto, etat));
            stockage.ecrireFichier(
                Json{{"hash", photo.hash()}, {"type", "jpeg"}, {"taille", photo.taille()}}, photo);
            std::ofstream(dossier / "fichiers" / (photo.hash() + ".jpg"), std::ios::binary)
                .write(photo.octets().data(), static_cast<std::streamsize>(photo.taille()));
            Json n = depot.creer();
            depot.modifier(texteDe(n, "id"), [&](Json& note) {
                note["titre"] = "Note " + std::to_string(i);
                note["blocs"] = Json::array(
                    {{{"id", "p" + std::to_string(i)}, {"type", "photo"}, {"cle", photo.hash()}}});
                return true;
            });
            total += photo.taille();
        }
    }
    std::printf("fichiers: %zu de %zu octets, %.1f MiB en tout\n", nombre, taillePhoto,
                total / 1048576.0);

    // zip -0 -r of the same files (page cache warm for both).
    const fs::path zipRef = dossier / "reference.zip";
    auto debut = Horloge::now();
    const std::string commande =
        "cd '" + dossier.string() + "' && zip -0 -r -q '" + zipRef.string() + "' fichiers";
    if (std::system(commande.c_str()) != 0) {
        std::fprintf(stderr, "zip a échoué\n");
        return 1;
    }
    const double tZip = secondes(debut);

    const fs::path archive = dossier / "Fieldleaf-sauvegarde.fieldleaf";
    const long avantSauvegarde = rssKio("VmRSS:");
    double tSauvegarde = 0;
    long picSauvegarde = 0;
    {
        Stockage stockage(dossier / "source");
        Depot depot(stockage, horloge);
        depot.ouvrir();
        Pic pic;
        debut = Horloge::now();
        echange::sauvegarder(depot, archive, horloge.maintenantMs());
        tSauvegarde = secondes(debut);
        picSauvegarde = pic.arreter();
    }
    const double mibs = total / 1048576.0;
    std::printf("zip -0 -r        : %.2f s, %.0f MiB/s\n", tZip, mibs / tZip);
    std::printf(
        "sauvegarder      : %.2f s, %.0f MiB/s (fsync compris), rapport %.2f (objectif >= "
        "0.8)\n",
        tSauvegarde, mibs / tSauvegarde, tZip / tSauvegarde);
    std::printf("mémoire pendant la sauvegarde : pic %.1f MiB, avant %.1f MiB (+%.1f MiB)\n",
                picSauvegarde / 1024.0, avantSauvegarde / 1024.0,
                (picSauvegarde - avantSauvegarde) / 1024.0);
    std::printf("archive : %.1f MiB ; zip : %.1f MiB\n", fs::file_size(archive) / 1048576.0,
                fs::file_size(zipRef) / 1048576.0);

    {
        Stockage stockage(dossier / "vide");
        Depot depot(stockage, horloge);
        depot.ouvrir();
        const long avant = rssKio("VmRSS:");
        Pic pic;
        debut = Horloge::now();
        const int nombreRestaure = echange::restaurerSauvegarde(
            archive, [&](const std::function<void(Depot&)>& f) { f(depot); });
        const double t = secondes(debut);
        const long p = pic.arreter();
        std::printf(
            "restaurer (stockage vide) : %.2f s, %.0f MiB/s, %d notes ; mémoire pic %.1f "
            "MiB (+%.1f MiB)\n",
            t, mibs / t, nombreRestaure, p / 1024.0, (p - avant) / 1024.0);
    }
    fs::remove_all(dossier);
    return 0;
}
