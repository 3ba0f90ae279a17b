#pragma once

#include <string>

#include "core/base/erreur.hpp"

namespace fieldleaf {

// Every failure of the store: the message is the database's own text (or a
// short description when the store itself refuses a record).
// Its code across the bridge is "stockage".
class ErreurStockage : public Erreur {
  public:
    explicit ErreurStockage(const std::string& message, int codeSqlite = 0)
        : Erreur(std::string(codes::kStockage), message), codeSqlite_(codeSqlite) {}

    // SQLite's result code, 0 when the refusal did not come from SQLite.
    int codeSqlite() const noexcept { return codeSqlite_; }

  private:
    int codeSqlite_;
};

}  // namespace fieldleaf
