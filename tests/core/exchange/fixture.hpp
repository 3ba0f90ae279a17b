#pragma once

// A repository on a fresh database in a temporary folder with a clock that
// only moves when told; stored files and notes made directly; Python run on
// the archives.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"
#include "tests/support/dossier_temporaire.hpp"

namespace fieldleaf::test {

// 2025-03-01T08:15:30.123Z
inline constexpr std::int64_t kInstant = 1'740'816'930'123;

// One store and its repository in a folder of their own.
struct Magasin {
    explicit Magasin(const std::filesystem::path& dossier)
        : stockage(dossier), depot(stockage, horloge) {
        depot.ouvrir();
    }
    HorlogeReglable horloge{kInstant};
    Stockage stockage;
    Depot depot;

    std::string fichier(std::string_view octets, std::string type = "jpeg", Json nom = nullptr) {
        std::string hash = sha256Hex(octets);
        stockage.ecrireFichier(
            Json{{"hash", hash}, {"type", type}, {"taille", octets.size()}, {"nom", nom}}, octets);
        return hash;
    }

    // A new stored note with these cards and title.
    Json note(Json blocs, std::string titre = "Chantier") {
        Json n = depot.creer();
        return *depot.modifier(texteDe(n, "id"), [&](Json& note) {
            note["titre"] = titre;
            note["blocs"] = blocs;
            return true;
        });
    }
};

inline std::string lireTexte(const std::filesystem::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void ecrireTexte(const std::filesystem::path& chemin, std::string_view texte) {
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(texte.data(), static_cast<std::streamsize>(texte.size()));
}

struct Sortie {
    int code = -1;
    std::string texte;
};

// Runs a shell command; its standard output and error together.
inline Sortie lancer(const std::string& commande) {
    Sortie s;
    FILE* p = ::popen((commande + " 2>&1").c_str(), "r");
    if (!p) return s;
    char tampon[4096];
    std::size_t n;
    while ((n = std::fread(tampon, 1, sizeof tampon, p)) > 0) s.texte.append(tampon, n);
    int statut = ::pclose(p);
    s.code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
    return s;
}

// Runs a Python script with the archive's path as its first argument.
inline Sortie python(const std::filesystem::path& dossier, const std::string& script,
                     const std::filesystem::path& archive) {
    const auto fichier = dossier / "script.py";
    ecrireTexte(fichier, script);
    return lancer("python3 '" + fichier.string() + "' '" + archive.string() + "'");
}

}  // namespace fieldleaf::test
