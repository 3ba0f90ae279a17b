#include "host/app/apercus_pdf.hpp"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>

#include "core/base/fichiers.hpp"

namespace fieldleaf {

namespace fs = std::filesystem;

namespace {

// A page far taller than wide (a long receipt) is cut, not squeezed.
constexpr double kRapportMax = 2.0;

std::optional<std::string> lireSiPresent(const fs::path& chemin) {
    std::error_code erreur;
    if (!fs::is_regular_file(chemin, erreur)) return std::nullopt;
    try {
        return lireFichier(chemin);
    } catch (const std::exception&) {
        return std::nullopt;
    }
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
    const double echelle = double(largeur) / page.width();
    const QSize taillePage(largeur, std::max(1, int(std::lround(page.height() * echelle))));
    const QImage rendu = document.render(0, taillePage);
    if (rendu.isNull()) return std::nullopt;

    const int hauteur = std::min(taillePage.height(), int(std::lround(largeur * kRapportMax)));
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
        if (fs::exists(echec, erreur)) return rappel(std::nullopt);
        lire(hash, [travailler, png, echec, rappel](std::optional<Octets> pdf) {
            // Absent bytes (not yet received from a phone) leave no marker:
            // they may arrive later.
            if (!pdf) return rappel(std::nullopt);
            travailler([png, echec, rappel, pdf = std::move(*pdf)] {
                std::optional<std::string> rendu = rendrePremierePage(pdf);
                try {
                    creerDossierPrive(png.parent_path());
                    if (rendu)
                        ecrireFichierAtomique(png, *rendu);
                    else
                        ecrireFichierAtomique(echec, "");
                } catch (const std::exception&) {
                    // A cache that cannot be written only costs a new render.
                }
                rappel(std::move(rendu));
            });
        });
    });
}

}  // namespace fieldleaf
