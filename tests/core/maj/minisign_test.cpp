/*
 * Checks signature verification against files signed by the real minisign program. The fixture
 * creates two key pairs once for the suite; a test signs a file with one of them, then changes the
 * file, the key or the signature text and looks at the error code. Both minisign algorithms are
 * covered, the prehashed one and the legacy one. The program must be on the PATH, and the tests
 * share one temporary directory, in which they use different file names.
 */
#include "core/maj/minisign.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "core/base/erreur.hpp"
#include "core/base/fichiers.hpp"
#include "core/base/octets.hpp"

// Signatures made at run time by the minisign program (scripts/install-deps.sh
// installs it), so the reader is checked against the real tool.

namespace fieldleaf::test {
namespace {

namespace fs = std::filesystem;

// The random number in the name keeps test runs on the same machine out of each other's directory.
fs::path dossierTemporaire() {
    std::random_device alea;
    fs::path d = fs::temp_directory_path() / ("fieldleaf-minisign-" + std::to_string(alea()));
    fs::create_directories(d);
    return d;
}

// ASSERT_EQ leaves the function by a plain return, so it can only be used in a function returning
// void. The program's own output is discarded; a failure shows the command instead.
void executer(const std::string& commande) {
    ASSERT_EQ(std::system((commande + " >/dev/null 2>&1").c_str()), 0) << commande;
}

// Holds paths, not key contents: the secret key is handed to minisign by path, and the public file
// is read again at each call.
struct Paire {
    fs::path publique;
    fs::path secrete;
    std::string fichierPublic() const { return lireFichier(publique); }
};

class Minisign : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(std::system("command -v minisign >/dev/null"), 0)
            << "minisign is needed: scripts/install-deps.sh installs it";
        dossier_ = dossierTemporaire();
        paire_ = creerPaire("a");
        autre_ = creerPaire("b");
    }
    static void TearDownTestSuite() { fs::remove_all(dossier_); }

    static Paire creerPaire(const std::string& nom) {
        Paire p{dossier_ / (nom + ".pub"), dossier_ / (nom + ".key")};
        // -W makes a key without a password; otherwise minisign would ask for one and the tests
        // would wait. The quotes keep a path with spaces as one shell argument.
        executer("minisign -G -W -p '" + p.publique.string() + "' -s '" + p.secrete.string() + "'");
        return p;
    }

    // Writes `contenu` to a new file and signs it; returns the .minisig text.
    static std::string signer(const fs::path& fichier, const std::string& contenu,
                              const Paire& paire, bool ancien = false) {
        ecrireFichier(fichier, contenu);
        // An older signature is removed first, so that a failed signing cannot leave the previous
        // one to be read as if it were new.
        fs::remove(fichier.string() + ".minisig");
        // -l asks for the legacy algorithm, which signs the content itself and not its hash. The
        // trusted comment must stay as written here, because another test searches for it to alter
        // it.
        executer(std::string("minisign -S ") + (ancien ? "-l " : "") + "-s '" +
                 paire.secrete.string() + "' -t 'fieldleaf 1.8.0' -m '" + fichier.string() + "'");
        return lireFichier(fichier.string() + ".minisig");
    }

    // Turns the outcome into a string: empty when the signature is accepted, the error code when
    // an Erreur is thrown. Another exception type passes through and fails the test.
    static std::string codeDe(const fs::path& fichier, std::string_view cle,
                              std::string_view signature) {
        try {
            verifierSignature(fichier, cle, signature);
            return "";
        } catch (const Erreur& e) {
            return e.code();
        }
    }

    static inline fs::path dossier_;
    static inline Paire paire_;
    static inline Paire autre_;
};

