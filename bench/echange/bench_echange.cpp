// Backup and restore of a store holding about 1 GiB of pictures: the backup
// written to a path against `zip -0 -r` of the same files (throughput ratio),
// the peak memory while each runs, then the restore into an empty store
// against `cp -r` of the files. Every reference is fsynced like the step it
// measures; each step runs --tours times and the median is printed.
//
//   bench_echange [--mio 1024] [--tours 3] [--dossier /tmp/bench-echange]

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
#include <vector>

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

// Measures how fast a store of pseudo-random pictures is backed up and restored, and how much
// memory each step adds. The source store is filled while the same bytes go out as loose files;
// zip is timed on those, then the store is reopened and backed up, and the archive is restored
// into an empty store. The steps must keep this order, as the restore reads the archive that the
// backup wrote. Memory comes from the process's own status file in kB, polled by a thread while
// the measured call runs on the main one.
long rssKio(const char* champ) {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    // The field name must open the line and include its colon; atol then skips the blanks and
    // stops at the unit. A field that is not found gives 0.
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
                  // A separate load and store are enough because this thread is the sole writer of
                  // the peak.
                  if (r > pic_) pic_ = r;
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    // Call it once for each object: a thread still joinable when destroyed ends the program. The
    // join comes before the read so that the last sample counts.
    long arreter() {
        fin_ = true;
        fil_.join();
        return pic_;
    }

  private:
    // Both atomics must stay declared above the thread, which starts reading them as soon as it is
    // constructed.
    std::atomic<bool> fin_{false};
    std::atomic<long> pic_{0};
    std::thread fil_;
};

double secondes(Horloge::time_point debut) {
    return std::chrono::duration<double>(Horloge::now() - debut).count();
}

// A xorshift generator fills whole 8-byte words, and a shorter tail stays zero: 3,158,073 bytes
// leave one. The state must not be zero, or it would stay zero. It is passed by reference so that
// successive pictures differ and get their own hashes.
std::string aleatoire(std::size_t taille, std::uint64_t& etat) {
    std::string o(taille, '\0');
    for (std::size_t i = 0; i + 8 <= taille; i += 8) {
        etat ^= etat << 13;
        etat ^= etat >> 7;
        etat ^= etat << 17;
        std::memcpy(o.data() + i, &etat, 8);
    }
    // These two writes need a size of at least 2.
    o[0] = static_cast<char>(0xFF);
    o[1] = static_cast<char>(0xD8);
    return o;
}

// fsync of a file or a folder, as the backup and the store do theirs.
void fsyncChemin(const fs::path& chemin) {
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) std::fprintf(stderr, "fsync %s a échoué\n", chemin.c_str());
    if (fd >= 0) ::close(fd);
}

// Every file of a folder and the folder itself, fsynced.
void fsyncDossier(const fs::path& dossier) {
    for (const auto& e : fs::recursive_directory_iterator(dossier)) fsyncChemin(e.path());
    fsyncChemin(dossier);
}

double mediane(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

bool lancer(const std::string& commande) {
    if (std::system(commande.c_str()) == 0) return true;
    std::fprintf(stderr, "a échoué : %s\n", commande.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t mio = 1024;
    int tours = 3;
    fs::path dossier = fs::temp_directory_path() / "bench-echange";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--mio") mio = std::stoul(argv[i + 1]);
        if (a == "--tours") tours = std::max(1, std::stoi(argv[i + 1]));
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

    const double mibs = total / 1048576.0;
    const fs::path zipRef = dossier / "reference.zip";
    const fs::path archive = dossier / "Fieldleaf-sauvegarde.fieldleaf";
    std::vector<double> tZip, tSauvegarde, tCopie, tRestaure;
    long picSauvegarde = 0, avantSauvegarde = 0, picRestaure = 0, avantRestaure = 0;
    int nombreRestaure = 0;
    for (int tour = 0; tour < tours; ++tour) {
        // zip -0 -r of the same files (page cache warm for both), fsynced.
        fs::remove(zipRef);
        auto debut = Horloge::now();
        if (!lancer("cd '" + dossier.string() + "' && zip -0 -r -q '" + zipRef.string() +
                    "' fichiers"))
            return 1;
        fsyncChemin(zipRef);
        tZip.push_back(secondes(debut));

        fs::remove(archive);
        {
            Stockage stockage(dossier / "source");
            Depot depot(stockage, horloge);
            depot.ouvrir();
            avantSauvegarde = rssKio("VmRSS:");
            Pic pic;
            debut = Horloge::now();
            echange::sauvegarder(depot, archive, horloge.maintenantMs());
            tSauvegarde.push_back(secondes(debut));
            picSauvegarde = std::max(picSauvegarde, pic.arreter());
        }

        // cp -r of the files, fsynced: what a restore of them could come near.
        const fs::path copie = dossier / "copie";
        fs::remove_all(copie);
        debut = Horloge::now();
        if (!lancer("cp -r '" + (dossier / "fichiers").string() + "' '" + copie.string() + "'"))
            return 1;
        fsyncDossier(copie);
        tCopie.push_back(secondes(debut));
        fs::remove_all(copie);

        const fs::path vide = dossier / "vide";
        fs::remove_all(vide);
        {
            Stockage stockage(vide);
            Depot depot(stockage, horloge);
            depot.ouvrir();
            avantRestaure = rssKio("VmRSS:");
            Pic pic;
            debut = Horloge::now();
            nombreRestaure = echange::restaurerSauvegarde(
                archive, [&](const std::function<void(Depot&)>& f) { f(depot); });
            tRestaure.push_back(secondes(debut));
            picRestaure = std::max(picRestaure, pic.arreter());
        }
        fs::remove_all(vide);
    }
    const double zip = mediane(tZip), sauvegarde = mediane(tSauvegarde), copie = mediane(tCopie),
                 restaure = mediane(tRestaure);
    std::printf("médianes de %d tours\n", tours);
    std::printf("zip -0 -r (fsync compris) : %.2f s, %.0f MiB/s\n", zip, mibs / zip);
    std::printf(
        "sauvegarder (fsync compris) : %.2f s, %.0f MiB/s, rapport %.2f (objectif >= 0.8)\n",
        sauvegarde, mibs / sauvegarde, zip / sauvegarde);
    std::printf("mémoire pendant la sauvegarde : pic %.1f MiB, avant %.1f MiB (+%.1f MiB)\n",
                picSauvegarde / 1024.0, avantSauvegarde / 1024.0,
                (picSauvegarde - avantSauvegarde) / 1024.0);
    std::printf("archive : %.1f MiB ; zip : %.1f MiB\n", fs::file_size(archive) / 1048576.0,
                fs::file_size(zipRef) / 1048576.0);
    std::printf("cp -r (fsync compris) : %.2f s, %.0f MiB/s\n", copie, mibs / copie);
    std::printf(
        "restaurer (stockage vide) : %.2f s, %.0f MiB/s, %d notes, rapport %.2f à cp -r "
        "(objectif >= 0.4) ; mémoire pic %.1f MiB (+%.1f MiB)\n",
        restaure, mibs / restaure, nombreRestaure, copie / restaure, picRestaure / 1024.0,
        (picRestaure - avantRestaure) / 1024.0);
    fs::remove_all(dossier);
    return 0;
}
