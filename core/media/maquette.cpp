/*
 * Checks that a file starts as an IFC model, compresses it to gzip piece by piece, and inflates
 * gzip back in pieces handed to a callback. On the way in, the path is opened and confirmed as a
 * regular file, its first piece passes the header check, then one zlib stream takes the pieces in
 * file order. The compression loop recognises the last piece by its short length, so it depends on
 * reads that fill the buffer until the file ends.
 */
#include "core/media/maquette.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <system_error>

#include "core/base/descripteur.hpp"
#include "core/base/erreur.hpp"

namespace fieldleaf::media {
namespace {

constexpr std::size_t kEnTete = 64;
constexpr std::size_t kMorceau = std::size_t{1} << 20;
// 15 is zlib's largest window (32 KiB); adding 16 selects the gzip wrapper, for deflate and
// inflate alike.
constexpr int kFenetreGzipEnTete = 15 + 16;
constexpr std::string_view kMarque = "ISO-10303-21";

// One code point of UTF-8 at `i`, `i` moved past it; a byte that starts no
// valid sequence (overlong, surrogate, cut short) reads as U+FFFD, as the
// page's decoder would read it.
char32_t pointSuivant(std::string_view s, std::size_t& i) {
    const auto octet = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = octet(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // Continuation bytes announced by the lead byte: 0xE2 >> 4 is 14, so two follow. A stray 0x80
    // gives 0 and is refused.
    const std::size_t n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
    if (n == 0 || i + n >= s.size()) {
        ++i;
        return U'\uFFFD';
    }
    // Keeps the lead byte's payload bits. E2 80 89 gives 2, then 0x80, then 0x2009, a thin space.
    char32_t point = c & (0x3F >> n);
    for (std::size_t k = 1; k <= n; ++k) {
        if ((octet(i + k) & 0xC0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        point = (point << 6) | (octet(i + k) & 0x3F);
    }
    // Smallest point allowed for each length. C0 A0 would decode to 0x20, below 0x80, and so pass
    // for a space.
    constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (point < kMinimum[n] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        ++i;
        return U'\uFFFD';
    }
    i += n + 1;
    return point;
}

// White space as the page's text tools see it (ECMAScript \s).
bool blanc(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

[[noreturn]] void echecSysteme(int code) {
    throw Erreur(std::string(codes::kFichier), std::generic_category().message(code));
}

// A regular file opened for reading.
Descripteur ouvrir(const std::filesystem::path& chemin) {
    // O_NONBLOCK: a FIFO must not wait for a writer; it is refused below.
    Descripteur fd(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0 && errno == ENOENT)
        throw Erreur(std::string(codes::kIntrouvable), std::generic_category().message(ENOENT));
    if (fd.get() < 0) echecSysteme(errno);
    // Asked of the open descriptor, not the path, so the answer concerns the very file that will
    // be read.
    struct stat etat {};
    if (::fstat(fd.get(), &etat) != 0) echecSysteme(errno);
    if (!S_ISREG(etat.st_mode))
        throw Erreur(std::string(codes::kPasUnFichier),
                     chemin.filename().string() + " : ce n'est pas un fichier");
    return fd;
}

// Reads up to `taille` bytes; fewer only at the end of the file.
std::size_t lire(int fd, char* tampon, std::size_t taille) {
    // read() may return less than asked before the end, so it is repeated until the buffer is
    // full; callers take a short count as the end of the file.
    std::size_t lu = 0;
    while (lu < taille) {
        const ssize_t n = ::read(fd, tampon + lu, taille - lu);
        if (n < 0) {
            if (errno == EINTR) continue;
            echecSysteme(errno);
        }
        if (n == 0) break;
        lu += static_cast<std::size_t>(n);
    }
    return lu;
}

// One deflate stream kept across calls, so that all pieces form a single gzip member. Not
// copyable, because zlib's internal state points back to its z_stream.
class Compresseur {
  public:
    Compresseur() {
        if (deflateInit2(&z_, 6, Z_DEFLATED, kFenetreGzipEnTete, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw ErreurMedia("gzip", "initialisation de zlib impossible");
    }
    Compresseur(const Compresseur&) = delete;
    Compresseur& operator=(const Compresseur&) = delete;
    ~Compresseur() { deflateEnd(&z_); }

    // Compresses one piece (at most kMorceau bytes) into `sortie`.
    void ajouter(std::string_view morceau, bool fin, Octets& sortie, std::size_t limite) {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(morceau.data()));
        z_.avail_in = static_cast<uInt>(morceau.size());
        int rc = Z_OK;
        do {
            char tampon[1 << 16];
            z_.next_out = reinterpret_cast<Bytef*>(tampon);
            z_.avail_out = sizeof tampon;
            rc = deflate(&z_, fin ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR) throw ErreurMedia("gzip", "compression impossible");
            const std::size_t produit = sizeof tampon - z_.avail_out;
            // Checked before each append, so the size stays within the limit and the subtraction
            // cannot wrap. With 90 bytes held and a limit of 100, 10 more pass and 11 throw.
            if (produit > limite - sortie.size())
                throw Erreur(std::string(codes::kTrop), "maquette compressée trop grosse");
            // A full buffer may mean output is still pending. On the last piece, only Z_STREAM_END
            // proves that the gzip trailer is written.
            sortie.append(tampon, produit);
        } while (z_.avail_out == 0 || (fin && rc != Z_STREAM_END));
    }

  private:
    z_stream z_{};
};

}  // namespace

bool enTeteIfc(std::string_view debut) {
    const std::string_view s = debut.substr(0, std::min(debut.size(), kEnTete));
    std::size_t i = 0;
    if (s.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    const auto sauterBlancs = [&] {
        while (i < s.size()) {
            // Decodes on a copy of the position, so that `i` stays on the first character that is
            // not blank.
            std::size_t j = i;
            if (!blanc(pointSuivant(s, j))) return;
            i = j;
        }
    };
    sauterBlancs();
    if (s.substr(i, kMarque.size()) != kMarque) return false;
    i += kMarque.size();
    sauterBlancs();
    return i < s.size() && s[i] == ';';
}

bool fichierIfc(const std::filesystem::path& chemin) {
    Descripteur fd = ouvrir(chemin);
    char debut[kEnTete];
    return enTeteIfc(std::string_view(debut, lire(fd.get(), debut, sizeof debut)));
}

MaquetteCompressee compresserMaquette(const std::filesystem::path& chemin, std::size_t limite) {
    Descripteur fd = ouvrir(chemin);
    std::string morceau(kMorceau, '\0');
    std::size_t n = lire(fd.get(), morceau.data(), morceau.size());
    if (!enTeteIfc(std::string_view(morceau.data(), n)))
        throw ErreurMedia(std::string(kPasUneMaquette),
                          chemin.filename().string() + " : pas d'en-tête ISO-10303-21");

    MaquetteCompressee resultat;
    Compresseur compresseur;
    for (;;) {
        resultat.taille += n;
        // A 2 MiB file gives two full pieces, then an empty one; that empty call is what closes
        // the stream.
        const bool fin = n < morceau.size();
        compresseur.ajouter(std::string_view(morceau.data(), n), fin, resultat.gzip, limite);
        if (fin) break;
        n = lire(fd.get(), morceau.data(), morceau.size());
    }
    return resultat;
}

void decompresserGzipVers(std::string_view gzip,
                          const std::function<void(std::string_view morceau)>& ecrire) {
    if (gzip.empty()) throw ErreurMedia("gzip", "données vides");
    z_stream z{};
    if (inflateInit2(&z, kFenetreGzipEnTete) != Z_OK)
        throw ErreurMedia("gzip", "initialisation de zlib impossible");
    // Frees the inflate state on every way out, including an exception thrown by `ecrire`.
    struct Fin {
        z_stream& z;
        ~Fin() { inflateEnd(&z); }
    } fin{z};

    // zlib counts in uInt; larger inputs are fed in slices.
    constexpr std::size_t kTranche = UINT_MAX / 2;
    std::string morceau(std::size_t{1} << 16, '\0');
    std::size_t lu = 0;
    for (;;) {
        if (z.avail_in == 0 && lu < gzip.size()) {
            const std::size_t n = std::min(kTranche, gzip.size() - lu);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data() + lu));
            z.avail_in = static_cast<uInt>(n);
            lu += n;
        }
        z.next_out = reinterpret_cast<Bytef*>(morceau.data());
        z.avail_out = static_cast<uInt>(morceau.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t produit = morceau.size() - z.avail_out;
        // The view lasts only for this call, as the buffer is reused. Pieces go out before the
        // member's checksum is verified, so an exception can follow data already delivered.
        if (produit > 0) ecrire(std::string_view(morceau.data(), produit));
        if (rc == Z_STREAM_END) {
            // Another member may follow; anything else after the end is damage.
            if (z.avail_in == 0 && lu == gzip.size()) return;
            // Leaves the unread input in place, so the next header is read right where this member
            // ended; bytes that are no gzip header then fail.
            inflateReset(&z);
            continue;
        }
        if (rc == Z_OK) continue;
        // No progress with all input consumed means the stream stops before its end.
        if (rc == Z_BUF_ERROR && produit == 0 && z.avail_in == 0 && lu == gzip.size())
            throw ErreurMedia("gzip", "données tronquées");
        if (rc == Z_BUF_ERROR) continue;
        throw ErreurMedia("gzip", z.msg != nullptr ? z.msg : "données illisibles");
    }
}

}  // namespace fieldleaf::media
