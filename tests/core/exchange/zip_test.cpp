/*
 * Archives are written and read back three ways: by the program's own writer and reader, by
 * Python's zipfile and the unzip tool on what the writer made, and by the reader on what Python
 * made. The fixture gives tests a temporary directory, a sample archive and a helper that turns a
 * read into one word, so success, absence and refusal compare as strings. Damaged archives come
 * from a table of Python scripts run by one parameterised test, through the file and through
 * memory. The Python-based tests need the script to have succeeded before the reader is tried.
 */
#include "core/exchange/zip.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include "core/base/erreur.hpp"
#include "core/base/fichiers.hpp"
#include "tests/core/exchange/fixture.hpp"

namespace fieldleaf::test {
namespace {

namespace fs = std::filesystem;
using zip::Compression;

// GoogleTest builds a fresh fixture for each test, so archives with the same name in two tests do
// not meet.
class ZipTest : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    fs::path chemin(const std::string& nom) const { return dossier.chemin() / nom; }

    // Our archive: a deflated text, a stored member with a UTF-8 name, and a
    // member streamed in small pieces.
    fs::path notre() {
        const fs::path p = chemin("notre.zip");
        zip::Ecrivain e(p, kInstant);
        // 5000 letters and "{}" make 5002 bytes, the size the Python test expects to see printed.
        e.ajouter("note.json", std::string(5000, 'a') + "{}", Compression::deflate);
        // The hex escape \xd8 ends at "j", which is no hex digit, so the content is six bytes.
        // They are not valid UTF-8, which shows that content is kept as raw bytes.
        e.ajouter("photos/été.jpg", "\xff\xd8jpeg", Compression::stockee);
        const std::string long_(300'000, 'x');
        std::size_t lu = 0;
        e.ajouterFlux("fichiers/flux", long_.size(), [&](char* t, std::size_t n) {
            // Gives the smallest of the room offered, 7777 and what is left, so a source may
            // return less than it was asked for. 300,000 bytes take at least 39 calls: 38 full
            // pieces make 295,526 and the last brings 4,474. Once everything is given, it returns
            // 0.
            n = std::min<std::size_t>({n, 7777, long_.size() - lu});
            std::copy_n(long_.data() + lu, n, t);
            lu += n;
            return n;
        });
        // The archive is finished before its path is returned, since callers open it at once.
        e.fermer();
        return p;
    }

    // The outcome of reading `membre`: "ok", "absent" or the refusal's code;
    // `enMemoire` reads the file's bytes through the in-memory source.
    std::string code(const fs::path& p, const std::string& membre, std::uint64_t limite,
                     bool enMemoire = false) {
        // Opening, lookup and reading share one try block, so a refusal gives the same kind of
        // answer whether it comes from the directory or from the member's data.
        try {
            std::unique_ptr<zip::Lecteur> lecteur = enMemoire
                                                        ? zip::Lecteur::enMemoire(lireFichier(p))
                                                        : std::make_unique<zip::Lecteur>(p);
            zip::Lecteur& l = *lecteur;
            const zip::Membre* m = l.trouver(membre);
            if (!m) return "absent";
            // The content is dropped; what counts is whether the read throws.
            l.lire(*m, limite);
            return "ok";
        } catch (const Erreur& e) {
            return e.code();
        }
    }
};

TEST_F(ZipTest, CeQueLOnEcritSeRelitMembreParMembre) {
    zip::Lecteur l(notre());
    ASSERT_EQ(l.membres().size(), 3u);
    EXPECT_EQ(l.membres()[0].nom, "note.json");
    // In the ZIP format, method 8 is deflate and 0 is stored.
    EXPECT_EQ(l.membres()[0].methode, 8);
    EXPECT_EQ(l.membres()[1].methode, 0);
    EXPECT_EQ(l.lire(*l.trouver("note.json"), 1 << 20), std::string(5000, 'a') + "{}");
    EXPECT_EQ(l.lire(*l.trouver("photos/été.jpg"), 1 << 20), "\xff\xd8jpeg");
    std::size_t morceaux = 0, total = 0;
    // The callback form hands the member over in pieces. With a piece size of 65536, four full
    // pieces hold 262,144 bytes, so 300,000 do not fit in them.
    l.lire(
        *l.trouver("fichiers/flux"), 1 << 20,
        [&](std::string_view m) {
            ++morceaux;
            total += m.size();
        },
        65536);
    EXPECT_EQ(total, 300'000u);
    EXPECT_GT(morceaux, 1u);  // handed over in pieces, never whole
}

TEST_F(ZipTest, PythonEtUnzipLisentNosArchives) {
    const fs::path p = notre();
    // testzip rereads the members and returns None when their CRCs agree. Bit 0x800 of the flags
    // marks a UTF-8 name; the expected output has it on the plain ASCII names too.
    auto s = python(dossier.chemin(), R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    print(i.filename, i.compress_type, i.flag_bits & 0x800, i.date_time[0] >= 2025, len(z.read(i)))
)",
                    p);
    // Fatal on purpose: the printed lines mean nothing if the script failed.
    ASSERT_EQ(s.code, 0) << s.texte;
    EXPECT_EQ(s.texte,
              "note.json 8 2048 True 5002\n"
              "photos/été.jpg 0 2048 True 6\n"
              "fichiers/flux 0 2048 True 300000\n");
    // The quotes keep the path one shell argument. unzip -t checks the members without extracting
    // them and exits with 0 when they are good.
    auto u = lancer("unzip -t '" + p.string() + "'");
    EXPECT_EQ(u.code, 0) << u.texte;
}

TEST_F(ZipTest, LesArchivesDePythonSeLisent) {
    // Stored, deflated and ZIP64 records, in any order.
    const fs::path p = chemin("python.zip");
    // force_zip64 makes Python write ZIP64 fields although 70,000 bytes would fit the ordinary
    // ones.
    auto s = python(dossier.chemin(), R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('b/deflate.txt', 'bonjour ' * 1000, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('a/stocke.bin', bytes(range(256)), compress_type=zipfile.ZIP_STORED)
    with z.open('c/zip64.bin', 'w', force_zip64=True) as f:
        f.write(b'z' * 70000)
)",
                    p);
    ASSERT_EQ(s.code, 0) << s.texte;
    zip::Lecteur l(p);
    std::string octets;
    // Covers the 256 byte values, zero included; std::string compares by length, so the leading
    // zero byte does not cut the comparison short.
    for (int i = 0; i < 256; ++i) octets.push_back(static_cast<char>(i));
    EXPECT_EQ(l.lire(*l.trouver("a/stocke.bin"), 1 << 20), octets);
    std::string bonjour;
    for (int i = 0; i < 1000; ++i) bonjour += "bonjour ";
    EXPECT_EQ(l.lire(*l.trouver("b/deflate.txt"), 1 << 20), bonjour);
    EXPECT_EQ(l.lire(*l.trouver("c/zip64.bin"), 1 << 20), std::string(70000, 'z'));
}

// Each case makes an archive with Python (sys.argv[1]) and names the member
// read with its limit; damaged or lying archives are refused as "illisible".
struct CasRefus {
    // Becomes part of the GoogleTest name, so it must be unique and made of letters, digits and
    // underscores.
    const char* nom;
    // Runs after kPatch in the same Python program, so it can use its imports and call patcher.
    const char* script;
    const char* membre;
    std::uint64_t limite;
    // A value code() can return, "ok" included, for archives that must stay readable.
    const char* attendu;
};

// Patches the central directory entry of the first member: field at `decalage`.
constexpr const char* kPatch = R"(
import struct, sys, zipfile
def patcher(chemin, decalage, format, valeur):
    d = bytearray(open(chemin, 'rb').read())
    i = d.index(b'PK\x01\x02')
    struct.pack_into(format, d, i + decalage, valeur)
    open(chemin, 'wb').write(d)
)";

// In a central directory entry, offset 24 is the uncompressed size and offset 8 the flags, whose
// lowest bit means encrypted. In crc_faux the data starts at byte 31, after a 30-byte header and a
// one-letter name, so d[40] turns an "x" into "y" and the CRC no longer fits. taux_impossible
// raises the limit to 8,589,934,592, above the 4,000,000,000 announced, so the limit cannot be the
// cause of the refusal. The bomb states its true size, 50,000,000, against a limit of 1,048,576.
const CasRefus kRefus[] = {
    {"pas_zip", "open(sys.argv[1], 'w').write('bonjour, pas une archive')", "a", 1 << 20,
     "illisible"},
    {"coupee",
     "z = zipfile.ZipFile(sys.argv[1], 'w'); z.writestr('a', 'x' * 5000); z.close()\n"
     "d = open(sys.argv[1], 'rb').read(); open(sys.argv[1], 'wb').write(d[:len(d) // 2])",
     "a", 1 << 20, "illisible"},
    {"crc_faux",
     "z = zipfile.ZipFile(sys.argv[1], 'w'); z.writestr('a', 'x' * 5000); z.close()\n"
     "d = bytearray(open(sys.argv[1], 'rb').read()); d[40] ^= 1; open(sys.argv[1], 'wb').write(d)",
     "a", 1 << 20, "illisible"},
    {"taille_stockee_mensongere",
     "z = zipfile.ZipFile(sys.argv[1], 'w'); z.writestr('a', 'x' * 5000); z.close()\n"
     "patcher(sys.argv[1], 24, '<I', 50000)",
     "a", 1 << 20, "illisible"},
    {"deflate_plus_court_que_annonce",
     "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED); z.writestr('a', 'x' * 5000)\n"
     "z.close(); patcher(sys.argv[1], 24, '<I', 5001)",
     "a", 1 << 20, "illisible"},
    {"deflate_plus_long_que_annonce",
     "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED); z.writestr('a', 'x' * 5000)\n"
     "z.close(); patcher(sys.argv[1], 24, '<I', 4000)",
     "a", 1 << 20, "illisible"},
    {"taux_impossible",
     "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED); z.writestr('a', 'x' * 5000)\n"
     "z.close(); patcher(sys.argv[1], 24, '<I', 4000000000)",
     "a", 1ull << 33, "illisible"},
    {"bombe_au_dela_de_la_limite",
     "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
     "z.writestr('a', bytes(50_000_000)); z.close()",
     "a", 1 << 20, "illisible"},
    {"chiffre",
     "z = zipfile.ZipFile(sys.argv[1], 'w'); z.writestr('a', 'x'); z.close()\n"
     "patcher(sys.argv[1], 8, '<H', 1)",
     "a", 1 << 20, "illisible"},
    {"bzip2",
     "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_BZIP2); z.writestr('a', 'x'); z.close()",
     "a", 1 << 20, "illisible"},
    {"repertoire_ignore",
     "z = zipfile.ZipFile(sys.argv[1], 'w'); z.writestr('d/', ''); z.writestr('d/a', 'x'); "
     "z.close()",
     "d/a", 1 << 20, "ok"},
};

class ZipRefus : public ZipTest, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(ZipRefus, Refuse) {
    const CasRefus& c = GetParam();
    const fs::path p = chemin("cas.zip");
    auto s = python(dossier.chemin(), std::string(kPatch) + c.script, p);
    // Without this stop, a failed script could pass for a refused archive.
    ASSERT_EQ(s.code, 0) << s.texte;
    EXPECT_EQ(code(p, c.membre, c.limite), c.attendu);
    EXPECT_EQ(code(p, c.membre, c.limite, true), c.attendu) << "in memory";
}

INSTANTIATE_TEST_SUITE_P(Cas, ZipRefus, ::testing::ValuesIn(kRefus),
                         [](const auto& info) { return std::string(info.param.nom); });

// An archive refused while its directory is read (an encrypted member) must
// not keep its file open: a file manager handing many files over would run
// the program out of descriptors.
TEST_F(ZipTest, UneArchiveRefuseeALOuvertureNeGardeAucunFichierOuvert) {
    const fs::path p = chemin("chiffre.zip");
    auto s = python(dossier.chemin(),
                    std::string(kPatch) +
                        "z = zipfile.ZipFile(sys.argv[1], 'w'); z.writestr('a', 'x'); z.close()\n"
                        "patcher(sys.argv[1], 8, '<H', 1)",
                    p);
    ASSERT_EQ(s.code, 0) << s.texte;
    // Listing /proc/self/fd, which is Linux-only, opens a descriptor itself; both counts include
    // it, so it cancels out.
    auto ouverts = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    const auto avant = ouverts();
    // Fifty refusals make even one descriptor kept per attempt show clearly in the count.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(code(p, "a", 1 << 20), "illisible");
    EXPECT_EQ(ouverts(), avant);
}

// The same archive from its path and from memory: the same members, the same
// bytes, read whole or in pieces.
TEST_F(ZipTest, UneArchiveEnMemoireSeLitCommeSonFichier) {
    const fs::path ecrite = notre();
    // The trailing underscore keeps the name from hiding the python helper called just below.
    const fs::path python_ = chemin("python.zip");
    auto s = python(dossier.chemin(), R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('b/deflate.txt', 'bonjour ' * 1000, compress_type=zipfile.ZIP_DEFLATED)
    with z.open('c/zip64.bin', 'w', force_zip64=True) as f:
        f.write(b'z' * 70000)
    z.comment = b'commentaire'
)",
                    python_);
    ASSERT_EQ(s.code, 0) << s.texte;
    for (const fs::path& p : {ecrite, python_}) {
        zip::Lecteur fichier(p);
        const auto memoire = zip::Lecteur::enMemoire(lireFichier(p));
        // Fatal, because the loop uses one index for both member lists.
        ASSERT_EQ(memoire->membres().size(), fichier.membres().size()) << p;
        for (std::size_t i = 0; i < fichier.membres().size(); ++i) {
            const zip::Membre& a = fichier.membres()[i];
            const zip::Membre& b = memoire->membres()[i];
            EXPECT_EQ(std::tie(a.nom, a.taille, a.tailleCompressee, a.methode),
                      std::tie(b.nom, b.taille, b.tailleCompressee, b.methode));
            EXPECT_EQ(memoire->lire(b, 1 << 20), fichier.lire(a, 1 << 20)) << a.nom;
            std::string morceaux;
            // Pieces of 1000 differ from the whole read, so joining them also checks that none is
            // lost or repeated.
            memoire->lire(
                b, 1 << 20, [&](std::string_view m) { morceaux.append(m); }, 1000);
            EXPECT_EQ(morceaux, fichier.lire(a, 1 << 20)) << a.nom;
        }
    }
    // Nothing, or a few bytes, is no archive.
    for (const std::string& octets :
         {std::string(), std::string("PK\x05\x06"), std::string(22, '\0')})
        EXPECT_THROW(zip::Lecteur::enMemoire(octets), Erreur);
}

TEST_F(ZipTest, UnFichierAbsentEstIntrouvableEtUnDossierIllisible) {
    EXPECT_EQ(code(chemin("absent.zip"), "a", 1), "introuvable");
    EXPECT_EQ(code(dossier.chemin(), "a", 1), "illisible");
    // A missing archive answers false here; an exception would fail the test.
    EXPECT_FALSE(zip::contientMembre(chemin("absent.zip"), "a"));
}

TEST_F(ZipTest, UneSourceQuiNeDonnePasSaTailleEchoue) {
    zip::Ecrivain e(chemin("court.zip"), kInstant);
    try {
        // Ten bytes are announced, but the source returns 1 at every call and has no end of its
        // own.
        e.ajouterFlux("a", 10, [](char* t, std::size_t) {
            t[0] = 'x';
            return std::size_t{1};
        });
        // FAIL records the failure and returns from the test, so the catch below does not swallow
        // it.
        FAIL();
    } catch (const Erreur& erreur) {
        EXPECT_EQ(erreur.code(), "incomplete");
    }
}

}  // namespace
}  // namespace fieldleaf::test
