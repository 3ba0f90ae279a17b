#pragma once

// The `liste` view of the bridge: everything the note list shows, computed in
// the core so that the page holds no listing rule.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

namespace liste {
class CacheListe;
}

// The same view, keeping the notes and folders it read between renders: they
// are read again only after a change. Every change the Depot makes either
// moves its clock or notifies its subscribers (removals of empty notes), so
// this stays exact as long as every change goes through this Depot, which is
// the engine's rule. Create it after Depot::ouvrir(); engine thread only.
class VueListe {
  public:
    explicit VueListe(Depot& depot);
    ~VueListe();
    VueListe(const VueListe&) = delete;
    VueListe& operator=(const VueListe&) = delete;

    Json operator()(const Json& arguments);

  private:
    Depot& depot_;
    std::shared_ptr<std::uint64_t> changements_;
    std::function<void()> desabonner_;
    std::optional<std::uint64_t> lusAuChangement_;
    std::optional<std::string> lusAHorloge_;
    std::vector<Json> notes_;
    std::vector<Json> dossiers_;
    std::unique_ptr<liste::CacheListe> cache_;
};

}  // namespace fieldleaf
