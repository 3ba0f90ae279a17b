// Drawings on photo parts, and the wires and wire summary of model parts.

#include <stdexcept>

#include "core/model/cartes.hpp"
#include "core/model/cartes_outils.hpp"
#include "core/model/identifiants.hpp"
#include "core/model/parties.hpp"

namespace fieldleaf::cartes {

using detail::blocsDe;
using detail::indexCarte;

namespace {

// Narrows trouverPartie to models: the id of a photo or a PDF gives the same empty result as an
// unknown id.
PartieTrouvee trouverMaquette(Json& note, const std::string& partId) {
    PartieTrouvee trouvee = trouverPartie(note, partId);
    if (!trouvee || genrePartie(*trouvee.partie) != GenrePartie::Maquette) return {};
    return trouvee;
}

}  // namespace

bool enregistrerDessin(Json& note, const std::string& partId, const std::optional<Dessin>& dessin) {
    // Strokes of the wrong kind are refused rather than read as "no drawing",
    // which would drop the drawing already there.
    if (dessin && !dessin->traits.is_array() && !dessin->traits.is_null()) {
        throw std::invalid_argument("traits: liste attendue");
    }
    PartieTrouvee trouvee = trouverPartie(note, partId);
    if (!trouvee || genrePartie(*trouvee.partie) != GenrePartie::Photo) return false;
    Json& partie = *trouvee.partie;
    // The undrawn picture is `origine` once the part has been drawn on, else the current `cle`.
    // With `cle` A, a drawing B leaves `origine` A and `cle` B; a second drawing C starts from A
    // again, and removing it puts A back.
    const std::string origine = texteDe(partie, "origine");
    const Json base =
        origine.empty() ? (partie.contains("cle") ? partie["cle"] : Json("")) : Json(origine);
    // An empty list or null strokes go on to the removal below, just like an absent drawing.
    if (dessin && dessin->traits.is_array() && !dessin->traits.empty()) {
        partie["origine"] = base;
        partie["cle"] = dessin->cle;
        partie["traits"] = dessin->traits;
        return true;
    }
    if (!partie.contains("origine")) return false;
    partie["cle"] = base;
    partie.erase("origine");
    partie.erase("traits");
    return true;
}

bool definirFils(Json& note, const std::string& partId, const Json& fils) {
    if (!fils.is_array()) throw std::invalid_argument("liste de fils attendue");
    PartieTrouvee trouvee = trouverMaquette(note, partId);
    if (!trouvee) return false;
    Json& partie = *trouvee.partie;
    const Json* actuels = champ(partie, "fils");
    // A missing list compares as an empty one, so clearing a part that has no wires causes no
    // write. The comparison is on serialised text: the same wires in another order count as a
    // change.
    const std::string avant = actuels ? actuels->dump() : Json::array().dump();
    if (avant == fils.dump()) return false;
    if (fils.empty()) {
        partie.erase("fils");
    } else {
        partie["fils"] = fils;
    }
    return true;
}

namespace {

// The summary card the part's `recap` names, while it is still a top-level
// text card of the note.
Json* carteRecap(Json& note, const PartieTrouvee& trouvee) {
    Json& blocs = *blocsDe(note);
    const std::string recap = texteDe(*trouvee.partie, "recap");
    if (recap.empty()) return nullptr;
    auto index = indexCarte(blocs, recap);
    // A card since removed, or now of another type, gives null: majRecap then does nothing, while
    // definirRecap makes a new card and replaces the old id.
    if (!index || !texteEgal(blocs[*index], "type", "texte")) return nullptr;
    return &blocs[*index];
}

bool ecrireRecap(Json& carte, const std::string& texte) {
    // Equal text with a formatted twin still counts as a change, because the twin has to go.
    if (texteDe(carte, "texte") == texte && !carte.contains("html")) return false;
    carte["texte"] = texte;
    carte.erase("html");
    return true;
}

}  // namespace

bool majRecap(Json& note, const std::string& partId, const std::string& texte) {
    PartieTrouvee trouvee = trouverMaquette(note, partId);
    if (!trouvee) return false;
    Json* carte = carteRecap(note, trouvee);
    return carte && ecrireRecap(*carte, texte);
}

std::optional<std::string> definirRecap(Json& note, const std::string& partId,
                                        const std::string& texte) {
    PartieTrouvee trouvee = trouverMaquette(note, partId);
    if (!trouvee) return std::nullopt;
    Json& blocs = *blocsDe(note);
    if (Json* carte = carteRecap(note, trouvee)) {
        ecrireRecap(*carte, texte);
        return texteDe(*carte, "id");
    }
    Json carte = Json::object();
    carte["id"] = nouvelId();
    carte["type"] = "texte";
    carte["texte"] = texte;
    // The new card joins its model's group, so that inserting it right after the model does not
    // put an ungrouped card among the members.
    const Json* groupe = champ(*trouvee.carte, "groupe");
    if (groupe && groupe->is_string()) carte["groupe"] = *groupe;
    (*trouvee.partie)["recap"] = carte["id"];
    // Inserting moves the cards: nothing found above is used after this.
    blocs.insert(blocs.begin() + static_cast<std::ptrdiff_t>(trouvee.indexCarte + 1), carte);
    // Read from the local card, which the insertion only copied.
    return carte["id"].get<std::string>();
}

}  // namespace fieldleaf::cartes
