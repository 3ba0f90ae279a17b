// IFC models as the note stores them: the header check of a picked file, its
// gzip compression read from the path piece by piece, and the way back to
// the plain file when a model is shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "core/base/octets.hpp"
#include "core/media/erreur.hpp"

namespace fieldleaf::media {

// Largest compressed model the note takes (100 MiB).
inline constexpr std::size_t kTailleMaquetteMax = 104'857'600;

// Code of a file that does not start as an IFC (STEP) file.
inline constexpr std::string_view kPasUneMaquette = "pasUneMaquette";

// Whether the first bytes of a file (only the first 64 count) read, as
// UTF-8 with a leading byte-order mark removed, as optional white space,
// "ISO-10303-21", optional white space, then ";".
bool enTeteIfc(std::string_view debut);

// The header check on the file at `chemin`, reading its first 64 bytes. Throws
// the file codes when it cannot be read.
bool fichierIfc(const std::filesystem::path& chemin);

struct MaquetteCompressee {
    Octets gzip;
    std::uint64_t taille = 0;  // of the file as read
};

// Reads the file at `chemin` in pieces and compresses it into one gzip member.
// Throws ErreurMedia "pasUneMaquette" when the header check fails, Erreur
// "trop" when the compressed bytes would exceed `limite`, and the file codes
// of core/base/fichiers.hpp ("introuvable", "pasUnFichier", "fichier") when
// it cannot be read. Memory: the compressed bytes and one piece.
MaquetteCompressee compresserMaquette(const std::filesystem::path& chemin,
                                      std::size_t limite = kTailleMaquetteMax);

// Decompresses gzip bytes (one or more members) and hands the result on in
// pieces, so that a model is written out without being whole in memory.
// Throws ErreurMedia "gzip" on damaged or truncated data.
void decompresserGzipVers(std::string_view gzip,
                          const std::function<void(std::string_view morceau)>& ecrire);

}  // namespace fieldleaf::media
