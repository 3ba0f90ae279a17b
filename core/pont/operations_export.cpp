/*
 * Turns a note into a Word file or into HTML for printing. The Word export takes three steps:
 * exporterWordVerifier tries every argument, exporterWord copies the note and the base path out of
 * the engine, and exporterWordFinir reads the arguments again from the Appel and builds the
 * document. The file name and the print layout need a single engine step each. All of them read
 * arguments through the same small helpers, so a wrong value is refused alike everywhere.
 */
#include "core/pont/operations_export.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/base/erreur.hpp"
#include "core/base/fichiers.hpp"
#include "core/exchange/codes.hpp"
#include "core/exchange/ecriture_atomique.hpp"
#include "core/exchange/impression.hpp"
#include "core/exchange/word/document_word.hpp"
#include "core/exchange/word/nom_word.hpp"
#include "core/i18n/localisation.hpp"
#include "core/model/instants.hpp"
#include "core/pont/accords_chemins.hpp"
#include "core/pont/arguments.hpp"
#include "core/repository/depot.hpp"
#include "core/store/contenus_stockes.hpp"

namespace fieldleaf::pont_export {

namespace a = arguments;
using namespace echange;

namespace {

// The code must match an available language exactly; an unknown one is refused, and only an absent
// or null one becomes "fr".
i18n::Localisation localisation(const Json& args) {
    const std::string langue = a::texteOuNul(args, "langue").value_or("fr");
    const auto& langues = i18n::languesDisponibles();
    if (std::find(langues.begin(), langues.end(), langue) == langues.end())
        a::refuser("langue", "langue de l'interface");
    return i18n::Localisation(langue);
}

// Absent and empty differ: no `cartes` gives nullopt, while [] gives a set with nothing in it.
// Order and duplicates are lost: ["a", "b", "a"] gives {a, b}.
FiltreCartes filtre(const Json& args) {
    if (a::listeOuNul(args, "cartes").is_null()) return std::nullopt;
    auto ids = a::textes(args, "cartes");
    return std::unordered_set<std::string>(ids.begin(), ids.end());
}

// Keeps the part ids whose value is "origine". {"p1": "origine", "p2": "autre"} gives {p1}:
// another text is passed over, but a value that is not text, as in {"p1": 3}, is refused.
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
    // The record is moved out of the optional, which spares a copy of the whole note.
    return std::move(*note);
}

namespace fs = std::filesystem;

fs::path chemin(const Json& args) {
    std::string texte = a::texte(args, "chemin");
    if (texte.empty()) a::refuser("chemin", "chemin de fichier");
    return cheminUtf8(texte);
}

// `maintenant` when given (tests pin the export instant), else the system's clock.
std::int64_t maintenant(const Json& args) {
    // Without the argument, the instant is that of the call to this function, so the export
    // carries the time the document is built, not the time it was asked for.
    auto texte = a::texteOuNul(args, "maintenant");
    if (!texte)
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    auto ms = lireInstant(*texte);
    if (!ms) a::refuser("maintenant", "instant ISO-8601 UTC");
    return *ms;
}

// What the engine hands the worker lane.
struct ExportWord {
    Json note;
    fs::path base;
};

}  // namespace

// The results are dropped; each reader is called so that its refusal comes before the note is
// read. An argument newly used by exporterWordFinir belongs here too.
void exporterWordVerifier(Appel& c) {
    exigerEcriture(c.accords.get(), chemin(c.arguments));
    maintenant(c.arguments);
    localisation(c.arguments);
    filtre(c.arguments);
    choix(c.arguments);
}

Json exporterWord(Session& s, Appel& c) {
    c.etat = std::make_shared<ExportWord>(
        ExportWord{noteVivante(s.depot, c.arguments), s.depot.fichierBase()});
    return Json::object();
}

Json exporterWordFinir(Appel& c, Json, const SurMoteur&) {
    // The cast must name the very type exporterWord stored; anything else counts as a call whose
    // engine step did not run.
    auto* e = std::any_cast<std::shared_ptr<ExportWord>>(&c.etat);
    if (!e || !*e) throw Erreur(std::string(codes::kArgument), "appel non préparé");
    const fs::path cible = chemin(c.arguments);
    ContenusStockes contenus((*e)->base);
    EcritureAtomique ecriture(cible);
    word::fabriquerWord((*e)->note, filtre(c.arguments), choix(c.arguments), contenus,
                        localisation(c.arguments), maintenant(c.arguments), ecriture.partiel());
    // Last, once the document is complete at the partial path; a throw from fabriquerWord skips
    // it.
    ecriture.valider();
    // Answers the path as the caller wrote it, not the converted one.
    return Json{{"chemin", c.arguments["chemin"]}};
}

Json nomFichierWord(Session& s, Appel& c) {
    const Json note = noteVivante(s.depot, c.arguments);
    const auto loc = localisation(c.arguments);
    return Json{{"nom", echange::nomFichierWord(texteDe(note, "titre"),
                                                loc.traduire("menuNote.nomFichier"))}};
}

Json miseEnPageImpression(Session& s, Appel& c) {
    // Arguments come before the note, so a wrong one is reported even when the note is missing.
    const auto loc = localisation(c.arguments);
    const auto cartes = filtre(c.arguments);
    const auto photos = choix(c.arguments);
    const Json note = noteVivante(s.depot, c.arguments);
    // The layout asks for file addresses through this callback, which uses the Depot; that keeps
    // the whole step on the engine.
    const MiseEnPage page = echange::miseEnPageImpression(
        note, cartes, photos, [&](std::string_view hash) { return s.depot.urlFichier(hash); }, loc);
    return Json{{"titre", page.titre}, {"html", page.html}, {"nom", page.nom}};
}

}  // namespace fieldleaf::pont_export
