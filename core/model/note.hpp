#pragma once

// The note record and everything derived from it.

#include <string>

#include "core/model/derives.hpp"
#include "core/model/genres_fichiers.hpp"
#include "core/model/parties.hpp"
#include "core/model/record.hpp"

namespace fieldleaf {

// A new note with the creation defaults, fields in their usual order:
// id, titre, blocs, contenu, statut, dossier_id, cree_le, modifie_le,
// supprime, hlc, appareil. `dossierId` is a folder id or null.
Json nouvelleNote(std::string id, std::string appareil, std::string hlc, std::string instant,
                  Json dossierId);

}  // namespace fieldleaf
