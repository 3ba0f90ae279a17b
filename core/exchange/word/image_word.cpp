/*
 * Works out the size a picture takes on the page and the file extension its bytes call for,
 * falling back to a 4:3 frame whenever the pixel size cannot be had.
 */
#include "core/exchange/word/image_word.hpp"

#include <vips/vips.h>

#include <cmath>

#include "core/media/vips.hpp"

namespace fieldleaf::echange::word {

namespace {

int arrondi(double x) {
    return static_cast<int>(std::lround(x));
}

}  // namespace

// The width is fixed first and the height follows: 4 × 3 pixels give 3100 × 2325. A result that is
// too high is scaled back, so 1000 × 2000 gives 6200, then a width of 3100 × 4340 / 6200 = 2170,
// computed before the height is overwritten.
Cadre cadreImage(int largeurPx, int hauteurPx) {
    if (largeurPx <= 0 || hauteurPx <= 0) return cadreImage(4, 3);
    Cadre c{kLargeurImage, arrondi(static_cast<double>(kLargeurImage) * hauteurPx / largeurPx)};
    if (c.hauteur > kHauteurImageMax) {
        c.largeur = arrondi(static_cast<double>(kLargeurImage) * kHauteurImageMax / c.hauteur);
        c.hauteur = kHauteurImageMax;
    }
    return c;
}

Cadre cadreImage(std::string_view octets) {
    try {
        media::initialiserVips();
    } catch (...) {
        return cadreImage(4, 3);
    }
    // The header gives the pixel size; stored pictures are upright already.
    VipsImage* image = vips_image_new_from_buffer(octets.data(), octets.size(), "", nullptr);
    if (!image) {
        vips_error_clear();
        return cadreImage(4, 3);
    }
    const int l = vips_image_get_width(image);
    const int h = vips_image_get_height(image);
    g_object_unref(image);
    return cadreImage(l, h);
}

std::string_view extensionImage(std::string_view octets) {
    if (octets.size() >= 2 && static_cast<unsigned char>(octets[0]) == 137 &&
        static_cast<unsigned char>(octets[1]) == 80)
        return "png";
    return "jpeg";
}

}  // namespace fieldleaf::echange::word
