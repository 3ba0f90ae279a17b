#pragma once

// The note file (".brivane"): one note with every picture, PDF and model it
// shows, in one ZIP archive. `note.json` (deflated) first, then the media
// members (stored) numbered over the whole archive in the order the writer
// meets them, one member per directory and content.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/octets.hpp"
#include "core/exchange/zip.hpp"
#include "core/model/record.hpp"
#include "core/store/contenus_stockes.hpp"

namespace fieldleaf::echange {

inline constexpr std::string_view kFormatNote = "brivane";
inline constexpr int kVersionNoteMax = 3;
// The files of one note file, all together, held in memory until the note is
// accepted: past this the file is "illisible" (a bomb, not a note).
inline constexpr std::uint64_t kLimiteFichiersNote = 1ull << 30;

// Trimmed title (or the fallback), runs of \ / : * ? " < > | and control
// characters as one "_", at most 80 UTF-16 units, then ".brivane".
std::string nomFichierNote(std::string_view titre, std::string_view repli = "note");

// Writes the note file of `note` to `chemin` (the caller makes it atomic).
// Throws "illisible" when a file the note shows is not in `contenus`; then
// nothing useful is at `chemin`.
void fabriquerFichierNote(const Json& note, SourceContenus& contenus,
                          const std::filesystem::path& chemin, std::string_view auteur,
                          std::int64_t maintenantMs);

// A file to store: its descriptor {hash, type, taille, nom} and its bytes.
struct FichierLu {
    Json descripteur;
    ContenuHache contenu;
};

struct NoteLue {
    Json note;  // a new note, not stored: new ids, no folder, to do
    std::vector<FichierLu> fichiers;
};

// Reads a note file. "illisible": not a ZIP, no `note.json`, bad JSON, wrong
// `format`, `blocs` not a list, a damaged member; "version": newer than 3.
// Cards whose member is missing are dropped. Worker lane: no store.
NoteLue lireFichierNote(const std::filesystem::path& chemin, std::string_view appareil,
                        std::string_view hlc, std::int64_t maintenantMs,
                        std::uint64_t limite = kLimiteFichiersNote);

// The title `note.json` carries ("" when absent): what the import asks about.
// Same failures as lireFichierNote.
std::string titreFichierNote(const std::filesystem::path& chemin);

// The same two from an archive already open (one in memory, for instance).
NoteLue lireFichierNote(std::unique_ptr<zip::Lecteur> archive, std::string_view appareil,
                        std::string_view hlc, std::int64_t maintenantMs,
                        std::uint64_t limite = kLimiteFichiersNote);
std::string titreFichierNote(std::unique_ptr<zip::Lecteur> archive);

}  // namespace fieldleaf::echange
