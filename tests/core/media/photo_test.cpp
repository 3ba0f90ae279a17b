/*
 * Checks that prendrePhoto turns pictures of many formats into upright, three-band JPEGs of
 * bounded size, and refuses what it cannot accept. Most tests draw an image with libvips, encode
 * it in memory with enregistrer, pass the bytes to prendrePhoto and decode the result with relire
 * to look at its pixels. Colour checks leave a margin because JPEG is lossy. The fixture
 * initialises libvips once, before the first of these tests runs.
 */
#include "core/media/photo.hpp"

#include <gtest/gtest.h>
#include <zlib.h>
#include <vips/vips8>

#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/media/vips.hpp"

namespace fieldleaf::media {
namespace {

using vips::VImage;

std::string enregistrer(const VImage& image, const char* format, vips::VOption* options = nullptr) {
    void* tampon = nullptr;
    std::size_t taille = 0;
    image.write_to_buffer(format, &tampon, &taille, options);
    std::string octets(static_cast<const char*>(tampon), taille);
    // The buffer was allocated by libvips and belongs to the caller; it is released once the
    // string holds its own copy.
    g_free(tampon);
    return octets;
}

// A picture with some structure, so that resampling and encoding have work to do.
VImage degrade(int largeur, int hauteur) {
    VImage xy = VImage::xyz(largeur, hauteur);
    // Scales the coordinate to the 8-bit range: at a width of 4000, the last column is 3999 * 255
    // / 4000, about 254.9, so the cast below has nothing to clip.
    VImage x = xy[0] * (255.0 / largeur);
    VImage y = xy[1] * (255.0 / hauteur);
    return x.bandjoin(y).bandjoin((x + y) / 2).cast(VIPS_FORMAT_UCHAR);
}

// Decoded at once: new_from_buffer does not copy the bytes.
VImage relire(const std::string& jpeg) {
    return VImage::new_from_buffer(jpeg.data(), jpeg.size(), "").copy_memory();
}

// Gives the code of the ErreurMedia thrown, or "aucune" if the photo is accepted. Other exceptions
// are let through and fail the test.
std::string codeErreurPhoto(std::string_view octets) {
    try {
        prendrePhoto(octets);
    } catch (const ErreurMedia& e) {
        return e.code();
    }
    return "aucune";
}

class Photo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initialiserVips(); }
};

TEST_F(Photo, TailleBorneeA1600SansJamaisAgrandir) {
    // The longer side is brought down to 1600 and the other follows in proportion: 1999x1001 gives
    // 1001 * 1600 / 1999, about 801.2, hence 801. Pictures already within the bound keep their
    // size.
    const struct {
        int largeur, hauteur, attenduL, attenduH;
    } cas[] = {
        {4000, 3000, 1600, 1200}, {3000, 4000, 1200, 1600}, {1200, 900, 1200, 900},
        {1600, 1600, 1600, 1600}, {1999, 1001, 1600, 801},  {1601, 3, 1600, 3},
        {40, 30, 40, 30},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.largeur) + "x" + std::to_string(c.hauteur));
        const PhotoPrise prise = prendrePhoto(enregistrer(degrade(c.largeur, c.hauteur), ".jpg"));
        EXPECT_EQ(prise.largeur, c.attenduL);
        EXPECT_EQ(prise.hauteur, c.attenduH);
        const VImage lu = relire(prise.jpeg);
        EXPECT_EQ(lu.width(), c.attenduL);
        EXPECT_EQ(lu.height(), c.attenduH);
        EXPECT_EQ(lu.bands(), 3);
    }
}

