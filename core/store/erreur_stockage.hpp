#pragma once

#include <stdexcept>
#include <string>

namespace fieldleaf {

// Every failure of the store: the message is the database's own text (or a
// short description when the store itself refuses a record).
class ErreurStockage : public std::runtime_error {
  public:
    explicit ErreurStockage(const std::string& message, int code = 0)
        : std::runtime_error(message), code_(code) {}

    // SQLite's result code, 0 when the refusal did not come from SQLite.
    int code() const noexcept { return code_; }

  private:
    int code_;
};

}  // namespace fieldleaf
