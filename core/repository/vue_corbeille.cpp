/*
 * Builds the JSON answer that shows the trash. vueCorbeille checks its arguments and the language
 * first, throwing before it reads anything from the repository. It then turns each note that
 * Depot::corbeille gives for the search into one row, with the title texts translated once for all
 * rows.
 */
#include "core/repository/vue_corbeille.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/i18n/localisation.hpp"
#include "core/model/horloge.hpp"
#include "core/repository/depot.hpp"

namespace fieldleaf {
namespace {

// An explicit null counts as absent and gives the default; any other non-text value throws, with
// the argument's name in the message.
std::string argumentCorbeille(const Json& arguments, const char* nom, const char* defaut) {
    const Json* valeur = champ(arguments, nom);
    if (valeur == nullptr || valeur->is_null()) return defaut;
    if (!valeur->is_string()) {
        throw std::invalid_argument(std::string("corbeille : « ") + nom + " » doit être un texte");
    }
    return valeur->get<std::string>();
}

}  // namespace

Json vueCorbeille(Depot& depot, const Json& arguments) {
    if (!arguments.is_object() && !arguments.is_null()) {
        throw std::invalid_argument("corbeille : les arguments doivent être un objet");
    }
    const std::string recherche = argumentCorbeille(arguments, "recherche", "");
    const std::string langue = argumentCorbeille(arguments, "langue", "fr");
    const auto& langues = i18n::languesDisponibles();
    if (std::find(langues.begin(), langues.end(), langue) == langues.end()) {
        throw std::invalid_argument("corbeille : langue inconnue « " + langue + " »");
    }
    const i18n::Localisation textes(langue);
    const std::string textePhotos = textes.traduire("note.photos");
    const std::string texteSansTitre = textes.traduire("note.sansTitre");

    Json lignes = Json::array();
    for (const Depot::NoteCorbeille& n : depot.corbeille(recherche)) {
        std::optional<std::string> vignette;
        // `photo` below is read from the summary alone, so it does not depend on what urlFichier
        // gives.
        if (n.resume.photo) vignette = depot.urlFichier(*n.resume.photo);
        lignes.push_back(Json{
            {"id", n.resume.id},
            {"titre", titreAffiche(n.resume, textePhotos, texteSansTitre)},
            {"supprimee_le", instantIso(n.supprimeeMs)},
            {"vignette", vignette ? Json(*vignette) : Json(nullptr)},
            {"photo", n.resume.photo.has_value()},
        });
    }
    // The total is asked separately: a search matching 2 of 9 deleted notes gives 2 rows and
    // `nombre` 9.
    return Json{{"notes", std::move(lignes)}, {"nombre", depot.nombreCorbeille()}};
}

}  // namespace fieldleaf