TEST_F(Photo, PhotoDeCoteRedresseeEtSansMetadonnees) {
    // Stored sideways: a white band along the top of the pixels, with the tag
    // that says "turn 90 degrees clockwise to view". Upright, the band is on
    // the right.
    VImage pixels = VImage::black(400, 300, VImage::option()->set("bands", 3));
    pixels = pixels.insert(VImage::black(400, 60, VImage::option()->set("bands", 3)) + 255, 0, 0);
    // The copy gives an image of its own to tag, since libvips may share the result of an
    // operation through its cache.
    pixels = pixels.cast(VIPS_FORMAT_UCHAR).copy();
    pixels.set("orientation", 6);
    const std::string octets = enregistrer(pixels, ".jpg");
    // Makes sure that the encoder really stored the tag; without it the input would not be a
    // sideways photo at all.
    ASSERT_EQ(VImage::new_from_buffer(octets.data(), octets.size(), "").get_int("orientation"), 6);

    const PhotoPrise prise = prendrePhoto(octets);
    EXPECT_EQ(prise.largeur, 300);
    EXPECT_EQ(prise.hauteur, 400);
    const VImage lu = relire(prise.jpeg);
    // The 60 white rows become columns 240 to 299 after the turn, so x = 280 is white and x = 20
    // is black. The point (150, 10) would be white if the pixels had been left as stored.
    EXPECT_GT(lu.getpoint(280, 200)[0], 200);
    EXPECT_LT(lu.getpoint(20, 200)[0], 50);
    EXPECT_LT(lu.getpoint(150, 10)[0], 50);
    // No tag left that would turn it a second time.
    EXPECT_EQ(lu.get_typeof("exif-data"), G_TYPE_INVALID);
    // libvips reports 1, meaning upright, when an image has no orientation tag.
    EXPECT_EQ(vips_image_get_orientation(lu.get_image()), 1);
}

TEST_F(Photo, MemeImageMemesOctets) {
    const std::string octets = enregistrer(degrade(2000, 1500), ".jpg");
    const PhotoPrise a = prendrePhoto(octets);
    // The second call reads the same bytes from another buffer, so the result must not depend on
    // where they are stored.
    const PhotoPrise b = prendrePhoto(std::string(octets));
    EXPECT_EQ(a.jpeg, b.jpeg);
}

TEST_F(Photo, PlusieursFilsEnMemeTemps) {
    const std::string octets = enregistrer(degrade(2400, 1800), ".png");
    const std::string reference = prendrePhoto(octets).jpeg;
    // Sized before the threads start, so the references they hold stay valid and each thread
    // writes only its own element, with no lock needed.
    std::vector<std::string> resultats(4);
    std::vector<std::thread> fils;
    for (auto& r : resultats) fils.emplace_back([&r, &octets] { r = prendrePhoto(octets).jpeg; });
    // All threads are joined before the results are read.
    for (auto& f : fils) f.join();
    for (const auto& r : resultats) EXPECT_EQ(r, reference);
}

