/*
 * Writes and reads ZIP archives through minizip, turning its return codes into exceptions. Writing
 * goes member by member, each opened, filled and closed in turn, and the central directory comes
 * last. Reading lists the whole directory first, then jumps to a member by its recorded position
 * and inflates it in pieces through a callback; the variants that return the bytes are built on
 * that one. Archives on disk and in memory differ only in how the handle is opened. A handle has
 * one current member, so members are handled one after the other.
 */
#include "core/exchange/zip.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "core/base/erreur.hpp"
#include "core/exchange/codes.hpp"

namespace fs = std::filesystem;

namespace fieldleaf::zip {

namespace {

// Bit 11: names and comments are UTF-8.
constexpr unsigned long kDrapeauUtf8 = 1u << 11;
// Deflate cannot expand data by more than about 1032 to 1: a member that
// claims more is lying about its size.
constexpr std::uint64_t kRapportMax = 1100;
// Members an archive may list; a directory claiming more is not ours to read.
constexpr std::uint64_t kMembresMax = 1'000'000;
// The largest value of a 32-bit ZIP size field, which the format reserves to mean "see the ZIP64
// record". Hence the tests with >= : a size of exactly this value needs ZIP64 too.
constexpr std::uint64_t kLimite32 = 0xFFFFFFFFu;

// The header holds both handles as void*, which keeps minizip's types out of it; these two casts
// bring them back.
zipFile z(void* p) {
    return static_cast<zipFile>(p);
}
unzFile u(void* p) {
    return static_cast<unzFile>(p);
}

[[noreturn]] void echecEcriture(const std::string& quoi) {
    // errno is saved before any string is built, as an allocation may change it. Callers set it to
    // 0 before the minizip call, so an older error is not reported as this one; if it is still 0,
    // the message names `quoi` instead.
    const int code = errno;
    throw Erreur(std::string(codes::kFichier), code ? std::generic_category().message(code)
                                                    : "écriture ZIP impossible : " + quoi);
}

[[noreturn]] void illisible(const std::string& detail) {
    echange::echouer(echange::kIllisible, detail);
}

}  // namespace

// Writer -------------------------------------------------------------------------

Ecrivain::Ecrivain(const fs::path& chemin, std::int64_t instantMs) : instantMs_(instantMs) {
    errno = 0;
    zip_ = zipOpen64(chemin.c_str(), APPEND_STATUS_CREATE);
    if (!zip_) echecEcriture(chemin.string());
}

Ecrivain::~Ecrivain() {
    // The result is dropped because a destructor must not throw. After fermer() the handle is null
    // and nothing is closed twice.
    if (zip_) zipClose(z(zip_), nullptr);
}

void Ecrivain::ouvrirMembre(std::string_view nom, Compression compression, bool zip64) {
    zip_fileinfo info{};
    const std::time_t secondes = static_cast<std::time_t>(instantMs_ / 1000);
    std::tm local{};
    // The reentrant form, since writers may be working on several threads.
    localtime_r(&secondes, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    // tm_year counts from 1900 and minizip takes the full year: 125 becomes 2025. The month stays
    // 0 to 11 on both sides.
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    const std::string nomC(nom);
    const bool deflate = compression == Compression::deflate;
    errno = 0;
    // The negative window size asks for raw deflate without a zlib header, as ZIP requires.
    // `zip64` has to be decided now, because the local header is written before the data.
    int rc = zipOpenNewFileInZip4_64(z(zip_), nomC.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     deflate ? Z_DEFLATED : 0, deflate ? 6 : 0, 0, -MAX_WBITS,
                                     DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, kDrapeauUtf8,
                                     zip64 ? 1 : 0);
    if (rc != ZIP_OK) echecEcriture(nomC);
}

void Ecrivain::ecrire(std::string_view octets) {
    // zipWriteInFileInZip takes an unsigned int length.
    while (!octets.empty()) {
        // At most 1 GiB goes to minizip per call, so 3 GiB takes three passes. Empty input makes
        // no call and leaves an empty member.
        const std::size_t n = std::min<std::size_t>(octets.size(), 1u << 30);
        errno = 0;
        if (zipWriteInFileInZip(z(zip_), octets.data(), static_cast<unsigned>(n)) != ZIP_OK)
            echecEcriture("membre");
        octets.remove_prefix(n);
    }
}

void Ecrivain::fermerMembre() {
    errno = 0;
    // Closing writes out what deflate still holds and completes the sizes and CRC, so it can fail
    // even after every write succeeded.
    if (zipCloseFileInZip(z(zip_)) != ZIP_OK) echecEcriture("membre");
}

void Ecrivain::ajouter(std::string_view nom, std::string_view octets, Compression compression) {
    // ZIP64 is chosen on the uncompressed size, known here before anything is written.
    ouvrirMembre(nom, compression, octets.size() >= kLimite32);
    ecrire(octets);
    fermerMembre();
}

void Ecrivain::ajouterFlux(std::string_view nom, std::uint64_t taille, const Source& source) {
    ouvrirMembre(nom, Compression::stockee, taille >= kLimite32);
    // The buffer is 1 MiB, or `taille` when that is smaller. For a size of 0 it is empty, the loop
    // is skipped and only the probe below calls the source.
    std::string tampon(std::min<std::uint64_t>(taille, 1u << 20), '\0');
    std::uint64_t ecrit = 0;
    while (ecrit < taille) {
        const std::size_t voulu = std::min<std::uint64_t>(tampon.size(), taille - ecrit);
        const std::size_t n = source(tampon.data(), voulu);
        // Short reads are fine, and the loop asks again for the rest. 0 means the source ended
        // early, and more than `voulu` cannot be a true count for this buffer.
        if (n == 0 || n > voulu)
            echange::echouer(echange::kIncomplete, std::string(nom) + " : contenu incomplet");
        ecrire(std::string_view(tampon.data(), n));
        ecrit += n;
    }
    // One more byte is asked for to prove that the source ends here; it must answer 0 once it has
    // given everything.
    char sonde = 0;
    if (source(&sonde, 1) != 0)
        echange::echouer(echange::kIncomplete, std::string(nom) + " : contenu plus long que prévu");
    fermerMembre();
}

void Ecrivain::fermer() {
    errno = 0;
    int rc = zipClose(z(zip_), nullptr);
    // Cleared before the check: zipClose releases the handle even when it fails, and the
    // destructor must not close it again.
    zip_ = nullptr;
    if (rc != ZIP_OK) echecEcriture("répertoire central");
}

// Reader -------------------------------------------------------------------------

Lecteur::Lecteur(const fs::path& chemin) {
    // The form that doesn't throw: a status that cannot be read ends in one of the two refusals
    // below, not in a filesystem_error.
    std::error_code erreur;
    const auto statut = fs::status(chemin, erreur);
    if (!fs::exists(statut))
        throw Erreur(std::string(codes::kIntrouvable), chemin.filename().string() + " : absent");
    // A directory or a pipe is refused before minizip tries to open it.
    if (!fs::is_regular_file(statut)) illisible(chemin.filename().string() + " : pas un fichier");
    unz_ = unzOpen64(chemin.c_str());
    if (!unz_) illisible(chemin.filename().string() + " : pas une archive ZIP");
    ouvrirRepertoire();
}

// An archive in memory, through minizip's file functions: one stream, the
// buffer itself, read and seeked like a file (a seek past the end succeeds,
// reading there gives nothing).
struct Lecteur::Memoire {
    std::string octets;
    std::uint64_t position = 0;

    // The Memoire passed as `opaque` is returned as the stream, so the other functions get it back
    // as `flux`. Modes other than reading are refused.
    static voidpf ouvrir(voidpf opaque, const void*, int mode) {
        if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
        static_cast<Memoire*>(opaque)->position = 0;
        return opaque;
    }
    static uLong lire(voidpf, voidpf flux, void* tampon, uLong taille) {
        auto* m = static_cast<Memoire*>(flux);
        // The position may lie past the end after a seek, so this test must come before the
        // subtraction, which would wrap around.
        if (m->position >= m->octets.size()) return 0;
        const std::uint64_t n = std::min<std::uint64_t>(taille, m->octets.size() - m->position);
        std::memcpy(tampon, m->octets.data() + m->position, static_cast<std::size_t>(n));
        m->position += n;
        return static_cast<uLong>(n);
    }
    static uLong ecrire(voidpf, voidpf, const void*, uLong) { return 0; }
    static ZPOS64_T position64(voidpf, voidpf flux) {
        return static_cast<Memoire*>(flux)->position;
    }
    static long chercher(voidpf, voidpf flux, ZPOS64_T decalage, int origine) {
        auto* m = static_cast<Memoire*>(flux);
        std::uint64_t base = 0;
        switch (origine) {
            case ZLIB_FILEFUNC_SEEK_SET:
                base = 0;
                break;
            case ZLIB_FILEFUNC_SEEK_CUR:
                base = m->position;
                break;
            case ZLIB_FILEFUNC_SEEK_END:
                base = m->octets.size();
                break;
            default:
                return -1;
        }
        // As fseeko: an offset is signed, a position never negative.
        const auto signe = static_cast<std::int64_t>(decalage);
        // Adding 1 before negating keeps INT64_MIN from overflowing. From base 10, an offset of
        // -10 is accepted and leads to 0, while -11 gives 11 > 10 and is refused.
        if (signe < 0 && static_cast<std::uint64_t>(-(signe + 1)) + 1 > base) return -1;
        if (signe > 0 &&
            static_cast<std::uint64_t>(signe) > static_cast<std::uint64_t>(INT64_MAX) - base)
            return -1;
        // A negative offset becomes a large unsigned value and the sum wraps to the right place:
        // base 10 with -4 gives 6.
        m->position = base + static_cast<std::uint64_t>(signe);
        return 0;
    }
    // Nothing to release: the Lecteur owns the buffer through `memoire_`.
    static int fermer(voidpf, voidpf) { return 0; }
    static int erreur(voidpf, voidpf) { return 0; }
};

std::unique_ptr<Lecteur> Lecteur::enMemoire(std::string_view octets) {
    // The default constructor is private, which std::make_unique cannot reach.
    std::unique_ptr<Lecteur> lecteur(new Lecteur);
    lecteur->memoire_ = std::make_unique<Memoire>();
    lecteur->memoire_->octets.assign(octets);
    zlib_filefunc64_def fonctions{};
    fonctions.zopen64_file = &Memoire::ouvrir;
    fonctions.zread_file = &Memoire::lire;
    fonctions.zwrite_file = &Memoire::ecrire;
    fonctions.ztell64_file = &Memoire::position64;
    fonctions.zseek64_file = &Memoire::chercher;
    fonctions.zclose_file = &Memoire::fermer;
    fonctions.zerror_file = &Memoire::erreur;
    // minizip keeps this pointer for as long as the archive is open, so the Memoire lives on the
    // heap at an address that doesn't move.
    fonctions.opaque = lecteur->memoire_.get();
    lecteur->unz_ = unzOpen2_64("memoire", &fonctions);
    if (!lecteur->unz_) illisible("pas une archive ZIP");
    lecteur->ouvrirRepertoire();
    return lecteur;
}

void Lecteur::ouvrirRepertoire() {
    // A constructor that throws runs no destructor: the handle (and its file)
    // is closed here on a refused archive.
    try {
        lireRepertoire();
    } catch (...) {
        unzClose(u(unz_));
        // A reader made by enMemoire is fully constructed, so its destructor does run after this;
        // the null keeps it from closing the handle a second time.
        unz_ = nullptr;
        throw;
    }
}

void Lecteur::lireRepertoire() {
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(u(unz_), &global) != UNZ_OK) illisible("répertoire central illisible");
    // The count is the archive's own claim, so it is bounded before the reserve below allocates
    // for it.
    if (global.number_entry > kMembresMax) illisible("trop de membres");
    membres_.reserve(static_cast<std::size_t>(global.number_entry));
    for (int rc = unzGoToFirstFile(u(unz_)); rc != UNZ_END_OF_LIST_OF_FILE;
         rc = unzGoToNextFile(u(unz_))) {
        if (rc != UNZ_OK) illisible("répertoire central illisible");
        unz_file_info64 info{};
        // A name's length is a 16-bit field, so 65535 bytes and the terminator fit.
        char nom[65536];
        if (unzGetCurrentFileInfo64(u(unz_), &info, nom, sizeof nom, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            illisible("membre illisible");
        Membre m;
        // The length comes from the directory entry, not from the terminator, so a name with a
        // zero byte in it is kept whole and cannot pass for a shorter one.
        m.nom.assign(nom, std::min<std::size_t>(info.size_filename, sizeof nom - 1));
        if (!m.nom.empty() && m.nom.back() == '/') continue;  // a directory entry
        if (info.flag & 1u) illisible(m.nom + " : membre chiffré");
        if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
            illisible(m.nom + " : méthode de compression inconnue");
        m.taille = info.uncompressed_size;
        m.tailleCompressee = info.compressed_size;
        m.methode = static_cast<int>(info.compression_method);
        unz64_file_pos position{};
        if (unzGetFilePos64(u(unz_), &position) != UNZ_OK) illisible("membre illisible");
        // These two values let lire() go straight to the member without walking the directory
        // again.
        m.position = position.pos_in_zip_directory;
        m.numero = position.num_of_file;
        // emplace leaves an existing key alone, so the first of several members with the same name
        // is the one found. It must run before the push_back, while size() is still this member's
        // index.
        index_.emplace(m.nom, membres_.size());
        membres_.push_back(std::move(m));
    }
}

Lecteur::~Lecteur() {
    // Closed here in the body, before the members are destroyed: for an archive in memory, minizip
    // still holds a pointer into `memoire_`.
    if (unz_) unzClose(u(unz_));
}

const Membre* Lecteur::trouver(std::string_view nom) const {
    auto it = index_.find(std::string(nom));
    // The pointer leads into `membres_`, which doesn't change once the directory is read; it is
    // good for as long as the reader lives.
    return it == index_.end() ? nullptr : &membres_[it->second];
}

void Lecteur::lire(const Membre& membre, std::uint64_t limite,
                   const std::function<void(std::string_view)>& recevoir, std::size_t morceau) {
    // The declared figures are checked before the member is opened or a buffer allocated. For the
    // ratio, 11,000,000 bytes declared from 9,000 compressed gives 10,000 > 9,000 and is refused;
    // dividing avoids the overflow a multiplication could bring.
    if (membre.taille > limite) illisible(membre.nom + " : trop volumineux");
    if (membre.methode == 0 && membre.tailleCompressee != membre.taille)
        illisible(membre.nom + " : tailles contradictoires");
    if (membre.methode == Z_DEFLATED && membre.taille > 1024 &&
        membre.taille / kRapportMax > membre.tailleCompressee)
        illisible(membre.nom + " : taux de compression impossible");
    unz64_file_pos position{membre.position, membre.numero};
    if (unzGoToFilePos64(u(unz_), &position) != UNZ_OK || unzOpenCurrentFile(u(unz_)) != UNZ_OK)
        illisible(membre.nom + " : membre illisible");
    // minizip never inflates past the declared size; a stream that ends short
    // of it, or a CRC that does not match, is a damaged or lying member.
    std::string tampon(
        std::max<std::size_t>(1, std::min<std::uint64_t>(morceau, membre.taille + 1)), '\0');
    std::uint64_t lu = 0;
    try {
        // Reads until minizip reports 0 bytes. The buffer holds at least one byte, since a read of
        // length 0 would look like the end of the member.
        for (;;) {
            int n = unzReadCurrentFile(
                u(unz_), tampon.data(),
                static_cast<unsigned>(std::min<std::size_t>(tampon.size(), 1u << 30)));
            if (n < 0) illisible(membre.nom + " : données endommagées");
            if (n == 0) break;
            lu += static_cast<std::uint64_t>(n);
            // Tested before the piece is handed over, so `recevoir` is never given more than the
            // declared size in total.
            if (lu > membre.taille) illisible(membre.nom + " : taille mensongère");
            // The view is good only during the call, as the next read overwrites the buffer.
            // `recevoir` must not read another member from this reader, which would replace the
            // current one.
            recevoir(std::string_view(tampon.data(), static_cast<std::size_t>(n)));
        }
    } catch (...) {
        // Also reached when `recevoir` throws; closing the member leaves the reader usable for the
        // next one.
        unzCloseCurrentFile(u(unz_));
        throw;
    }
    // minizip gives its CRC verdict only on closing, and only when all declared bytes were read,
    // so the size is compared as well. By then the pieces have been delivered: a receiver must
    // discard them if this throws.
    const int fin = unzCloseCurrentFile(u(unz_));
    if (lu != membre.taille) illisible(membre.nom + " : taille mensongère");
    if (fin == UNZ_CRCERROR) illisible(membre.nom + " : CRC faux");
    if (fin != UNZ_OK) illisible(membre.nom + " : membre illisible");
}

Octets Lecteur::lire(const Membre& membre, std::uint64_t limite) {
    Octets octets;
    // A member over the limit is about to be refused by the call below, so no memory is reserved
    // for its claimed size.
    if (membre.taille <= limite) octets.reserve(static_cast<std::size_t>(membre.taille));
    lire(membre, limite, [&](std::string_view morceau) { octets.append(morceau); });
    return octets;
}

ContenuHache Lecteur::lireHache(const Membre& membre, std::uint64_t limite) {
    ContenuHacheEnCours contenu;
    if (membre.taille <= limite) contenu.reserver(static_cast<std::size_t>(membre.taille));
    lire(membre, limite, [&](std::string_view morceau) { contenu.ajouter(morceau); });
    // finir() is called on an rvalue: `contenu` is given up here and not used again.
    return std::move(contenu).finir();
}

bool contientMembre(const fs::path& chemin, std::string_view nom) {
    try {
        // Reads the whole central directory for a single answer. Directory entries are not listed,
        // so a name ending in "/" is never found.
        Lecteur lecteur(chemin);
        return lecteur.trouver(nom) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace fieldleaf::zip
