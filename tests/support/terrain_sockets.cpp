/*
 * Prepares folders with exact modes and owners, and saves four environment variables at
 * construction to restore them at destruction. Tests change the variables through poser in
 * between.
 */
#include "tests/support/terrain_sockets.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fieldleaf::test {

namespace {

namespace fs = std::filesystem;

constexpr const char* kVariables[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME", "TMPDIR"};

}  // namespace

Terrain::Terrain() {
    // mkdtemp writes the chosen name over the six X and makes the folder 0700, hence the chmod to
    // 0755 below.
    std::string modele = "/tmp/flsXXXXXX";
    if (::mkdtemp(modele.data())) chemin_ = modele;
    ::chmod(chemin_.c_str(), 0755);
}

Terrain::~Terrain() {
    std::error_code ignore;
    if (!chemin_.empty()) fs::remove_all(chemin_, ignore);
}

fs::path Terrain::dossier(const std::string& nom, unsigned mode,
                          const std::optional<AutreCompte>& compte) const {
    const fs::path d = chemin_ / nom;
    // The mode is set afterwards because the umask trims it at creation; parents made here keep
    // the default.
    fs::create_directories(d);
    ::chmod(d.c_str(), mode);
    if (compte) (void)!::chown(d.c_str(), compte->uid, compte->gid);
    return d;
}

EnvironnementSockets::EnvironnementSockets() {
    for (const char* nom : kVariables) {
        const char* v = std::getenv(nom);
        sauves_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
}

EnvironnementSockets::~EnvironnementSockets() {
    // Paired by index, so kVariables and sauves_ must keep the same order; a variable that was
    // unset is unset again.
    for (std::size_t i = 0; i < sauves_.size(); ++i) poser(kVariables[i], sauves_[i]);
}

void EnvironnementSockets::poser(const char* nom, const std::optional<std::string>& valeur) {
    if (valeur)
        ::setenv(nom, valeur->c_str(), 1);
    else
        ::unsetenv(nom);
}

unsigned modeDe(const fs::path& chemin) {
    struct stat s {};
    return ::lstat(chemin.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

std::string lireTexte(const fs::path& chemin) {
    std::ifstream f(chemin);
    std::stringstream texte;
    texte << f.rdbuf();
    return texte.str();
}

}  // namespace fieldleaf::test
