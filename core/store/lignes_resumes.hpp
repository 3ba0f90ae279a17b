#pragma once

// Reading summary rows, shared by the store's files that query them.

#include "core/model/resume_note.hpp"
#include "core/store/connexion.hpp"

namespace fieldleaf {

// The summary columns, in the order lireResumeDeLigne() reads them.
const char* colonnesResume();
// A summary from the columns starting at `premiere` (`contenu` left "").
ResumeNote lireResumeDeLigne(const sqlite::Requete& r, int premiere);

}  // namespace fieldleaf
