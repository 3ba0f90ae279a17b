// PDF previews on real PDFs made by Qt, with the cache in a temporary folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "host/app/apercus_pdf.hpp"

namespace fs = std::filesystem;
using namespace fieldleaf;

namespace {

// A one-page PDF of the given page size whose top-left quarter is black.
std::string pdfAvecCoinNoir(const QPageSize& page) {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter is destroyed first and then the writer, which
        // completes the PDF in the buffer. Read before that, octets would hold an unfinished
        // document.
        QPdfWriter ecrivain(&tampon);
        ecrivain.setPageSize(page);
        ecrivain.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 72 dots per inch one unit is one point, so A4 is about 595 by 842 and the black
        // quarter about 297 by 421.
        ecrivain.setResolution(72);
        QPainter peintre(&ecrivain);
        const QRect tout = peintre.viewport();
        peintre.fillRect(QRect(0, 0, tout.width() / 2, tout.height() / 2), Qt::black);
    }
    return octets.toStdString();
}

// Bytes that do not decode as PNG give a null image, which the caller can test with isNull.
QImage image(const std::string& png) {
    return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
}

class Dossier {
  public:
    // Only chooses a random name, so that runs side by side do not share a cache; the folder
    // itself is not created here.
    Dossier()
        : chemin_(fs::temp_directory_path() /
                  ("fieldleaf-apercus-" + std::to_string(std::random_device{}()))) {}
    ~Dossier() {
        // The error code overload keeps the destructor from throwing on a file system error.
        std::error_code e;
        fs::remove_all(chemin_, e);
    }
    const fs::path& chemin() const { return chemin_; }

  private:
    fs::path chemin_;
};

// Stands in for a content hash; the cache names its file after it, with ".png" added.
const std::string kHash(64, 'a');

}  // namespace

TEST(ApercusPdf, FirstPageOnWhiteAtTheCardWidth) {
    const std::string pdf = pdfAvecCoinNoir(QPageSize(QPageSize::A4));
    const auto png = rendrePremierePage(pdf);
    ASSERT_TRUE(png.has_value());
    const QImage rendu = image(*png);
    ASSERT_FALSE(rendu.isNull());
    EXPECT_EQ(rendu.width(), kLargeurApercu);
    // The height follows the A4 ratio, 297 / 210 or about 1.414 times the width, give or take two
    // pixels for rounding.
    EXPECT_NEAR(rendu.height(), kLargeurApercu * 297.0 / 210.0, 2);
    // One point lies inside the black quarter and the other in the opposite corner. The limits 40
    // and 240 allow for slight shade differences in rendering.
    EXPECT_LT(qGray(rendu.pixel(10, 10)), 40) << "the drawn quarter";
    EXPECT_GT(qGray(rendu.pixel(rendu.width() - 10, rendu.height() - 10)), 240) << "white page";
}

TEST(ApercusPdf, AVeryLongPageIsCutNotSqueezed) {
    const auto png =
        rendrePremierePage(pdfAvecCoinNoir(QPageSize(QSizeF(100, 1000), QPageSize::Point)));
    ASSERT_TRUE(png.has_value());
    const QImage rendu = image(*png);
    EXPECT_EQ(rendu.width(), kLargeurApercu);
    // The page is ten times as high as wide, so a full rendering would be ten widths high. The
    // height stops at two widths while the width stays whole, which shows the page was cut and not
    // scaled down.
    EXPECT_EQ(rendu.height(), 2 * kLargeurApercu);
}

// Only the top the card shows is drawn, whatever the page's size: a page
// 13,800 pt tall and 6 wide scaled to the width would be a 2 GB bitmap.
TEST(ApercusPdf, ExtremePagesGiveTheirTopAtMost480By960) {
    struct Cas {
        QSizeF points;
        int hauteur;
    };
    for (const Cas& cas : {Cas{QSizeF(6, 13800), 2 * kLargeurApercu}, Cas{QSizeF(13800, 1000), 35},
                           Cas{QSizeF(14400, 14400), kLargeurApercu}}) {
        SCOPED_TRACE(cas.points.width());
        const auto png =
            rendrePremierePage(pdfAvecCoinNoir(QPageSize(cas.points, QPageSize::Point)));
        ASSERT_TRUE(png.has_value());
        const QImage rendu = image(*png);
        EXPECT_EQ(rendu.width(), kLargeurApercu);
        EXPECT_EQ(rendu.height(), cas.hauteur);
        EXPECT_LT(qGray(rendu.pixel(10, 0)), 40) << "the drawn quarter, at the top";
        EXPECT_GT(qGray(rendu.pixel(kLargeurApercu - 10, 0)), 240) << "white beside it";
    }
}

TEST(ApercusPdf, WhatIsNotAReadablePdfHasNoPreview) {
    const std::string pdf = pdfAvecCoinNoir(QPageSize(QPageSize::A4));
    // Four ways to be unreadable: no bytes, a PDF header with no document behind it, another
    // format, and a real PDF cut after 40 bytes. Each must give an empty result, not an exception.
    for (const std::string& octets : {std::string(), std::string("%PDF-1.4\nnothing else"),
                                      std::string("\xff\xd8\xff\xe0 a jpeg"), pdf.substr(0, 40)}) {
        EXPECT_FALSE(rendrePremierePage(octets).has_value()) << octets.substr(0, 12);
    }
}

