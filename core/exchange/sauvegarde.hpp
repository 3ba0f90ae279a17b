#pragma once

// The backup archive (".fieldleaf"): `sauvegarde.json` (compact, deflated)
// with every live note and folder, the group-name suggestions and the
// descriptors of the files those notes show, then one stored member
// "fichiers/<hash>" per file, in ascending order of hash.
//
// Built in two steps so that the engine only reads records: the plan (the
// description and the hashes) on the engine, then the archive written to a
// path on the worker lane, streaming each file from the store through a
// connection of its own. Restoring reads the archive on the worker lane one
// member at a time and hands each file, then the records, to the engine.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/decoupage_json.hpp"
#include "core/exchange/zip.hpp"
#include "core/model/record.hpp"
#include "core/store/contenus_stockes.hpp"

namespace fieldleaf {
class Depot;
}

namespace fieldleaf::echange {

inline constexpr std::string_view kFormatSauvegarde = "fieldleaf-sauvegarde";
inline constexpr std::string_view kMembreSauvegarde = "sauvegarde.json";
inline constexpr int kVersionSauvegarde = 1;

// "Fieldleaf-sauvegarde-YYYY-MM-DD.fieldleaf", the UTC date of the instant.
std::string nomSauvegarde(std::int64_t instantMs);
// True for the names nomSauvegarde makes (the kept backups of a folder).
bool estNomSauvegarde(std::string_view nom);

// True when the file opens as a ZIP holding a member named exactly
// "sauvegarde.json"; its content is not examined. Any failure is false.
bool estSauvegarde(const std::filesystem::path& chemin);

struct PlanSauvegarde {
    std::string description;          // sauvegarde.json
    std::vector<std::string> hashes;  // ascending
    std::filesystem::path base;       // the store's database
    int notes = 0;
    int dossiers = 0;
};

// Engine: reads the records. "incomplete" when a file a live note shows has
// no stored descriptor.
PlanSauvegarde planifierSauvegarde(Depot& depot, std::int64_t maintenantMs);

// Worker: writes the archive to `chemin` atomically (".<name>.partiel", flushed,
// renamed). "incomplete" when a file's bytes are not stored; the target is
// then as it was.
void ecrireSauvegarde(const PlanSauvegarde& plan, SourceContenus& contenus,
                      const std::filesystem::path& chemin, std::int64_t maintenantMs);

// Both steps on the calling thread, and `sauvegarde_derniere` saved on
// success (tests, the command line).
PlanSauvegarde sauvegarder(Depot& depot, const std::filesystem::path& chemin,
                           std::int64_t maintenantMs);

// A backup archive opened and its description checked: "illisible" (not a
// ZIP, no sauvegarde.json, bad JSON, wrong format, notes or dossiers not
// lists, a record whose tree would cost more than 4 times its text plus
// 16 MiB), "version" (newer than 1). The notes, folders and file entries
// stay text, walked one record at a time: reading costs about the text,
// whatever its shape.
struct SauvegardeLue {
    std::unique_ptr<zip::Lecteur> zip;
    std::string proprietaire;  // "" when absent
    std::string creeLe;        // "" when absent
    Json nomsGroupes;          // null when absent
    std::string description;   // sauvegarde.json, lone surrogates replaced
    Tranche notes;             // lists as read
    Tranche dossiers;
    Tranche fichiers;  // the list `fichiers`, or nothing
    int vivantes = 0;  // archive notes whose `supprime` is not true
    std::size_t nombreDossiers = 0;
    bool contientTutoriel = false;  // a note with the tutorial's id
    int notesVivantes() const { return vivantes; }
};
SauvegardeLue lireSauvegarde(const std::filesystem::path& chemin);
// The same from an archive already open (one in memory, for instance).
SauvegardeLue lireSauvegarde(std::unique_ptr<zip::Lecteur> archive);

// Runs f on the engine and waits for it; on the calling thread in tests.
using SurMoteur = std::function<void(const std::function<void(Depot&)>&)>;

// Restores the archive: files stored one at a time, then the notes and
// folders merged (revived when deleted here), the group names, the untouched
// tutorial removed and the owner taken over when the store held nothing else.
// Returns the number of revived and stored notes and folders. An archive
// found damaged while its files are read leaves no file of it behind and no
// record changed.
int restaurerSauvegarde(const std::filesystem::path& chemin, const SurMoteur& moteur);
// The same with the archive read already.
int restaurerSauvegarde(SauvegardeLue& lue, const SurMoteur& moteur);

}  // namespace fieldleaf::echange
