#pragma once

// The PDFs `ouvrir_pdf` hands to the system's viewer: written into a folder
// only this user can enter, under a name that ends in ".pdf", as a fresh 0600
// file renamed into place, and removed a day later. Another user of the PC
// can neither read them nor plant anything the write would follow.
//
// The folder is $XDG_RUNTIME_DIR/fieldleaf when XDG_RUNTIME_DIR is an
// absolute path to a folder of ours that no one else may enter (as systemd
// makes it), else <$XDG_CACHE_HOME or ~/.cache>/fieldleaf/pdf. Every folder
// from there down is made 0700, opened without following a link and must be
// ours; one that is not is refused, never used.
//
// Any thread. Failures throw ErreurCommande: "pasUnPdf" for bytes that do
// not start with "%PDF-", "fichier" for a folder refused or a write the
// system refused.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace fieldleaf {

// Where the PDFs are opened from, as the environment names it (not created).
std::filesystem::path dossierPdf();

// The file name a PDF is opened under: the last component of `nom` (either
// separator), with the note file's name rule (characters no system accepts
// as one "_", 80 UTF-16 units), "document.pdf" when nothing is left, and
// ".pdf" added when it does not end so already (in any case).
std::string nomPdf(std::string_view nom);

// Checks the bytes, makes or checks the folder, writes the file and returns
// its path. A file of the same name is replaced, whatever it was (a link is
// replaced, not followed).
std::filesystem::path ecrirePdf(std::string_view nom, std::string_view octets);

// Removes the regular files named "*.pdf" (or left half-written) directly in
// the folder whose modification is older than `age`; links and anything else
// stay. A missing or refused folder removes nothing. Returns how many went.
std::size_t nettoyerPdfAnciens(std::chrono::system_clock::time_point maintenant,
                               std::chrono::seconds age = std::chrono::hours(24));

}  // namespace fieldleaf