// The cache: rendered once, then read from the folder; unreadable PDFs leave
// a marker; absent bytes leave nothing (they may arrive from a phone).
TEST(ApercusPdf, RenderedOnceThenServedFromTheCache) {
    Dossier dossier;
    std::map<std::string, std::optional<std::string>> stockes = {
        {kHash, pdfAvecCoinNoir(QPageSize(QPageSize::A4))},
        {std::string(64, 'b'), std::string("not a pdf")},
        {std::string(64, 'c'), std::nullopt}};
    int lectures = 0;
    ApercusPdf apercus(
        dossier.chemin(),
        [&](std::string hash, std::function<void(std::optional<Octets>)> rappel) {
            ++lectures;
            rappel(stockes.at(hash));
        },
        [](std::function<void()> tache) { tache(); });
    auto servir = [&](const std::string& hash) {
        std::optional<std::string> resultat;
        bool appele = false;
        apercus.servir(hash, [&](std::optional<std::string> png) {
            appele = true;
            resultat = std::move(png);
        });
        EXPECT_TRUE(appele);
        return resultat;
    };

    const mode_t masque = ::umask(0);  // the modes are the cache's own
    const auto premier = servir(kHash);
    ::umask(masque);
    ASSERT_TRUE(premier.has_value());
    EXPECT_TRUE(fs::exists(dossier.chemin() / (kHash + ".png")));
    // A preview shows a page of the user's document: theirs only.
    EXPECT_EQ(fs::status(dossier.chemin()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(dossier.chemin() / (kHash + ".png")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(servir(kHash), premier);
    EXPECT_EQ(lectures, 1) << "the second display reads the cache, not the store";

    EXPECT_FALSE(servir(std::string(64, 'b')).has_value());
    EXPECT_FALSE(servir(std::string(64, 'b')).has_value());
    EXPECT_EQ(lectures, 2) << "an unreadable PDF is tried once";

    EXPECT_FALSE(servir(std::string(64, 'c')).has_value());
    EXPECT_FALSE(servir(std::string(64, 'c')).has_value());
    EXPECT_EQ(lectures, 4) << "absent bytes are asked again";
}

// The cache folder as someone with a foot in the data folder could leave it:
// a link where a preview should be, or the folder itself a link. What the
// link points to is never served nor written to; the card still gets the
// real preview, rendered from the store.
TEST(ApercusPdf, LinksInTheCacheAreNeverFollowed) {
    const std::string pdf = pdfAvecCoinNoir(QPageSize(QPageSize::A4));
    const auto vrai = rendrePremierePage(pdf);
    ASSERT_TRUE(vrai.has_value());
    const std::string kSecret = "contenu de /etc/shadow";

    struct Attaque {
        const char* nom;
        // Plants the attack; `cache` is the cache folder, `dehors` a folder
        // outside it holding `secret.png` (and `<hash>.png`).
        std::function<void(const fs::path& cache, const fs::path& dehors)> planter;
        bool octetsStockes;
    };
    const Attaque attaques[] = {
        {"the preview a link to a file outside",
         [&](const fs::path& cache, const fs::path& dehors) {
             fs::create_directories(cache);
             fs::create_symlink(dehors / "secret.png", cache / (kHash + ".png"));
         },
         true},
        {"the same with no bytes stored",
         [&](const fs::path& cache, const fs::path& dehors) {
             fs::create_directories(cache);
             fs::create_symlink(dehors / "secret.png", cache / (kHash + ".png"));
         },
         false},
        {"the preview a link to a folder",
         [&](const fs::path& cache, const fs::path& dehors) {
             fs::create_directories(cache);
             fs::create_directory_symlink(dehors, cache / (kHash + ".png"));
         },
         true},
        {"the cache folder a link to a folder outside",
         [&](const fs::path& cache, const fs::path& dehors) {
             fs::create_directories(cache.parent_path());
             fs::create_directory_symlink(dehors, cache);
         },
         true},
    };
    for (const Attaque& a : attaques) {
        SCOPED_TRACE(a.nom);
        Dossier racine;
        const fs::path cache = racine.chemin() / "donnees" / "apercus";
        const fs::path dehors = racine.chemin() / "dehors";
        fs::create_directories(dehors);
        for (const std::string& nom : {std::string("secret.png"), kHash + ".png"})
            std::ofstream(dehors / nom) << kSecret;
        a.planter(cache, dehors);

        int lectures = 0;
        ApercusPdf apercus(
            cache,
            [&](std::string, std::function<void(std::optional<Octets>)> rappel) {
                ++lectures;
                rappel(a.octetsStockes ? std::optional<Octets>(pdf) : std::nullopt);
            },
            [](std::function<void()> tache) { tache(); });
        std::optional<std::string> servi;
        apercus.servir(kHash, [&](std::optional<std::string> png) { servi = std::move(png); });

        EXPECT_EQ(lectures, 1) << "rendered from the store instead";
        if (a.octetsStockes)
            EXPECT_EQ(servi, vrai);
        else
            EXPECT_FALSE(servi.has_value());
        for (const std::string& nom : {std::string("secret.png"), kHash + ".png"}) {
            std::ifstream lu(dehors / nom);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lu), {}), kSecret)
                << nom << ": nothing written through a link";
        }
    }
}

TEST(ApercusPdf, SeveralThreadsRenderAtOnce) {
    const std::string pdf = pdfAvecCoinNoir(QPageSize(QPageSize::A4));
    const auto reference = rendrePremierePage(pdf);
    ASSERT_TRUE(reference.has_value());
    std::vector<std::future<std::optional<std::string>>> rendus;
    // The async policy forces a thread for each rendering; the default one could run them one
    // after another inside get(). The results must equal the single-threaded one byte for byte.
    for (int i = 0; i < 4; ++i)
        rendus.push_back(
            std::async(std::launch::async, [&pdf] { return rendrePremierePage(pdf); }));
    for (auto& r : rendus) EXPECT_EQ(r.get(), reference);
}

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin when built;
    // offscreen lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