TEST_F(Minisign, AcceptsBothAlgorithmsAndEveryKeyForm) {
    // More than one read block, so the streamed hash covers several.
    std::string gros(200 * 1024 + 17, 'x');
    // The pattern repeats every 251 bytes, which never lines up with blocks whose size is a power
    // of two, so blocks skipped or read in the wrong order would change the hash.
    for (std::size_t i = 0; i < gros.size(); ++i) gros[i] = static_cast<char>(i * 31 % 251);
    const std::string fichierCle = paire_.fichierPublic();
    // The second line of the key file is the key: 2 bytes of algorithm, 8 of id and 32 of key make
    // 42 bytes, or 56 Base64 characters without padding.
    const std::string ligneCle = fichierCle.substr(fichierCle.find('\n') + 1, 56);
    for (bool ancien : {false, true}) {
        for (const std::string& contenu : {std::string(), std::string("paquet"), gros}) {
            const fs::path f = dossier_ / "paquet.deb";
            const std::string sig = signer(f, contenu, paire_, ancien);
            EXPECT_EQ(lireSignature(sig).prehachee, !ancien);
            for (const std::string& cle : {versBase64(fichierCle), fichierCle, ligneCle}) {
                EXPECT_EQ(codeDe(f, cle, sig), "") << ancien << " " << contenu.size();
                // A release document carries the .minisig text as Base64.
                EXPECT_EQ(codeDe(f, cle, versBase64(sig)), "") << ancien << " " << contenu.size();
            }
        }
    }
}

TEST_F(Minisign, KeyIdIsMinisignsOwn) {
    const std::string fichierCle = paire_.fichierPublic();
    const auto cle = lireClePublique(fichierCle);
    // minisign writes the id in the comment line of the public key file, which gives an
    // independent value to compare with.
    EXPECT_NE(fichierCle.find("minisign public key " + idEnTexte(cle.id)), std::string::npos)
        << fichierCle;
}

// As minisign prints it: a little-endian number in hexadecimal, no leading
// zeros (one key in sixteen has a zero on top).
TEST(MinisignId, ReadsAsMinisignPrintsIt) {
    // Bytes are read from last to first. In the second case the top byte 0x0A prints as "A", not
    // "0A", which leaves 15 digits.
    const std::vector<std::pair<std::array<std::uint8_t, 8>, std::string>> cas = {
        {{0xAF, 0xEF, 0xF5, 0x87, 0x68, 0x3B, 0xBA, 0xC2}, "C2BA3B6887F5EFAF"},
        {{0x76, 0x92, 0x77, 0x1D, 0x25, 0x30, 0x64, 0x0A}, "A6430251D779276"},
        {{0x01, 0, 0, 0, 0, 0, 0, 0}, "1"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, "0"},
    };
    for (const auto& [id, texte] : cas) EXPECT_EQ(idEnTexte(id), texte);
}

TEST_F(Minisign, RefusesAChangedFile) {
    const std::string cle = versBase64(paire_.fichierPublic());
    for (bool ancien : {false, true}) {
        const fs::path f = dossier_ / "modifie.deb";
        const std::string sig = signer(f, "contenu du paquet", paire_, ancien);
        // A letter changed at the same length, one byte added, and everything removed; the
        // signature stays the one made for the first content.
        for (const std::string& autre :
             {std::string("contenu du paqueT"), std::string("contenu du paquet "), std::string()}) {
            ecrireFichier(f, autre);
            EXPECT_EQ(codeDe(f, cle, sig), "signature") << ancien << " '" << autre << "'";
        }
    }
}

TEST_F(Minisign, RefusesAnotherKey) {
    const fs::path f = dossier_ / "autre.deb";
    const std::string sig = signer(f, "paquet", autre_);
    // Another key pair: its id differs.
    EXPECT_EQ(codeDe(f, paire_.fichierPublic(), sig), "signature");

    // Our key id but another key: the id check passes, the signature does not.
    auto cle = lireClePublique(paire_.fichierPublic());
    // cle keeps the key bytes of paire_ and takes the id of autre_, the pair that signed.
    cle.id = lireClePublique(autre_.fichierPublic()).id;
    EXPECT_THROW(verifierSignature(f, cle, lireSignature(sig)), Erreur);

    // The right key with another id written in it.
    auto memeCle = lireClePublique(autre_.fichierPublic());
    memeCle.id[0] ^= 1;
    try {
        verifierSignature(f, memeCle, lireSignature(sig));
        // Without this line, a normal return would skip the catch block and the test would pass.
        ADD_FAILURE() << "a signature under another key id was accepted";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.code(), "signature");
        // The message must name the id of the key in use, so that a mismatch can be traced.
        EXPECT_NE(std::string(e.what()).find(idEnTexte(memeCle.id)), std::string::npos);
    }
}

