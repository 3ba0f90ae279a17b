#pragma once

// The `liste` view of the bridge: everything the note list shows, computed in
// the core so that the page holds no listing rule.

#include "core/model/record.hpp"

namespace fieldleaf {

class Depot;

// Arguments {onglet, recherche, dossier, tri, langue}, each text or absent
// (defaults "a_traiter", "", "all", "modif-recent", "fr"). Returns
// {notes: [{id, titre, statut, dossier, cree_le, modifie_le, vignette, photo}],
// nbATraiter, nbTraitees, nbTous, filtre, dossiers: [{id, nom, nombre}],
// nbToutes, nbSans}. `vignette` is the address of the first picture when its
// content is on this device; `photo` says whether the note has a picture at
// all (an absent content shows as an empty square). A filter naming a folder
// that no longer exists lists as "all". Throws std::invalid_argument on
// arguments of the wrong kind or an unknown language. Engine thread only.
Json vueListe(Depot& depot, const Json& arguments);

}  // namespace fieldleaf
