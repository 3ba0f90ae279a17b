#pragma once

// The `liste` view of the bridge: everything the note list shows, computed in
// the core so that the page holds no listing rule.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/record.hpp"
#include "core/model/resume_note.hpp"
#include "core/repository/liste.hpp"

namespace fieldleaf {

class Depot;

// Arguments {onglet, recherche, dossier, tri, langue}, each text or absent
// (defaults "a_traiter", "", "all", "modif-recent", "fr"), and optionally
// {debut, nombre}, whole numbers that pick a window of the rows (all rows by
// default). Returns {notes: [{id, titre, statut, dossier, cree_le,
// modifie_le, vignette, photo}], nbLignes (rows of the tab in all), nbATraiter,
// nbTraitees, nbTous, filtre, dossiers: [{id, nom, nombre}], nbToutes, nbSans}. `vignette` is the
// address of the first picture when its content is on this device; `photo` says whether the note
// has a picture at all (an absent content shows as an empty square). A filter naming a folder that
// no longer exists lists as "all". Throws std::invalid_argument on arguments of the wrong kind or
// an unknown language. Engine thread only.
Json vueListe(Depot& depot, const Json& arguments);

// The same view, kept between renders: it holds the summaries of the notes
// and the folders, and after a change reads again only the notes the store
// reports as changed (all of them after a large merge). Create it after
// Depot::ouvrir(); engine thread only.
class VueListe {
  public:
    explicit VueListe(Depot& depot);
    ~VueListe();
    VueListe(const VueListe&) = delete;
    VueListe& operator=(const VueListe&) = delete;

    Json operator()(const Json& arguments);
    // Reads what changed and prepares the search keys, so that the first
    // render after start or after a merge does not pay for it.
    void preparer();

  private:
    void rafraichir();

    Depot& depot_;
    std::optional<std::uint64_t> versionNotes_;
    std::optional<std::uint64_t> versionDossiers_;
    std::vector<liste::NoteListee> notes_;  // not deleted, ascending id
    std::vector<Json> dossiers_;
};

}  // namespace fieldleaf
