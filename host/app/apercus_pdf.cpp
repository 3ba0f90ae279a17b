#include "host/app/apercus_pdf.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <system_error>

#include "core/base/descripteur.hpp"
#include "core/base/fichiers.hpp"

namespace fieldleaf {

namespace fs = std::filesystem;

namespace {

// A page far taller than wide (a long receipt) is cut, not squeezed.
constexpr double kRapportMax = 2.0;
// The scale is given to the renderer as the page's scaled size, in whole
// pixels; a page thinner than a hair would overflow it.
constexpr double kHauteurPageMax = 1 << 30;

// A cached preview is ours only when it is a regular file in the cache
// folder itself: neither the folder nor the file may be a link (one planted
// in the data folder would make the page read whatever it points to, such as
// /etc/shadow for a root run). The folder is opened without following a link
// and the file through it, so nothing can be swapped between check and read.
// Anything else counts as absent: the preview is rendered again.
constexpr std::size_t kTailleMaxApercu = 16 * 1024 * 1024;

int ouvrirDossierCache(const fs::path& dossier) {
    return ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::optional<std::string> lireSiPresent(const fs::path& chemin) {
    const Descripteur dossier(ouvrirDossierCache(chemin.parent_path()));
    if (dossier.get() < 0) return std::nullopt;
    const Descripteur fd(::openat(dossier.get(), chemin.filename().c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat etat {};
    if (fd.get() < 0 || ::fstat(fd.get(), &etat) != 0 || !S_ISREG(etat.st_mode) ||
        static_cast<std::size_t>(etat.st_size) > kTailleMaxApercu)
        return std::nullopt;
    std::string octets;
    char tampon[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), tampon, sizeof tampon);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return octets;
        octets.append(tampon, static_cast<std::size_t>(n));
        if (octets.size() > kTailleMaxApercu) return std::nullopt;
    }
}

// Writing goes the same way: not into a folder that a link stands for.
bool dossierCacheSur(const fs::path& dossier) {
    return Descripteur(ouvrirDossierCache(dossier)).get() >= 0;
}

}  // namespace

std::optional<std::string> rendrePremierePage(const Octets& pdf, int largeur) {
    if (pdf.empty() || largeur <= 0) return std::nullopt;
    QByteArray donnees = QByteArray::fromRawData(pdf.data(), static_cast<qsizetype>(pdf.size()));
    QBuffer tampon(&donnees);
    tampon.open(QIODevice::ReadOnly);
    QPdfDocument document;
    // A random-access device with all its bytes is read at once: the status
    // is final when load() returns.
    document.load(&tampon);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return std::nullopt;

    const QSizeF page = document.pagePointSize(0);
    if (page.width() <= 0 || page.height() <= 0) return std::nullopt;
    // Only the part shown is drawn: the page scaled to the width, clipped to
    // its top. A whole 6 x 13,800 pt page at 480 pixels wide would be a
    // 2 GB bitmap for a preview that shows its first 960 rows.
    const double echelle = double(largeur) / page.width();
    const double hauteurPage = std::max(1.0, std::round(page.height() * echelle));
    const int hauteur = int(std::min(hauteurPage, std::round(largeur * kRapportMax)));
    QPdfDocumentRenderOptions options;
    options.setScaledSize(QSize(largeur, int(std::min(hauteurPage, kHauteurPageMax))));
    options.setScaledClipRect(QRect(0, 0, largeur, hauteur));
    const QImage rendu = document.render(0, QSize(largeur, hauteur), options);
    if (rendu.isNull()) return std::nullopt;

    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter peintre(&image);
        peintre.drawImage(0, 0, rendu);
    }
    QByteArray png;
    QBuffer sortie(&png);
    sortie.open(QIODevice::WriteOnly);
    if (!image.save(&sortie, "PNG")) return std::nullopt;
    return png.toStdString();
}

ApercusPdf::ApercusPdf(fs::path dossier, LireStocke lire, Travailler travailler)
    : dossier_(std::move(dossier)), lire_(std::move(lire)), travailler_(std::move(travailler)) {}

void ApercusPdf::servir(const std::string& hash, Rappel rappel) const {
    const fs::path png = dossier_ / (hash + ".png");
    const fs::path echec = dossier_ / (hash + ".echec");
    travailler_([lire = lire_, travailler = travailler_, hash, png, echec, rappel] {
        if (auto garde = lireSiPresent(png)) return rappel(std::move(garde));
        std::error_code erreur;
        if (fs::is_regular_file(fs::symlink_status(echec, erreur))) return rappel(std::nullopt);
        lire(hash, [travailler, png, echec, rappel](std::optional<Octets> pdf) {
            // Absent bytes (not yet received from a phone) leave no marker:
            // they may arrive later.
            if (!pdf) return rappel(std::nullopt);
            travailler([png, echec, rappel, pdf = std::move(*pdf)] {
                std::optional<std::string> rendu = rendrePremierePage(pdf);
                try {
                    creerDossierPrive(png.parent_path());
                    // A cache folder that is a link: shown this time, never
                    // kept where the link points.
                    if (dossierCacheSur(png.parent_path()))
                        ecrireFichierAtomique(rendu ? png : echec, rendu ? *rendu : "");
                } catch (const std::exception&) {
                    // A cache that cannot be written only costs a new render.
                }
                rappel(std::move(rendu));
            });
        });
    });
}

}  // namespace fieldleaf
