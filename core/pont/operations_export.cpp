#include "core/pont/operations_export.hpp"

#include <algorithm>
#include <memory>

#include "core/base/erreur.hpp"
#include "core/exchange/codes.hpp"
#include "core/exchange/impression.hpp"
#include "core/exchange/word/nom_word.hpp"
#include "core/i18n/localisation.hpp"
#include "core/pont/arguments.hpp"
#include "core/repository/depot.hpp"

namespace fieldleaf::pont_export {

namespace a = arguments;
using namespace echange;

namespace {

i18n::Localisation localisation(const Json& args) {
    const std::string langue = a::texteOuNul(args, "langue").value_or("fr");
    const auto& langues = i18n::languesDisponibles();
    if (std::find(langues.begin(), langues.end(), langue) == langues.end())
        a::refuser("langue", "langue de l'interface");
    return i18n::Localisation(langue);
}

FiltreCartes filtre(const Json& args) {
    if (a::listeOuNul(args, "cartes").is_null()) return std::nullopt;
    auto ids = a::textes(args, "cartes");
    return std::unordered_set<std::string>(ids.begin(), ids.end());
}

ChoixPhotos choix(const Json& args) {
    ChoixPhotos choisis;
    const Json* photos = champ(args, "photos");
    if (!photos || photos->is_null()) return choisis;
    if (!photos->is_object()) a::refuser("photos", "objet {partId: \"origine\"}");
    for (const auto& [partId, valeur] : photos->items()) {
        if (!valeur.is_string()) a::refuser("photos", "objet {partId: \"origine\"}");
        if (valeur.get<std::string>() == "origine") choisis.insert(partId);
    }
    return choisis;
}

Json noteVivante(Depot& depot, const Json& args) {
    const std::string id = a::texte(args, "noteId");
    auto note = depot.lire(id);
    if (!note || boolDe(*note, "supprime"))
        throw Erreur(std::string(codes::kIntrouvable), "note introuvable : " + id);
    return std::move(*note);
}

}  // namespace

Json nomFichierWord(Session& s, Appel& c) {
    const Json note = noteVivante(s.depot, c.arguments);
    const auto loc = localisation(c.arguments);
    return Json{{"nom", echange::nomFichierWord(texteDe(note, "titre"),
                                                loc.traduire("menuNote.nomFichier"))}};
}

Json miseEnPageImpression(Session& s, Appel& c) {
    const auto loc = localisation(c.arguments);
    const auto cartes = filtre(c.arguments);
    const auto photos = choix(c.arguments);
    const Json note = noteVivante(s.depot, c.arguments);
    Stockage& stockage = s.depot.stockage();
    const MiseEnPage page = echange::miseEnPageImpression(
        note, cartes, photos, [&](std::string_view hash) { return stockage.urlFichier(hash); },
        loc);
    return Json{{"titre", page.titre}, {"html", page.html}};
}

}  // namespace fieldleaf::pont_export
