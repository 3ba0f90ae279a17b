#include "core/model/note.hpp"

namespace fieldleaf {

Json nouvelleNote(std::string id, std::string appareil, std::string hlc, std::string instant,
                  Json dossierId) {
    Json note = Json::object();
    note["id"] = std::move(id);
    note["titre"] = "";
    note["blocs"] = Json::array();
    note["contenu"] = "";
    note["statut"] = "a_traiter";
    // Only a folder id names a folder; anything else means no folder.
    note["dossier_id"] = dossierId.is_string() ? std::move(dossierId) : Json(nullptr);
    note["cree_le"] = instant;
    note["modifie_le"] = std::move(instant);
    note["supprime"] = false;
    note["hlc"] = std::move(hlc);
    note["appareil"] = std::move(appareil);
    return note;
}

}  // namespace fieldleaf
