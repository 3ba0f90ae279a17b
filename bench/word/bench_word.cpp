// The Word export of a note with 40 photos (1600 × 1200 JPEGs as the photo
// intake makes them, each with a comment, in four groups): the time of
// exporterWord end to end (record read, pictures read twice, sized, zipped,
// written atomically), the document's size and the peak memory; then the
// print layout of the same note. The document is kept in the folder.
//
//   bench_word [--photos 40] [--dossier /tmp/bench-word]

#include <vips/vips8>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/base/octets.hpp"
#include "core/media/photo.hpp"
#include "core/media/vips.hpp"
#include "core/model/horloge.hpp"
#include "core/pont/operations.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"

namespace fs = std::filesystem;
using namespace fieldleaf;
using Horloge = std::chrono::steady_clock;

namespace {

// Takes the number after the six-character label "VmRSS:"; atol skips the padding and stops before
// the unit. A missing file or line gives 0, which can't raise a peak.
long rssKio() {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind("VmRSS:", 0) == 0) return std::atol(ligne.c_str() + 6);
    return 0;
}

// The highest resident size seen while it lives, sampled every 5 ms.
class Pic {
  public:
    // The thread keeps a pointer to this object, which must therefore stay where it was built.
    Pic()
        : fil_([this] {
              while (!fin_) {
                  long r = rssKio();
                  // Only the sampling thread writes pic_, so testing and then storing loses no
                  // update.
                  if (r > pic_) pic_ = r;
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    // Must be called once before the object is destroyed: a std::thread still joinable at that
    // point ends the program. The join waits out the current sleep, about 5 ms at most.
    long arreter() {
        fin_ = true;
        fil_.join();
        return pic_;
    }

  private:
    std::atomic<bool> fin_{false};
    std::atomic<long> pic_{0};
    // Declared last because members are built in this order: the thread reads fin_ and pic_ as
    // soon as it starts.
    std::thread fil_;
};

double secondes(Horloge::time_point debut) {
    return std::chrono::duration<double>(Horloge::now() - debut).count();
}

// A colour gradient with grain, so that the JPEG weighs what a photo weighs.
std::string photo(int n) {
    using vips::VImage;
    const VImage xy = VImage::xyz(1600, 1200);
    // Scales the column to the byte range: x = 800 gives 127.5.
    const VImage r = xy[0] * (255.0 / 1600);
    const VImage g = xy[1] * (255.0 / 1200);
    // A flat blue that changes with the number: n = 7 gives 259 % 256 = 3.
    const VImage b = VImage::black(1600, 1200) + (n * 37 % 256);
    const VImage grain = VImage::gaussnoise(1600, 1200, VImage::option()->set("sigma", 18.0));
    VImage image = r.bandjoin(g).bandjoin(b) + grain;
    // The grain pushes some values below 0 or above 255; the cast clips them to a byte.
    image = image.cast(VIPS_FORMAT_UCHAR);
    void* tampon = nullptr;
    std::size_t taille = 0;
    image.write_to_buffer(".png", &tampon, &taille);
    std::string png(static_cast<const char*>(tampon), taille);
    // The buffer comes from GLib's allocator and is the caller's to free, once png holds its copy.
    g_free(tampon);
    return media::prendrePhoto(png).jpeg;
}

}  // namespace

int main(int argc, char** argv) {
    int nombre = 40;
    fs::path dossier = "/tmp/bench-word";
    // Options are read in pairs: a last flag without a value is ignored, and an unknown one is
    // skipped with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--photos")) nombre = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--dossier")) dossier = argv[i + 1];
    }
    // Deletes everything under the given folder, so it must hold nothing worth keeping.
    fs::remove_all(dossier);
    fs::create_directories(dossier / "magasin");
    media::initialiserVips();

    HorlogeReglable horloge{1'740'816'930'123};
    Stockage stockage(dossier / "magasin");
    Depot depot(stockage, horloge);
    depot.ouvrir();

    Json blocs = Json::array();
    blocs.push_back(
        Json{{"id", "intro"},
             {"type", "texte"},
             {"texte", "Visite de fin de chantier\n✅ Tableau posé\n⬜ Gaines à reprendre"}});
    std::uint64_t octetsPhotos = 0;
    for (int i = 0; i < nombre; ++i) {
        // A group block goes in just before its first photo: with 40 photos, i = 0, 10, 20 and 30
        // open g0 to g3, and i = 23 falls in g2.
        if (i % 10 == 0) {
            const std::string g = "g" + std::to_string(i / 10);
            blocs.push_back(
                Json{{"id", g}, {"type", "groupe"}, {"texte", "Niveau " + std::to_string(i / 10)}});
        }
        const std::string jpeg = photo(i);
        octetsPhotos += jpeg.size();
        // The hash links the two records: the file is stored with it and the photo block names it
        // as its key.
        const std::string hash = sha256Hex(jpeg);
        stockage.ecrireFichier(Json{{"hash", hash}, {"type", "jpeg"}, {"taille", jpeg.size()}},
                               jpeg);
        blocs.push_back(Json{{"id", "p" + std::to_string(i)},
                             {"type", "photo"},
                             {"cle", hash},
                             {"texte", "Photo " + std::to_string(i + 1) + " : pièce " +
                                           std::to_string(i % 10 + 1) + ", mur nord"},
                             {"groupe", "g" + std::to_string(i / 10)}});
    }
    Json note = depot.creer();
    const std::string id = texteDe(note, "id");
    depot.modifier(id, [&](Json& n) {
        n["titre"] = "Réception des travaux";
        n["blocs"] = blocs;
        return true;
    });
    std::printf("photos: %d, %.1f MiB stored\n", nombre, octetsPhotos / 1048576.0);

    const fs::path docx = dossier / "note.docx";
    for (int essai = 1; essai <= 3; ++essai) {
        // The baseline is read before the sampler starts, so the figure printed is the growth
        // during this run alone.
        const long avant = rssKio();
        Pic pic;
        const auto debut = Horloge::now();
        appeler(depot, "exporterWord", Json{{"noteId", id}, {"chemin", docx.string()}});
        // Taken before arreter, whose join could add a sampling period to the time.
        const double s = secondes(debut);
        const long crete = pic.arreter();
        std::printf("exporterWord, run %d: %.3f s, %.1f MiB document, peak RSS +%.1f MiB\n", essai,
                    s, fs::file_size(docx) / 1048576.0, (crete - avant) / 1024.0);
    }
    const auto debut = Horloge::now();
    Json page = appeler(depot, "miseEnPageImpression", Json{{"noteId", id}});
    std::printf("miseEnPageImpression: %.4f s, %zu bytes of HTML\n", secondes(debut),
                texteDe(page, "html").size());
    std::printf("document kept at %s\n", docx.c_str());
    return 0;
}
