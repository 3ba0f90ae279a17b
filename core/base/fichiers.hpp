#pragma once

// Reading and writing whole files, the one way the core, the host and the
// backups do it. Failures throw Erreur: "fichier" with the system's own
// description ("Permission denied"), "introuvable" for a file to read that is
// not there, "pasUnFichier" for a folder, device or pipe, "trop" over a size
// limit.
//
// Any thread.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/octets.hpp"

namespace fieldleaf {

// The whole content of a regular file. `limite` bounds what is read, so a
// huge file picked by mistake fails at once instead of filling memory.
Octets lireFichier(const std::filesystem::path& chemin,
                   std::size_t limite = std::numeric_limits<std::size_t>::max());

// A path given as UTF-8 text (the page's and the command line's), whatever
// the system's code page.
std::filesystem::path cheminUtf8(std::string_view texte);

// Creates or replaces the file with exactly these bytes, flushed to disk.
void ecrireFichier(const std::filesystem::path& chemin, std::string_view octets);

// Writes "." + name + ".partiel" beside the target, flushes it, then renames
// it over the target: readers see the old file or the new one, never a part.
// A failure removes the partial file and leaves the old one.
void ecrireFichierAtomique(const std::filesystem::path& chemin, std::string_view octets);

// Keeps the `nombre` greatest names (byte order) of the folder's files that
// `retenir` accepts and removes the others; a removal that fails is ignored.
void garderLesPlusGrands(const std::filesystem::path& dossier, std::size_t nombre,
                         const std::function<bool(std::string_view nom)>& retenir);

// The last component of `nom` read as a path, '\\' and '/' both separators,
// trailing separators ignored; none when it is empty, a bare root, "." or "..".
std::optional<std::string> partieNomFichier(std::string_view nom);

}  // namespace fieldleaf
