/*
 * Compresses and decompresses gzip data held in memory, by driving zlib's streaming calls in a
 * loop. Both directions feed the input in slices and count in lu what has been handed over, so
 * input is finished once lu reaches the size and avail_in is zero. Failures become ErreurMedia
 * with the code "gzip", after the stream has been released if it was opened.
 */
#include "core/media/gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

namespace fieldleaf::media {
namespace {

// zlib counts in uInt; larger inputs are fed in slices.
constexpr std::size_t kTranche = UINT_MAX / 2;
// 15 is zlib's largest window; adding 16 selects the gzip wrapper instead of the zlib one.
constexpr int kFenetreGzip = 15 + 16;

// zlib's next_in is not const by default, hence the cast; the bytes are only read.
Bytef* entree(std::string_view s) {
    return reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
}

}  // namespace

std::string compresserGzip(std::string_view octets) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, kFenetreGzip, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ErreurMedia("gzip", "initialisation de zlib impossible");

    std::string sortie;
    // A first estimate from one slice at most; the loop doubles the buffer when it is full.
    sortie.resize(deflateBound(&z, uLong(std::min(octets.size(), kTranche))) + 64);
    std::size_t lu = 0;
    std::size_t ecrit = 0;
    int rc = Z_OK;
    do {
        if (z.avail_in == 0 && lu < octets.size()) {
            const std::size_t n = std::min(kTranche, octets.size() - lu);
            z.next_in = entree(octets.substr(lu, n));
            z.avail_in = uInt(n);
            lu += n;
        }
        if (ecrit == sortie.size()) sortie.resize(sortie.size() * 2);
        const std::size_t place = std::min(kTranche, sortie.size() - ecrit);
        // Set again on each turn, because resize may have moved the buffer.
        z.next_out = reinterpret_cast<Bytef*>(sortie.data() + ecrit);
        z.avail_out = uInt(place);
        // Z_FINISH starts once the last slice is handed over and stays on, since lu no longer
        // changes. Empty input gets it at once and yields a valid empty gzip stream.
        rc = deflate(&z, lu == octets.size() ? Z_FINISH : Z_NO_FLUSH);
        ecrit += place - z.avail_out;
    } while (rc == Z_OK || rc == Z_BUF_ERROR);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw ErreurMedia("gzip", "compression impossible");
    sortie.resize(ecrit);
    return sortie;
}

std::string decompresserGzip(std::string_view octets, std::size_t tailleMax) {
    if (octets.empty()) throw ErreurMedia("gzip", "données vides");

    z_stream z{};
    if (inflateInit2(&z, kFenetreGzip) != Z_OK)
        throw ErreurMedia("gzip", "initialisation de zlib impossible");

    std::string sortie;
    std::string morceau(std::size_t{1} << 16, '\0');
    std::size_t lu = 0;
    for (;;) {
        if (z.avail_in == 0 && lu < octets.size()) {
            const std::size_t n = std::min(kTranche, octets.size() - lu);
            z.next_in = entree(octets.substr(lu, n));
            z.avail_in = uInt(n);
            lu += n;
        }
        z.next_out = reinterpret_cast<Bytef*>(morceau.data());
        z.avail_out = uInt(morceau.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t produit = morceau.size() - z.avail_out;
        // sortie never exceeds tailleMax, so the subtraction cannot wrap. With a limit of 100000,
        // a first 65536 bytes leave 34464, and a next piece of 40000 throws before being appended.
        // The limit covers all members together.
        if (produit > tailleMax - sortie.size()) {
            inflateEnd(&z);
            throw ErreurMedia("gzip", "contenu décompressé trop grand");
        }
        sortie.append(morceau, 0, produit);

        if (rc == Z_STREAM_END) {
            // Another member may follow; anything else after the end is damage.
            if (z.avail_in == 0 && lu == octets.size()) break;
            // The reset keeps next_in and avail_in, so reading goes on at the byte after the
            // finished member.
            inflateReset(&z);
            continue;
        }
        if (rc == Z_OK) continue;
        // No output, no input left and nothing more to feed: the stream stops before its end.
        // Other Z_BUF_ERROR cases go round again with a fresh buffer or slice.
        if (rc == Z_BUF_ERROR && produit == 0 && z.avail_in == 0 && lu == octets.size()) {
            inflateEnd(&z);
            throw ErreurMedia("gzip", "données tronquées");
        }
        if (rc == Z_BUF_ERROR) continue;
        const std::string detail = z.msg != nullptr ? z.msg : "données illisibles";
        inflateEnd(&z);
        throw ErreurMedia("gzip", detail);
    }
    inflateEnd(&z);
    return sortie;
}

}  // namespace fieldleaf::media
