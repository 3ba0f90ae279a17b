/*
 * Wraps an SQLite connection and its prepared statements. Connexion::requete() prepares a
 * statement on first use and caches it; the Requete it returns borrows that statement to bind,
 * step and read, and resets it when destroyed. Two Requete objects alive on the same cached
 * statement would share its bindings and position. SQLite errors become ErreurStockage exceptions,
 * and the connection must outlive its Requete objects.
 */
#include "core/store/connexion.hpp"

#include <sqlite3.h>

#include "core/store/erreur_stockage.hpp"

namespace fieldleaf::sqlite {

Requete::~Requete() {
    // The reset returns the error of the last step again, which pas() has already thrown, so its
    // result is ignored.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Requete& Requete::lier(int index, std::string_view texte) {
    // A view with null data would bind NULL, hence the "" in its place. SQLITE_TRANSIENT makes
    // SQLite copy the text, so the caller may pass a temporary.
    int rc = sqlite3_bind_text(stmt_, index, texte.data() ? texte.data() : "",
                               static_cast<int>(texte.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) connexion_->echouer(rc);
    return *this;
}

Requete& Requete::lierBlob(int index, std::string_view octets) {
    // A null pointer would bind NULL rather than an empty blob. Not copied:
    // a stored model is up to 100 MB, and the destructor clears the binding
    // before the caller's bytes go.
    int rc = octets.empty()
                 ? sqlite3_bind_zeroblob(stmt_, index, 0)
                 : sqlite3_bind_blob64(stmt_, index, octets.data(), octets.size(), SQLITE_STATIC);
    if (rc != SQLITE_OK) connexion_->echouer(rc);
    return *this;
}

Requete& Requete::lierNul(int index) {
    int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) connexion_->echouer(rc);
    return *this;
}

Requete& Requete::lierEntier(int index, std::int64_t valeur) {
    int rc = sqlite3_bind_int64(stmt_, index, valeur);
    if (rc != SQLITE_OK) connexion_->echouer(rc);
    return *this;
}

Requete& Requete::lierOpt(int index, const std::optional<std::string>& texte) {
    return texte ? lier(index, *texte) : lierNul(index);
}

bool Requete::pas() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    connexion_->echouer(rc);
}

void Requete::executer() {
    while (pas()) {
    }
}

std::string Requete::texte(int colonne) const {
    const auto* p = sqlite3_column_text(stmt_, colonne);
    // Asked after sqlite3_column_text, which may convert the value: the length is then that of the
    // UTF-8 text, embedded zero bytes included.
    int n = sqlite3_column_bytes(stmt_, colonne);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string();
}

// The view points into SQLite's memory and holds only until the next pas() or the end of this
// Requete; use texte() to keep the value.
std::string_view Requete::vue(int colonne) const {
    const auto* p = sqlite3_column_text(stmt_, colonne);
    int n = sqlite3_column_bytes(stmt_, colonne);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string_view();
}

std::optional<std::string> Requete::texteOpt(int colonne) const {
    // texte() gives "" for both NULL and empty text, so NULL is told apart here, before a
    // conversion can make the column type unreliable.
    if (sqlite3_column_type(stmt_, colonne) == SQLITE_NULL) return std::nullopt;
    return texte(colonne);
}

std::string Requete::blob(int colonne) const {
    const void* p = sqlite3_column_blob(stmt_, colonne);
    int n = sqlite3_column_bytes(stmt_, colonne);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string();
}

std::int64_t Requete::entier(int colonne) const {
    return sqlite3_column_int64(stmt_, colonne);
}

Connexion::Connexion(const std::filesystem::path& fichier) {
    // SQLite takes UTF-8 paths on every system.
    const std::u8string chemin = fichier.u8string();
    int rc =
        sqlite3_open_v2(reinterpret_cast<const char*>(chemin.c_str()), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // it is null when memory ran out. The message is copied before the close frees it.
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw ErreurStockage(message, rc);
    }
    // Later errors carry the detailed code, such as SQLITE_CONSTRAINT_UNIQUE instead of
    // SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(db_, 1);
}

Connexion::~Connexion() {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void Connexion::executer(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) echouer(rc);
}

std::int64_t Connexion::entier(const char* sql) {
    Requete r = requete(sql);
    // No row and a NULL value both give 0.
    return r.pas() ? r.entier(0) : 0;
}

std::string Connexion::texte(const char* sql) {
    Requete r = requete(sql);
    return r.pas() ? r.texte(0) : std::string();
}

Requete Connexion::requete(const char* sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        // Thrown before the cache is touched, so a statement that fails to prepare is never kept.
        if (rc != SQLITE_OK) echouer(rc);
        it = cache_.emplace(sql, stmt).first;
    }
    return Requete(*this, it->second);
}

int Connexion::modifications() const {
    return sqlite3_changes(db_);
}

void Connexion::echouer(int code) const {
    // The connection's message is the precise one; the code's text is a fallback.
    const char* message = sqlite3_errmsg(db_);
    if (!message || !*message || sqlite3_errcode(db_) == SQLITE_OK) message = sqlite3_errstr(code);
    throw ErreurStockage(message, code);
}

}  // namespace fieldleaf::sqlite
