#pragma once

// Stored files read off the engine: a read-only connection of its own to the
// store's database (WAL lets it read while the engine writes), one snapshot
// for all its reads, and each content streamed in pieces from its blob, so
// that writing an archive holds a buffer, not the file, in memory.
//
// The store offers SourceContenus to what writes archives and documents
// (core/exchange), which never sees its tables.
//
// Worker lane; one object per thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_blob;

namespace fieldleaf {

// Where a writer takes stored contents from: their size and a source of their
// bytes, or nullopt when nothing is stored under the hash.
class SourceContenus {
  public:
    virtual ~SourceContenus() = default;
    // Fills up to `taille` bytes of `tampon` and returns how many; 0 at the end.
    using Source = std::function<std::size_t(char* tampon, std::size_t taille)>;
    struct Flux {
        std::uint64_t taille = 0;
        Source source;
    };
    virtual std::optional<Flux> ouvrir(std::string_view hash) = 0;
};

class ContenusStockes final : public SourceContenus {
  public:
    // Throws Erreur "stockage" when the database cannot be opened.
    explicit ContenusStockes(const std::filesystem::path& fichierBase);
    ~ContenusStockes() override;
    ContenusStockes(const ContenusStockes&) = delete;
    ContenusStockes& operator=(const ContenusStockes&) = delete;

    // The source reads from the blob until the next ouvrir().
    std::optional<Flux> ouvrir(std::string_view hash) override;

  private:
    void fermerBlob();

    sqlite3* db_ = nullptr;
    sqlite3_blob* blob_ = nullptr;
};

}  // namespace fieldleaf
