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
// nbTraitees, nbTous, filtre, dossiers: [{id, nom, nombre}], nbToutes, nbSans,
// nbCorbeille (notes in the trash)}. `vignette` is the
// address of the first picture when its content is on this device; `photo` says whether the note
// has a picture at all (an absent content shows as an empty square). A filter naming a folder that
// no longer exists lists as "all". Throws std::invalid_argument on arguments of the wrong kind or
// an unknown language. Engine thread only.
Json vueListe(Depot& depot, const Json& arguments);

// The same view, kept between renders: it asks the store's indexes for the
// window of rows shown and the counts, so that no render reads every note, and
// keeps the folders between changes. Create it after Depot::ouvrir(); engine
// thread only.
class VueListe {
  public:
    explicit VueListe(Depot& depot);
    ~VueListe();
    VueListe(const VueListe&) = delete;
    VueListe& operator=(const VueListe&) = delete;

    Json operator()(const Json& arguments);
    // Reads the folders, so that the first render after start does not pay
    // for them.
    void preparer();

  private:
    void rafraichir();

    Depot& depot_;
    std::optional<std::uint64_t> versionDossiers_;
    std::vector<Json> dossiers_;
    std::optional<std::uint64_t> versionCorbeille_;
    int nbCorbeille_ = 0;
};

}  // namespace fieldleaf
