#include "core/media/vips.hpp"

#include <vips/vips.h>

#include <mutex>
#include <string>

#include "core/media/erreur.hpp"

namespace fieldleaf::media {

void initialiserVips() {
    static std::once_flag fait;
    static bool demarre = false;
    static std::string echec;
    std::call_once(fait, [] {
        if (vips_init("fieldleaf") != 0) {
            echec = vips_error_buffer();
            vips_error_clear();
            return;
        }
        // The operation cache keys buffer loads by address: a buffer freed
        // and reused for another picture could give back the old result. It
        // would not help here anyway, every picture is new.
        vips_cache_set_max(0);
        demarre = true;
    });
    if (!demarre) throw ErreurMedia("image", "libvips: " + echec);
}

}  // namespace fieldleaf::media
