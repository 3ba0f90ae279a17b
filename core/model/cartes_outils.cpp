/*
 * Gives the card operations a common way to reach a note's card list, find cards by id and turn a
 * part descriptor into card fields. Reading and adding differ on purpose: a reader gets null for
 * an absent or malformed list, while an adder gets a list it can fill or an exception.
 */
#include "core/model/cartes_outils.hpp"

#include <algorithm>
#include <stdexcept>

namespace fieldleaf::cartes::detail {

Json* blocsDe(Json& note) {
    Json* blocs = champ(note, "blocs");
    return blocs && blocs->is_array() ? blocs : nullptr;
}

Json& blocsPourAjout(Json& note) {
    if (!note.is_object()) throw std::invalid_argument("note illisible");
    // Indexing an absent key inserts null, which the next line turns into an empty list; a stored
    // null is treated alike.
    Json& blocs = note["blocs"];
    if (blocs.is_null()) blocs = Json::array();
    if (!blocs.is_array()) throw std::invalid_argument("liste de cartes illisible");
    return blocs;
}

std::optional<std::size_t> indexCarte(const Json& blocs, std::string_view id) {
    for (std::size_t i = 0; i < blocs.size(); ++i) {
        if (texteEgal(blocs[i], "id", id)) return i;
    }
    return std::nullopt;
}

bool contient(const std::vector<std::string>& ids, const Json& carte) {
    const Json* id = champ(carte, "id");
    // A card without a text id never matches, whatever the list holds.
    if (!id || !id->is_string()) return false;
    return std::find(ids.begin(), ids.end(), id->get_ref<const std::string&>()) != ids.end();
}

void copierDescripteur(Json& carte, const Json& descripteur) {
    const bool typeDonne =
        texteEgal(descripteur, "type", "pdf") || texteEgal(descripteur, "type", "maquette");
    carte["type"] = typeDonne ? descripteur["type"] : Json("photo");
    // The id is skipped because the caller sets the card's own; the type was settled above.
    for (const auto& [cle, valeur] : descripteur.items()) {
        if (cle != "id" && cle != "type") carte[cle] = valeur;
    }
}

}  // namespace fieldleaf::cartes::detail