TEST_F(Minisign, RefusesAChangedSignatureOrTrustedComment) {
    const fs::path f = dossier_ / "commentaire.deb";
    const std::string cle = paire_.fichierPublic();
    const std::string sig = signer(f, "paquet", paire_);
    // The untouched signature must pass first; otherwise the refusals below would prove nothing.
    ASSERT_EQ(codeDe(f, cle, sig), "");

    std::string commentaire = sig;
    // Both texts have 15 characters, so only the comment's content changes. The global signature
    // covers it, which is why the edit is refused although the file is intact.
    commentaire.replace(commentaire.find("fieldleaf 1.8.0"), 15, "fieldleaf 9.9.9");
    EXPECT_EQ(codeDe(f, cle, commentaire), "signature");

    // One bit of the file's signature flipped (the global one then fails too,
    // so also check the file's own signature alone).
    auto lue = lireSignature(sig);
    lue.signature[5] ^= 0x10;
    EXPECT_THROW(verifierSignature(f, lireClePublique(cle), lue), Erreur);

    // Prehashed turned into legacy: same bytes, other algorithm.
    auto algorithme = lireSignature(sig);
    algorithme.prehachee = false;
    EXPECT_THROW(verifierSignature(f, lireClePublique(cle), algorithme), Erreur);
}

TEST_F(Minisign, RefusesUnreadableKeysAndSignatures) {
    const fs::path f = dossier_ / "illisible.deb";
    const std::string sig = signer(f, "paquet", paire_);
    const std::string cle = paire_.fichierPublic();
    const std::string ligneCle = cle.substr(cle.find('\n') + 1, 56);

    // Covers text that is not Base64, a wrong character in the last place, a key 3 bytes short (4
    // characters removed), and a comment with no key line after it.
    const std::string mauvaisesCles[] = {
        "",
        "pas une clé",
        ligneCle.substr(0, 55) + "!",
        ligneCle.substr(4),
        versBase64("untrusted comment: x\n"),
        versBase64(cle).substr(1),
        // A signature is not a key.
        versBase64(sig),
    };
    for (const std::string& mauvaise : mauvaisesCles)
        EXPECT_EQ(codeDe(f, mauvaise, sig), "signature") << mauvaise;

    // Cuts out the second line, the file's signature: from after the first newline up to the
    // newline before "trusted", with -1 leaving that newline out.
    const std::string ligneSig =
        sig.substr(sig.find('\n') + 1, sig.find("\ntrusted") - sig.find('\n') - 1);
    const std::string mauvaisesSignatures[] = {
        "",
        "%%%%",
        versBase64(sig).substr(2),
        sig.substr(0, sig.find("trusted comment")),  // two lines only
        ligneSig,
        [&] {
            std::string s = sig;
            s.replace(s.find(ligneSig), 4, "RUR!");  // not Base64
            return s;
        }(),
        [&] {
            std::string s = sig;
            // The first four characters hold the two algorithm bytes and the first id byte. Those
            // copied over them come from inside the id, so the line is still valid Base64 of the
            // same length but its algorithm is wrong.
            s.replace(s.find(ligneSig), 4, ligneSig.substr(8, 4));  // another algorithm
            return s;
        }(),
    };
    for (const std::string& mauvaise : mauvaisesSignatures)
        EXPECT_EQ(codeDe(f, cle, mauvaise), "signature") << mauvaise;
}

TEST_F(Minisign, AMissingFileIsNotASignatureFault) {
    const fs::path f = dossier_ / "present.deb";
    const std::string sig = signer(f, "paquet", paire_);
    fs::remove(f);
    // A file that cannot be read has its own code, so a caller can tell it from a file whose
    // signature does not match.
    EXPECT_EQ(codeDe(f, paire_.fichierPublic(), sig), "fichier");
}

}  // namespace
}  // namespace fieldleaf::test