TEST_F(Photo, FormatsEtEspacesDeCouleur) {
    const VImage couleur = degrade(320, 200);
    const VImage gris = couleur[0];
    // Grey inputs have one band and must still come out with three. The 16-bit case multiplies by
    // 256, so that 200 becomes 51,200, and is labelled RGB16 to be read on that scale.
    const struct {
        const char* nom;
        std::string octets;
    } cas[] = {
        {"png", enregistrer(couleur, ".png")},
        {"webp", enregistrer(couleur, ".webp")},
        {"gif", enregistrer(couleur, ".gif")},
        {"tiff", enregistrer(couleur, ".tif")},
        {"jpeg gris", enregistrer(gris, ".jpg")},
        {"png gris", enregistrer(gris, ".png")},
        {"png 16 bits",
         enregistrer((couleur.cast(VIPS_FORMAT_USHORT) * 256)
                         .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
                     ".png")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        PhotoPrise prise;
        ASSERT_NO_THROW(prise = prendrePhoto(c.octets));
        EXPECT_EQ(prise.largeur, 320);
        EXPECT_EQ(prise.hauteur, 200);
        // Whatever the input format, the output begins with the bytes that open a JPEG.
        EXPECT_EQ(prise.jpeg.substr(0, 3), "\xff\xd8\xff");
        EXPECT_EQ(relire(prise.jpeg).bands(), 3);
    }
}

TEST_F(Photo, TransparenceAplatieSurBlanc) {
    // Left half fully transparent (red underneath), right half opaque blue.
    VImage rgb =
        VImage::black(200, 100, VImage::option()->set("bands", 3)) + std::vector<double>{255, 0, 0};
    rgb = rgb.insert(
        VImage::black(100, 100, VImage::option()->set("bands", 3)) + std::vector<double>{0, 0, 255},
        100, 0);
    VImage alpha = VImage::black(200, 100);
    alpha = alpha.insert(VImage::black(100, 100) + 255, 100, 0);
    const std::string png = enregistrer(rgb.bandjoin(alpha).cast(VIPS_FORMAT_UCHAR), ".png");

    const VImage lu = relire(prendrePhoto(png).jpeg);
    ASSERT_EQ(lu.bands(), 3);
    const auto transparent = lu.getpoint(40, 50);
    // White is expected in every band. Dropping the alpha without flattening would uncover the
    // red, with green and blue near 0.
    for (double v : transparent) EXPECT_GT(v, 245);
    const auto opaque = lu.getpoint(160, 50);
    EXPECT_LT(opaque[0], 20);
    EXPECT_GT(opaque[2], 230);
}

TEST_F(Photo, ProfilDeCouleurRameneEnSrgb) {
    const std::vector<double> srgb = {200, 100, 50};
    VImage image = (VImage::black(64, 64, VImage::option()->set("bands", 3)) + srgb)
                       .cast(VIPS_FORMAT_UCHAR)
                       .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // Same colour written in Display P3 numbers, with the P3 profile embedded.
    const VImage p3 = image.icc_transform("p3", VImage::option()->set("input_profile", "srgb"));
    // The red value must differ clearly between the two encodings. Otherwise a photo whose profile
    // was ignored could still fall within the tolerance of 6 used below.
    ASSERT_GT(std::abs(p3.getpoint(8, 8)[0] - srgb[0]), 10);

    // The image without a profile must be taken as sRGB and keep its colours, while the other must
    // be converted back to the same ones.
    for (const auto& [nom, octets] : {std::pair{"p3", enregistrer(p3, ".png")},
                                      std::pair{"sans profil", enregistrer(image, ".png")}}) {
        SCOPED_TRACE(nom);
        const PhotoPrise prise = prendrePhoto(octets);
        const auto lu = relire(prise.jpeg).getpoint(32, 32);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(lu[i], srgb[i], 6);
    }
}

TEST_F(Photo, Heic) {
    std::string heic;
    try {
        heic = enregistrer(degrade(640, 480), ".heic");
    } catch (const vips::VError&) {
        // The HEIC encoder is optional in libvips, so its absence skips the test. A failure in
        // prendrePhoto is outside this try and still counts.
        GTEST_SKIP() << "pas d'encodeur HEIC ici";
    }
    const PhotoPrise prise = prendrePhoto(heic);
    EXPECT_EQ(prise.largeur, 640);
    EXPECT_EQ(prise.hauteur, 480);
}

// A PNG header alone, announcing the given size; enough for the size check.
std::string entetePng(std::uint32_t largeur, std::uint32_t hauteur) {
    // Writes a number as four bytes, highest first, as PNG requires: 20000 is 0x4E20 and gives 00
    // 00 4E 20.
    auto grand = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The explicit length of 5 keeps the trailing zero bytes, at which a plain C string would
    // stop.
    std::string ihdr = "IHDR" + grand(largeur) + grand(hauteur) + std::string("\x08\x02\0\0\0", 5);
    // The PNG checksum covers the chunk's type and data but not its length, which is why the
    // length is added afterwards.
    const auto crc =
        std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size())));
    // 13 is the size of the data alone: 4 bytes of width, 4 of height and the 5 that follow.
    return std::string("\x89PNG\r\n\x1a\n", 8) + grand(13) + ihdr + grand(crc);
}

TEST_F(Photo, EntreesIllisiblesOuRefusees) {
    const std::string jpeg = enregistrer(degrade(64, 48), ".jpg");
    const struct {
        const char* nom;
        std::string octets;
    } cas[] = {
        {"vide", ""},
        {"octets quelconques", std::string("\x13\x37 pas une image \x00\x01", 20)},
        {"début de JPEG seul", jpeg.substr(0, 12)},
        {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"},
        {"pdf", "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n"},
        {"png géant", entetePng(20000, 20000)},
    };
    // The giant PNG announces 400 million pixels but carries none, and it must give the same code
    // as bytes that are no picture.
    for (const auto& c : cas) EXPECT_EQ(codeErreurPhoto(c.octets), "image") << c.nom;
}

}  // namespace
}  // namespace fieldleaf::media
