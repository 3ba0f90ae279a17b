#pragma once

// Note files the system asked us to open, waiting for the page to take them.
// Qt-free so that the rule and the queue are tested without a window.

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fieldleaf {

// Keeps the arguments after the program path whose lower-cased text ends with
// ".brivane", in order. With a base folder, each is joined to it (an absolute
// argument replaces the base).
std::vector<std::filesystem::path> fichiersRecus(
    const std::vector<std::string>& arguments,
    const std::optional<std::filesystem::path>& base = std::nullopt);

// First-in first-out queue of paths. The lock is held only to append or to
// take one path, never while a file is read.
class Recus {
  public:
    void ajouter(const std::vector<std::filesystem::path>& chemins);
    std::optional<std::filesystem::path> prendre();
    std::size_t taille() const;

  private:
    mutable std::mutex verrou_;
    std::deque<std::filesystem::path> file_;
};

}  // namespace fieldleaf
