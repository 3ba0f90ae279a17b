/*
 * Streams stored file contents from SQLite through a private read-only connection. The constructor
 * opens the connection and a transaction that stays open until the destructor; a plain BEGIN takes
 * its snapshot at the first read, so at the first ouvrir(). Each ouvrir() closes the previous
 * blob, finds the row by hash and returns the size with a source that reads blob_ piece by piece.
 * All sources share that one handle, so a content must be read to its end before the next
 * ouvrir(), and while this object lives.
 */
#include "core/store/contenus_stockes.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "core/base/erreur.hpp"

namespace fieldleaf {

namespace {

[[noreturn]] void echec(sqlite3* db, const char* quoi) {
    throw Erreur(std::string(codes::kStockage),
                 std::string(quoi) + " : " + (db ? sqlite3_errmsg(db) : "base introuvable"));
}

}  // namespace

ContenusStockes::ContenusStockes(const std::filesystem::path& fichierBase) {
    if (sqlite3_open_v2(fichierBase.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails. The message is copied before the
        // close, because its text belongs to the handle.
        sqlite3* db = db_;
        db_ = nullptr;
        std::string message = db ? sqlite3_errmsg(db) : "base introuvable";
        sqlite3_close(db);
        throw Erreur(std::string(codes::kStockage), "lecture des fichiers : " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
    // One snapshot: a file removed by the engine meanwhile is still read whole.
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) echec(db_, "BEGIN");
}

ContenusStockes::~ContenusStockes() {
    fermerBlob();
    if (db_) {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
}

void ContenusStockes::fermerBlob() {
    if (blob_) sqlite3_blob_close(blob_);
    blob_ = nullptr;
}

std::optional<SourceContenus::Flux> ContenusStockes::ouvrir(std::string_view hash) {
    fermerBlob();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT rowid FROM contenus WHERE hash = ?1", -1, &stmt, nullptr) !=
        SQLITE_OK)
        echec(db_, "lecture des fichiers");
    sqlite3_bind_text(stmt, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    const sqlite3_int64 ligne = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) echec(db_, "lecture des fichiers");
    if (sqlite3_blob_open(db_, "main", "contenus", "octets", ligne, 0, &blob_) != SQLITE_OK)
        echec(db_, "lecture d'un fichier");
    Flux flux;
    flux.taille = static_cast<std::uint64_t>(sqlite3_blob_bytes(blob_));
    // The position `lu` lives in the lambda, the handle in the object. With 10 bytes stored and 4
    // asked for each time, the calls return 4, 4, 2, then 0.
    flux.source = [this, lu = std::uint64_t{0}, taille = flux.taille](
                      char* tampon, std::size_t voulu) mutable -> std::size_t {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(voulu, taille - lu));
        if (n == 0) return 0;
        if (sqlite3_blob_read(blob_, tampon, static_cast<int>(n), static_cast<int>(lu)) !=
            SQLITE_OK)
            echec(db_, "lecture d'un fichier");
        lu += n;
        return n;
    };
    return flux;
}

}  // namespace fieldleaf
