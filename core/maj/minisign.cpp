/*
 * Reads minisign public keys and signatures and checks a file against them with libsodium.
 * lireClePublique and lireSignature decode the Base64 lines into fixed-size arrays after testing
 * their length and algorithm mark. verifierSignature then compares the key ids, checks the signed
 * comment, and last checks the file, hashed in blocks or read whole as the mark requires.
 * Malformed input and failed checks go through refuser, so they carry the same error code.
 */
#include "core/maj/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "core/base/erreur.hpp"
#include "core/base/fichiers.hpp"
#include "core/base/octets.hpp"

namespace fieldleaf {

namespace {

constexpr std::string_view kCommentaireLibre = "untrusted comment:";
constexpr std::string_view kCommentaireConfiance = "trusted comment: ";
constexpr std::size_t kBlocLecture = 64 * 1024;

[[noreturn]] void refuser(const std::string& detail) {
    throw Erreur(std::string(kCodeSignature), detail);
}

void initialiserSodium() {
    // sodium_init returns 1 when the library was already initialised, hence >= 0. The static runs
    // it once, and a failure is remembered: later calls throw too.
    static const bool pret = sodium_init() >= 0;
    if (!pret) throw std::runtime_error("libsodium indisponible");
}

// The pieces are views into texte, so the string behind it must outlive them.
std::vector<std::string_view> lignes(std::string_view texte) {
    std::vector<std::string_view> resultat;
    // A final newline adds no empty line ("a\nb\n" gives two), but blank lines in between are kept
    // and count.
    while (!texte.empty()) {
        std::size_t fin = texte.find('\n');
        std::string_view ligne = texte.substr(0, fin);
        // Lets files with CRLF line ends through, and keeps the '\r' out of the trusted comment,
        // whose exact bytes are signed.
        if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
        resultat.push_back(ligne);
        if (fin == std::string_view::npos) break;
        texte.remove_prefix(fin + 1);
    }
    return resultat;
}

std::string_view sansEspaces(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Text given either as is (it starts with the untrusted comment) or as the
// Base64 of that text.
std::string texteOuSonBase64(std::string_view texte, const char* quoi) {
    texte = sansEspaces(texte);
    if (texte.starts_with(kCommentaireLibre)) return std::string(texte);
    auto decode = depuisBase64(texte);
    if (!decode) refuser(std::string(quoi) + " : ni texte minisign ni Base64");
    return std::move(*decode);
}

// Copies N bytes without looking at the size of depuis; callers must have checked the decoded
// length first.
template <std::size_t N>
void copier(std::array<std::uint8_t, N>& vers, std::string_view depuis) {
    std::memcpy(vers.data(), depuis.data(), N);
}

void verifierPrehache(const std::filesystem::path& chemin, const ClePubliqueMinisign& cle,
                      const SignatureMinisign& signature) {
    std::ifstream entree(chemin, std::ios::binary);
    if (!entree)
        throw Erreur(std::string(codes::kFichier), "lecture impossible : " + chemin.string());
    crypto_generichash_state etat;
    // No key and the maximum output size, 64 bytes; crypto_generichash_final must be given the
    // same size.
    crypto_generichash_init(&etat, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> bloc(kBlocLecture);
    while (entree) {
        entree.read(bloc.data(), static_cast<std::streamsize>(bloc.size()));
        // The last block is usually short: read() then sets the fail and end flags, but gcount()
        // still tells how many bytes have to be hashed.
        const auto lus = entree.gcount();
        if (lus > 0)
            crypto_generichash_update(&etat, reinterpret_cast<const unsigned char*>(bloc.data()),
                                      static_cast<unsigned long long>(lus));
    }
    // Reaching the end of the file also stops the loop; only badbit means a read error, and the
    // hash of a partial file must not be compared.
    if (entree.bad())
        throw Erreur(std::string(codes::kFichier), "lecture interrompue : " + chemin.string());
    unsigned char empreinte[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&etat, empreinte, sizeof empreinte);
    if (crypto_sign_verify_detached(signature.signature.data(), empreinte, sizeof empreinte,
                                    cle.cle.data()) != 0)
        refuser("la signature ne correspond pas au fichier");
}

void verifierEntier(const std::filesystem::path& chemin, const ClePubliqueMinisign& cle,
                    const SignatureMinisign& signature) {
    // The legacy signature covers the content itself rather than a hash, so all of it must be in
    // memory for one call.
    const Octets contenu = lireFichier(chemin);
    if (crypto_sign_verify_detached(signature.signature.data(),
                                    reinterpret_cast<const unsigned char*>(contenu.data()),
                                    contenu.size(), cle.cle.data()) != 0)
        refuser("la signature ne correspond pas au fichier");
}

}  // namespace

std::string idEnTexte(const std::array<std::uint8_t, 8>& id) {
    // Minisign prints the id as a little-endian 64-bit number, in hexadecimal
    // without leading zeros (printf's %llX).
    static constexpr char kChiffres[] = "0123456789ABCDEF";
    std::string texte;
    // The test comes before the decrement, so the unsigned index runs from 7 down to 0. An id of
    // bytes 34 12 followed by six zeros gives "0000000000001234", then "1234".
    for (std::size_t i = id.size(); i-- > 0;) {
        texte.push_back(kChiffres[id[i] >> 4]);
        texte.push_back(kChiffres[id[i] & 0xf]);
    }
    const std::size_t premier = texte.find_first_not_of('0');
    // An id of zeros only has no first digit to keep and prints as "0".
    return premier == std::string::npos ? "0" : texte.substr(premier);
}

ClePubliqueMinisign lireClePublique(std::string_view texte) {
    texte = sansEspaces(texte);
    // Declared outside the block because ligneCle may point into it until the key is decoded.
    std::string fichier;
    std::string_view ligneCle = texte;
    // The 42 bytes of a key line make exactly 56 Base64 characters (42 / 3 * 4), so a text of that
    // length is taken as the line itself.
    if (texte.size() != 56) {
        fichier = texteOuSonBase64(texte, "clé publique");
        const auto l = lignes(fichier);
        if (l.size() < 2 || !l[0].starts_with(kCommentaireLibre))
            refuser("clé publique : deux lignes attendues");
        ligneCle = sansEspaces(l[1]);
    }
    auto octets = depuisBase64(ligneCle);
    // 2 bytes of algorithm, 8 of key id and 32 of key make 42; the copies below rely on it.
    if (!octets || octets->size() != 42) refuser("clé publique illisible");
    if (octets->compare(0, 2, "Ed") != 0) refuser("clé publique : algorithme inconnu");
    ClePubliqueMinisign cle;
    copier(cle.id, std::string_view(*octets).substr(2, 8));
    copier(cle.cle, std::string_view(*octets).substr(10, 32));
    return cle;
}

SignatureMinisign lireSignature(std::string_view texte) {
    const std::string contenu = texteOuSonBase64(texte, "signature");
    const auto l = lignes(contenu);
    if (l.size() < 4 || !l[0].starts_with(kCommentaireLibre) ||
        !l[2].starts_with(kCommentaireConfiance))
        refuser("signature : quatre lignes minisign attendues");

    auto octets = depuisBase64(sansEspaces(l[1]));
    // 2 bytes of algorithm, 8 of key id and 64 of signature make 74.
    if (!octets || octets->size() != 74) refuser("signature illisible");
    SignatureMinisign signature;
    // Only the case of the second letter tells the two algorithms apart, so the comparison must
    // stay case-sensitive.
    if (octets->compare(0, 2, "ED") == 0)
        signature.prehachee = true;
    else if (octets->compare(0, 2, "Ed") == 0)
        signature.prehachee = false;
    else
        refuser("signature : algorithme inconnu");
    copier(signature.id, std::string_view(*octets).substr(2, 8));
    copier(signature.signature, std::string_view(*octets).substr(10, 64));

    // Not trimmed, unlike the Base64 lines: a trailing space belongs to the signed bytes, and
    // losing it would make the global check fail.
    signature.commentaireConfiance = std::string(l[2].substr(kCommentaireConfiance.size()));
    auto globale = depuisBase64(sansEspaces(l[3]));
    if (!globale || globale->size() != 64) refuser("signature globale illisible");
    copier(signature.signatureGlobale, *globale);
    return signature;
}

void verifierSignature(const std::filesystem::path& chemin, const ClePubliqueMinisign& cle,
                       const SignatureMinisign& signature) {
    initialiserSodium();
    // The id is only a label read from both inputs: a difference allows a message naming the two
    // keys, but a match proves nothing until the checks below hold.
    if (signature.id != cle.id)
        refuser("signature faite avec la clé " + idEnTexte(signature.id) + ", attendue " +
                idEnTexte(cle.id));
    // The trusted comment is bound to the signature: checked before the file
    // is read, so a changed comment costs no reading.
    std::string globale(reinterpret_cast<const char*>(signature.signature.data()),
                        signature.signature.size());
    // The signed message is the 64 signature bytes followed directly by the comment, without its
    // "trusted comment: " prefix.
    globale += signature.commentaireConfiance;
    if (crypto_sign_verify_detached(signature.signatureGlobale.data(),
                                    reinterpret_cast<const unsigned char*>(globale.data()),
                                    globale.size(), cle.cle.data()) != 0)
        refuser("le commentaire de confiance n'est pas signé par cette clé");
    if (signature.prehachee)
        verifierPrehache(chemin, cle, signature);
    else
        verifierEntier(chemin, cle, signature);
}

void verifierSignature(const std::filesystem::path& chemin, std::string_view cle,
                       std::string_view signature) {
    // Both texts are parsed before the file is opened. When both are malformed, either refusal may
    // come first, since the order in which arguments are evaluated is not fixed.
    verifierSignature(chemin, lireClePublique(cle), lireSignature(signature));
}

}  // namespace fieldleaf
