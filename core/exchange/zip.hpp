#pragma once

// ZIP archives written to and read from a path, one member at a time, so that
// an archive of a gigabyte of pictures never sits in memory: the memory used
// stays near the largest member, or a buffer when a member is streamed.
//
// Written members carry UTF-8 names (flag bit 11) and the time of writing;
// they are stored or deflated at level 6, with ZIP64 records only when a size
// or an offset needs them. Reading accepts stored and deflated members and
// ZIP64; a member that lies about its size, inflates beyond what deflate can
// give, fails its CRC or is encrypted is refused with "illisible".
//
// Any thread; one object is used by one thread at a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/octets.hpp"

namespace fieldleaf::zip {

enum class Compression { stockee, deflate };

// Fills `tampon` with up to `taille` bytes and returns how many; 0 at the end.
using Source = std::function<std::size_t(char* tampon, std::size_t taille)>;

class Ecrivain {
  public:
    // Creates (or truncates) the file. `instantMs` is the members' modification
    // time, written in local time as ZIP tools expect. Throws Erreur "fichier".
    Ecrivain(const std::filesystem::path& chemin, std::int64_t instantMs);
    // Closes the file when fermer() was not reached; the file is then not a
    // valid archive and belongs to the caller to remove.
    ~Ecrivain();
    Ecrivain(const Ecrivain&) = delete;
    Ecrivain& operator=(const Ecrivain&) = delete;

    void ajouter(std::string_view nom, std::string_view octets, Compression compression);
    // A stored member of exactly `taille` bytes pulled from `source`; a source
    // that gives more or fewer fails with "incomplete".
    void ajouterFlux(std::string_view nom, std::uint64_t taille, const Source& source);
    // Writes the central directory and closes the file (not yet flushed to disk).
    void fermer();

  private:
    void ouvrirMembre(std::string_view nom, Compression compression, bool zip64);
    void ecrire(std::string_view octets);
    void fermerMembre();

    void* zip_ = nullptr;
    std::int64_t instantMs_;
};

struct Membre {
    std::string nom;
    std::uint64_t taille = 0;  // uncompressed, as declared
    std::uint64_t tailleCompressee = 0;
    int methode = 0;
    std::uint64_t position = 0;  // of its entry in the central directory
    std::uint64_t numero = 0;
};

class Lecteur {
  public:
    // Reads the central directory. A missing file is "introuvable"; anything
    // that is not a ZIP archive, an encrypted member or a method other than
    // stored or deflate is "illisible".
    explicit Lecteur(const std::filesystem::path& chemin);
    // The same over an archive already in memory (the reader keeps its own
    // copy), with the same limits and refusals; for the fuzzing harnesses,
    // which would otherwise spend their time writing each input to a file.
    static std::unique_ptr<Lecteur> enMemoire(std::string_view octets);
    ~Lecteur();
    Lecteur(const Lecteur&) = delete;
    Lecteur& operator=(const Lecteur&) = delete;

    const std::vector<Membre>& membres() const { return membres_; }
    // The first member of exactly this name, or null.
    const Membre* trouver(std::string_view nom) const;

    // The member's bytes; "illisible" over `limite`, on a lying size or a bad CRC.
    Octets lire(const Membre& membre, std::uint64_t limite);
    // The same with their SHA-256, computed as the pieces are inflated.
    ContenuHache lireHache(const Membre& membre, std::uint64_t limite);
    // The same in pieces of at most `morceau` bytes, handed over as they come.
    void lire(const Membre& membre, std::uint64_t limite,
              const std::function<void(std::string_view)>& recevoir, std::size_t morceau = 1 << 20);

  private:
    Lecteur() = default;
    // Reads the directory of the archive `unz_` opened; closes it on refusal.
    void ouvrirRepertoire();
    void lireRepertoire();
    struct Memoire;
    std::unique_ptr<Memoire> memoire_;  // the bytes read, for an archive in memory
    void* unz_ = nullptr;
    std::vector<Membre> membres_;
    std::unordered_map<std::string, std::size_t> index_;  // first member of each name
};

// True when the file opens as a ZIP archive holding a member of exactly this
// name; any failure is false.
bool contientMembre(const std::filesystem::path& chemin, std::string_view nom);

}  // namespace fieldleaf::zip
