#pragma once

// Helpers of the opened PDFs' tests: real folders removed with the test, the
// environment the folder is chosen by, what a call threw.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/erreur.hpp"

namespace fieldleaf::essai_pdf {

namespace fs = std::filesystem;

inline const std::string kPdf = "%PDF-1.4\n%%EOF\n";

inline std::string contenuDe(const fs::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

inline void creerFichier(const fs::path& chemin, std::string_view texte = "x") {
    std::ofstream(chemin, std::ios::binary) << texte;
}

inline std::vector<std::string> nomsDans(const fs::path& dossier) {
    std::vector<std::string> resultat;
    std::error_code erreur;
    for (const auto& entree : fs::directory_iterator(dossier, erreur))
        resultat.push_back(entree.path().filename().string());
    std::sort(resultat.begin(), resultat.end());
    return resultat;
}

inline mode_t droits(const fs::path& chemin) {
    struct stat etat {};
    if (::lstat(chemin.c_str(), &etat) != 0) return 07777;
    return etat.st_mode & 07777;
}

// The error of `action`: its code and its text; empty when it went through.
struct Echec {
    std::string code;
    std::string texte;
};
inline std::optional<Echec> echecDe(const std::function<void()>& action) {
    try {
        action();
    } catch (const Erreur& e) {
        return Echec{e.code(), e.what()};
    }
    return std::nullopt;
}

// A folder for one test, removed with it; `mode` 01777 makes it the kind of
// shared folder every local user may write into (as /tmp).
class Dossier {
  public:
    explicit Dossier(mode_t mode = 0700) {
        std::random_device alea;
        chemin_ = fs::temp_directory_path() / ("fieldleaf-test-pdf-" + std::to_string(alea()));
        fs::create_directory(chemin_);
        ::chmod(chemin_.c_str(), mode);
    }
    ~Dossier() {
        std::error_code erreur;
        fs::remove_all(chemin_, erreur);
    }
    const fs::path& chemin() const { return chemin_; }
    fs::path operator/(const fs::path& suite) const { return chemin_ / suite; }

  private:
    fs::path chemin_;
};

// Sets the environment the folder is chosen by, and puts it back after.
class Environnement {
  public:
    Environnement(std::optional<fs::path> execution, std::optional<fs::path> cache) {
        for (const char* nom : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"}) {
            const char* valeur = std::getenv(nom);
            avant_[nom] = valeur ? std::optional<std::string>(valeur) : std::nullopt;
        }
        regler("XDG_RUNTIME_DIR", execution);
        regler("XDG_CACHE_HOME", cache);
    }
    ~Environnement() {
        for (const auto& [nom, valeur] : avant_) regler(nom.c_str(), valeur);
    }
    static void regler(const char* nom, const std::optional<fs::path>& valeur) {
        if (valeur)
            ::setenv(nom, valeur->c_str(), 1);
        else
            ::unsetenv(nom);
    }

  private:
    std::map<std::string, std::optional<std::string>> avant_;
};

// In a child as the other user: 0 when a step went through, else its errno.
inline int resultat(bool reussi) {
    return reussi ? 0 : (errno != 0 ? errno : 255);
}

}  // namespace fieldleaf::essai_pdf
