#pragma once

// The ground of the socket tests: a short folder in /tmp (a socket's address
// is 108 bytes at most) that others may walk through, as /tmp itself, with
// folders of chosen modes and owners inside; and the environment variables
// the sockets' folder is chosen by, put back as they were. Test thread.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/autre_compte.hpp"

namespace fieldleaf::test {

class Terrain {
  public:
    Terrain();
    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    const std::filesystem::path& chemin() const { return chemin_; }
    // The folder `nom` here (made with its parents), with `mode`, owned by
    // `compte` when given.
    std::filesystem::path dossier(const std::string& nom, unsigned mode,
                                  const std::optional<AutreCompte>& compte = std::nullopt) const;

  private:
    std::filesystem::path chemin_;
};

class EnvironnementSockets {
  public:
    EnvironnementSockets();
    ~EnvironnementSockets();
    EnvironnementSockets(const EnvironnementSockets&) = delete;
    EnvironnementSockets& operator=(const EnvironnementSockets&) = delete;

    // nullopt unsets it.
    static void poser(const char* nom, const std::optional<std::string>& valeur);

  private:
    std::vector<std::optional<std::string>> sauves_;
};

// The mode bits of `chemin` itself (a link is not followed); 0 when absent.
unsigned modeDe(const std::filesystem::path& chemin);

// A file's whole text; "" when absent.
std::string lireTexte(const std::filesystem::path& chemin);

}  // namespace fieldleaf::test
