#pragma once

// Reading and writing whole files, the one way the core, the host and the
// backups do it. Failures throw Erreur: "fichier" with the system's own
// description ("Permission denied"), "introuvable" for a file to read that is
// not there, "pasUnFichier" for a folder, device or pipe, "trop" over a size
// limit.
//
// What is written here is this user's only (0600, whatever the process's
// umask): notes, backups and exports must not be readable by the other
// accounts of the PC.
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

// Creates or replaces the file with exactly these bytes, flushed to disk;
// the file is 0600 afterwards (an existing one is narrowed when this user
// owns it).
void ecrireFichier(const std::filesystem::path& chemin, std::string_view octets);

// Makes `chemin` a new empty file, 0600: what was at that name (a partial
// file left by a crash, a link) is removed first, never followed.
void creerFichierPrive(const std::filesystem::path& chemin);

// Makes `chemin` an empty file when it is missing, and leaves it 0600
// whether it was there or not (a database that SQLite then opens, whose
// -wal and -shm files take its mode). A link there is left alone.
void garderFichierPrive(const std::filesystem::path& chemin);

// Makes `chemin` a folder if it is missing, 0700 (its missing parents with
// the usual modes). An existing folder is left as it is.
void creerDossierPrive(const std::filesystem::path& chemin);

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
