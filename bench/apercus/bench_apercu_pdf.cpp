// Peak memory of a PDF preview for pages of every shape: A4, a receipt
// (100 x 1000 pt), the tall page 6 x 13,800 pt and a 14,400 pt square, each
// rendered in a child of its own (VmHWM above its start, reset through
// /proc/self/clear_refs), with the preview's size.
//
//   bench_apercu_pdf

#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/statut_processus.hpp"
#include "host/app/apercus_pdf.hpp"

using namespace fieldleaf;

namespace {

long kio(const char* champ) {
    return bench::champStatutKio(champ);
}

std::string pdf(QSizeF points) {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    {
        QPdfWriter ecrivain(&tampon);
        ecrivain.setPageSize(QPageSize(points, QPageSize::Point));
        ecrivain.setPageMargins(QMarginsF(0, 0, 0, 0));
        ecrivain.setResolution(72);
        QPainter peintre(&ecrivain);
        const QRect tout = peintre.viewport();
        peintre.fillRect(QRect(0, 0, tout.width() / 2, tout.height() / 2), Qt::black);
    }
    return octets.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QSizeF pages[] = {{595, 842}, {100, 1000}, {6, 13800}, {14400, 14400}};
    for (const QSizeF& page : pages) {
        const std::string octets = pdf(page);
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::ofstream("/proc/self/clear_refs") << "5";
            const long depart = kio("VmRSS:");
            const auto debut = std::chrono::steady_clock::now();
            const auto png = rendrePremierePage(octets);
            const double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
            const QImage image = png ? QImage::fromData(QByteArray::fromStdString(*png)) : QImage();
            std::printf(
                "page %6.0f x %6.0f pt (%5zu octets) : pic +%7.1f MiB, %.3f s, aperçu %d x %d\n",
                page.width(), page.height(), octets.size(), (kio("VmHWM:") - depart) / 1024.0, s,
                image.width(), image.height());
            std::fflush(stdout);
            std::_Exit(0);
        }
        ::waitpid(pid, nullptr, 0);
    }
}
