#include "core/media/photo.hpp"

#include <glib-object.h>
#include <vips/vips8>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "core/media/vips.hpp"

namespace fieldleaf::media {
namespace {

using vips::VError;
using vips::VImage;

// Beyond this many pixels a "photo" is a decompression bomb, not a picture:
// the largest phone sensors stay near 200 million.
constexpr std::int64_t kPixelsMax = std::int64_t{1} << 28;

// Only the loaders of ordinary pictures: libvips would otherwise also read
// PDF, SVG, TIFF, FITS, ImageMagick formats... through much larger code.
bool chargeurAccepte(const char* nomType) {
    static constexpr std::array<std::string_view, 6> kAcceptes = {
        "jpegload_buffer", "pngload_buffer", "webpload_buffer",
        "heifload_buffer", "gifload_buffer", "tiffload_buffer"};
    const char* surnom = vips_nickname_find(g_type_from_name(nomType));
    return surnom != nullptr && std::find(kAcceptes.begin(), kAcceptes.end(),
                                          std::string_view(surnom)) != kAcceptes.end();
}

std::string messageVips(const VError& e) {
    std::string m = e.what();
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    vips_error_clear();
    return m;
}

struct LibererBlob {
    void operator()(VipsBlob* b) const { vips_area_unref(reinterpret_cast<VipsArea*>(b)); }
};

// Decoded, upright, scaled to the target size, 8-bit sRGB without alpha, and
// rendered to memory so that decoding errors surface here and not while
// encoding.
VImage decoder(std::string_view octets) {
    const char* chargeur = vips_foreign_find_load_buffer(octets.data(), octets.size());
    if (chargeur == nullptr) {
        vips_error_clear();
        throw ErreurMedia("image", "format d'image non reconnu");
    }
    if (!chargeurAccepte(chargeur)) throw ErreurMedia("image", "format d'image refusé");

    try {
        // Header only: the pixels are not decoded yet.
        VImage entete =
            VImage::new_from_buffer(octets.data(), octets.size(), "",
                                    VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        std::int64_t largeur = entete.width();
        std::int64_t hauteur = entete.height();
        if (largeur <= 0 || hauteur <= 0 || largeur * hauteur > kPixelsMax)
            throw ErreurMedia("image", "dimensions refusées");
        if (vips_image_get_orientation_swap(entete.get_image())) std::swap(largeur, hauteur);

        const double facteur =
            std::min(1.0, double(kCotePhotoMax) / double(std::max(largeur, hauteur)));
        const int cibleL = std::max(1, int(std::lround(double(largeur) * facteur)));
        const int cibleH = std::max(1, int(std::lround(double(hauteur) * facteur)));

        std::unique_ptr<VipsBlob, LibererBlob> blob(
            vips_blob_new(nullptr, octets.data(), octets.size()));
        // thumbnail applies the orientation (the target is upright already)
        // and shrinks JPEGs while decoding.
        auto options = VImage::option()->set("height", cibleH)->set("size", VIPS_SIZE_FORCE);
        // An embedded colour profile is dropped at encoding, so its colours
        // are brought to sRGB first. Without one the pixels are sRGB already:
        // asking for a conversion then would shift saturated colours.
        if (entete.get_typeof(VIPS_META_ICC_NAME) != 0) options->set("export_profile", "srgb");
        VImage image = VImage::thumbnail_buffer(blob.get(), cibleL, options);
        if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
            image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        if (image.has_alpha()) {
            image = image.flatten(
                VImage::option()->set("background", std::vector<double>{255.0, 255.0, 255.0}));
        }
        if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
        return image.copy_memory();
    } catch (const VError& e) {
        throw ErreurMedia("image", messageVips(e));
    }
}

}  // namespace

PhotoPrise prendrePhoto(std::string_view octets) {
    if (octets.empty()) throw ErreurMedia("image", "fichier vide");
    initialiserVips();

    VImage image = decoder(octets);

    PhotoPrise prise;
    prise.largeur = image.width();
    prise.hauteur = image.height();
    void* tampon = nullptr;
    std::size_t taille = 0;
    try {
        image.write_to_buffer(".jpg", &tampon, &taille,
                              VImage::option()
                                  ->set("Q", kQualiteJpeg)
                                  ->set("strip", true)
                                  ->set("optimize_coding", true));
    } catch (const VError& e) {
        throw ErreurMedia("jpeg", messageVips(e));
    }
    std::unique_ptr<void, decltype(&g_free)> garde(tampon, &g_free);
    if (tampon == nullptr || taille == 0) throw ErreurMedia("jpeg", "aucun octet produit");
    prise.jpeg.assign(static_cast<const char*>(tampon), taille);
    return prise;
}

}  // namespace fieldleaf::media
