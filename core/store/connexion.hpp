#pragma once

// A thin RAII layer over one SQLite connection: prepared statements are made
// once per SQL text and reused, and every failure becomes an ErreurStockage
// carrying SQLite's message. Used only by the store, on the engine thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace fieldleaf::sqlite {

class Connexion;

// One use of a cached statement; reset and unbound when it goes out of scope.
class Requete {
  public:
    Requete(Connexion& connexion, sqlite3_stmt* stmt) : connexion_(&connexion), stmt_(stmt) {}
    ~Requete();
    Requete(const Requete&) = delete;
    Requete& operator=(const Requete&) = delete;

    // Parameters are numbered from 1.
    Requete& lier(int index, std::string_view texte);
    // The bytes are not copied: they must outlive this Requete.
    Requete& lierBlob(int index, std::string_view octets);
    Requete& lierNul(int index);
    Requete& lierEntier(int index, std::int64_t valeur);
    // Text, or NULL for nullopt.
    Requete& lierOpt(int index, const std::optional<std::string>& texte);

    // Next row: true when a row is available, false when done.
    bool pas();
    // Runs a statement that returns no row.
    void executer();

    std::string texte(int colonne) const;
    // The text without a copy, valid until the next step.
    std::string_view vue(int colonne) const;
    std::optional<std::string> texteOpt(int colonne) const;
    std::string blob(int colonne) const;
    std::int64_t entier(int colonne) const;

  private:
    Connexion* connexion_;
    sqlite3_stmt* stmt_;
};

class Connexion {
  public:
    // Opens (or creates) the database file. SQLite reads the file lazily, so a
    // file that is not a database fails at the first statement.
    explicit Connexion(const std::filesystem::path& fichier);
    ~Connexion();
    Connexion(const Connexion&) = delete;
    Connexion& operator=(const Connexion&) = delete;

    // Runs SQL without parameters (pragmas, schema, transaction control).
    void executer(const char* sql);
    // A single integer result, e.g. PRAGMA user_version.
    std::int64_t entier(const char* sql);
    std::string texte(const char* sql);

    // A cached prepared statement, ready to bind.
    Requete requete(const char* sql);

    int modifications() const;

    [[noreturn]] void echouer(int code) const;
    sqlite3* brut() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace fieldleaf::sqlite
