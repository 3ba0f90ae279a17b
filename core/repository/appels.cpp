/*
 * Maps operation names to repository calls, with arguments and results as Json. appeler looks the
 * name up in one table and runs its handler, which reads and checks its arguments by name before
 * calling the repository. preparer can run beforehand, without a repository, to turn a path or
 * Base64 into bytes; the handlers for photos, model views and drawings look for those bytes first
 * and otherwise decode the arguments themselves. Unknown names and the bad values tested here
 * throw std::invalid_argument.
 */
#include "core/repository/appels.hpp"

#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "core/markup/balisage.hpp"
#include "core/media/photo.hpp"
#include "core/model/parties.hpp"
#include "core/repository/arguments.hpp"
#include "core/repository/depot.hpp"
#include "core/repository/vue_liste.hpp"
#include "core/repository/vue_note.hpp"

namespace fieldleaf {
namespace {

namespace a = arguments;
using Gestionnaire = Json (*)(Depot&, const Json&);

// Lets "nothing" reach the caller as a Json null, so an operation with no result to give is not an
// error.
template <class T>
Json ouNul(const std::optional<T>& valeur) {
    return valeur ? Json(*valeur) : Json(nullptr);
}

// Takes the vector by value so that the records can be moved into the array, not copied. No
// records gives an empty array, not null.
Json liste(std::vector<Json> records) {
    Json resultat = Json::array();
    for (auto& r : records) resultat.push_back(std::move(r));
    return resultat;
}

std::string langue(const Json& args) {
    return a::texteOuNul(args, "langue").value_or("fr");
}

// Settings that only the repository writes: the device id and clock, the owner
// and the stamped group names. Written from outside they would desynchronise
// its state or escape stamping.
const std::set<std::string, std::less<>> kReglagesReserves = {"appareil", "horloge", "proprietaire",
                                                              "nomsGroupes", "nomsGroupes_hlc"};

// Accepts exactly two values and tests them before the repository is called, so a wrong one
// changes nothing.
Json statut(Depot& d, const Json& args) {
    std::string valeur = a::texte(args, "valeur");
    if (valeur != "a_traiter" && valeur != "traite") {
        throw std::invalid_argument("argument « valeur » : \"a_traiter\" ou \"traite\" attendu");
    }
    d.statut(a::texte(args, "id"), valeur);
    return nullptr;
}

// Parses the editor's markup into plain text and HTML, stores both, then answers with the card as
// the repository gives it back, so the page shows what was kept and not what it sent. The answer
// is null when no note comes back or the card is not in it.
Json texteEditeur(Depot& d, const Json& args) {
    const std::string carteId = a::texte(args, "carteId");
    auto lecture = balisage::lireEditeur(a::texte(args, "balisage"));
    auto note = d.texteRiche(a::texte(args, "noteId"), carteId, lecture.texte, lecture.html);
    const Json* carte = note ? trouverCarte(*note, carteId) : nullptr;
    if (!carte) return nullptr;
    // A card without an `html` field is answered with an explicit null, so the answer has both
    // keys in each case.
    const Json* html = champ(*carte, "html");
    return Json{{"texte", texteDe(*carte, "texte")}, {"html", html ? *html : Json(nullptr)}};
}

// The picture of the drawing is optional. Bytes left by preparer are taken first, then Base64 is
// decoded; with neither, `image` stays empty and the repository receives the strokes alone.
Json enregistrerDessin(Depot& d, const Json& args) {
    std::optional<std::string> image = a::binaire(args, "octets");
    if (!image && a::texteOuNul(args, "base64")) image = a::octets(args);
    // A null is later passed on as an empty list; anything else that is not a list is refused
    // before the repository is called.
    Json traits = a::valeur(args, "traits");
    if (!traits.is_array() && !traits.is_null()) {
        throw std::invalid_argument("argument « traits » : liste attendue");
    }
    return ouNul(d.enregistrerDessin(a::texte(args, "noteId"), a::texte(args, "partId"), image,
                                     traits.is_null() ? Json::array() : traits));
}

Json ecrireMeta(Depot& d, const Json& args) {
    std::string cle = a::texte(args, "cle");
    // Compares the whole key: "horloge" is refused, while a longer key that merely starts with it
    // passes. Reading through lireMeta has no such limit.
    if (kReglagesReserves.contains(cle)) {
        throw std::invalid_argument("réglage réservé au dépôt : " + cle);
    }
    d.stockage().ecrireMeta(cle, a::valeur(args, "valeur"));
    return nullptr;
}

// Built on the first call and kept for the rest of the program; C++ makes that first construction
// thread-safe. The keys are views on string literals, so they stay valid as long. Handlers are
// plain function pointers, so a lambda here cannot capture, and it needs an explicit `-> Json`
// whenever its return expression has another type, such as nullptr.
const std::unordered_map<std::string_view, Gestionnaire>& table() {
    static const std::unordered_map<std::string_view, Gestionnaire> t = {
        {"appareil", [](Depot& d, const Json&) -> Json { return d.appareil(); }},
        {"neuf", [](Depot& d, const Json&) -> Json { return d.neuf(); }},
        {"notes", [](Depot& d, const Json&) { return liste(d.notes()); }},
        {"toutesNotes", [](Depot& d, const Json&) { return liste(d.toutesNotes()); }},
        {"lire", [](Depot& d, const Json& x) { return ouNul(d.lire(a::texte(x, "id"))); }},
        {"dossiers", [](Depot& d, const Json&) { return liste(d.dossiers()); }},
        {"tousDossiers", [](Depot& d, const Json&) { return liste(d.tousDossiers()); }},
        {"plis", [](Depot& d, const Json& x) { return d.plis(a::texte(x, "noteId")); }},
        {"retenirPlis",
         [](Depot& d, const Json& x) -> Json {
             Json ids = Json::array();
             // a::textes checks the items before the list is rebuilt as Json for the repository.
             for (auto& id : a::textes(x, "ids")) ids.push_back(id);
             d.retenirPlis(a::texte(x, "noteId"), ids);
             return nullptr;
         }},
        {"textePhoto",
         [](Depot& d, const Json& x) {
             return ouNul(d.textePhoto(a::texte(x, "noteId"), a::texte(x, "partId")));
         }},
        {"creer",
         [](Depot& d, const Json& x) { return d.creer(ouNul(a::texteOuNul(x, "dossierId"))); }},
        {"statut", statut},
        {"ranger",
         [](Depot& d, const Json& x) -> Json {
             // An absent folder id is passed on as a Json null, as it is for "creer".
             d.ranger(a::texte(x, "noteId"), ouNul(a::texteOuNul(x, "dossierId")));
             return nullptr;
         }},
        {"supprimer",
         [](Depot& d, const Json& x) -> Json {
             d.supprimer(a::texte(x, "id"));
             return nullptr;
         }},
        {"jeterSiVide",
         [](Depot& d, const Json& x) -> Json { return d.jeterSiVide(a::texte(x, "id")); }},
        {"titre",
         [](Depot& d, const Json& x) {
             return ouNul(d.titre(a::texte(x, "noteId"), a::texte(x, "texte")));
         }},
        {"texte",
         [](Depot& d, const Json& x) {
             return ouNul(
                 d.texte(a::texte(x, "noteId"), a::texte(x, "carteId"), a::texte(x, "texte")));
         }},
        {"texteRiche",
         [](Depot& d, const Json& x) {
             return ouNul(d.texteRiche(a::texte(x, "noteId"), a::texte(x, "carteId"),
                                       a::texte(x, "texte"), a::texteOuNul(x, "html")));
         }},
        {"texteEditeur", texteEditeur},
        {"placer",
         [](Depot& d, const Json& x) {
             return ouNul(
                 d.placer(a::texte(x, "noteId"), a::texte(x, "carteId"), a::entier(x, "index")));
         }},
        {"grouper",
         [](Depot& d, const Json& x) -> Json {
             Json options = a::objet(x, "options");
             // These two calls are made only for their checks: `options` is passed on whole, so a
             // `groupe` or `titre` that is not text must be refused here first.
             a::texteOuNul(options, "groupe");
             a::texteOuNul(options, "titre");
             return d.grouper(a::texte(x, "noteId"), a::textes(x, "ids"), options);
         }},
        {"sortirDuGroupe",
         [](Depot& d, const Json& x) {
             return ouNul(d.sortirDuGroupe(a::texte(x, "noteId"), a::textes(x, "ids")));
         }},
        {"fusionner",
         [](Depot& d, const Json& x) {
             return ouNul(d.fusionner(a::texte(x, "noteId"), a::textes(x, "ids")));
         }},
        {"defusionner",
         [](Depot& d, const Json& x) {
             return ouNul(d.defusionner(a::texte(x, "noteId"), a::textes(x, "ids")));
         }},
        {"deplacerPartie",
         [](Depot& d, const Json& x) {
             return ouNul(d.deplacerPartie(a::texte(x, "noteId"), a::texte(x, "carteId"),
                                           a::entier(x, "de"), a::entier(x, "vers")));
         }},
        {"supprimerBloc",
         [](Depot& d, const Json& x) {
             return ouNul(d.supprimerBloc(a::texte(x, "noteId"), a::texte(x, "carteId")));
         }},
        {"ajouterTexte",
         [](Depot& d, const Json& x) -> Json {
             return d.ajouterTexte(a::texte(x, "noteId"), a::texteOuNul(x, "groupe"));
         }},
        {"ajouterTexteApres",
         [](Depot& d, const Json& x) -> Json {
             return d.ajouterTexteApres(a::texte(x, "noteId"), a::texte(x, "id"),
                                        a::texte(x, "texte"));
         }},
        {"ajouterPhoto",
         [](Depot& d, const Json& x) -> Json {
             const std::string noteId = a::texte(x, "noteId");
             auto groupe = a::texteOuNul(x, "groupe");
             // A `jpeg` in binary form has already been through media::prendrePhoto in preparer,
             // so it takes the route for finished pictures. Otherwise the raw bytes go to
             // ajouterPhoto.
             if (auto jpeg = a::binaire(x, "jpeg"))
                 return d.ajouterPhotoPrise(noteId, *jpeg, groupe);
             return d.ajouterPhoto(noteId, a::octets(x), groupe);
         }},
        {"ajouterPdf",
         [](Depot& d, const Json& x) -> Json {
             const std::string noteId = a::texte(x, "noteId");
             const std::string nom = a::texte(x, "nom");
             auto groupe = a::texteOuNul(x, "groupe");
             return d.ajouterPdf(noteId, a::octets(x), nom, groupe);
         }},
        {"ajouterMaquette",
         [](Depot& d, const Json& x) -> Json {
             const std::string noteId = a::texte(x, "noteId");
             const std::string nom = a::texte(x, "nom");
             const std::int64_t taille = a::entier(x, "taille");
             // Zero is accepted; only a negative size is refused, before the model's bytes are
             // read from the arguments.
             if (taille < 0)
                 throw std::invalid_argument("argument « taille » : nombre ≥ 0 attendu");
             auto groupe = a::texteOuNul(x, "groupe");
             return d.ajouterMaquette(noteId, a::octets(x), nom, taille, groupe);
         }},
        {"ajouterVueMaquette",
         [](Depot& d, const Json& x) -> Json {
             const std::string noteId = a::texte(x, "noteId");
             const std::string partId = a::texte(x, "partId");
             const std::string commentaire = a::texteOuNul(x, "commentaire").value_or("");
             // The same choice as for "ajouterPhoto": prepared bytes go to the "Prise" method, raw
             // ones to the other.
             if (auto jpeg = a::binaire(x, "jpeg")) {
                 return d.ajouterVueMaquettePrise(noteId, partId, *jpeg, commentaire);
             }
             return d.ajouterVueMaquette(noteId, partId, a::octets(x), commentaire);
         }},
        {"enregistrerDessin", enregistrerDessin},
        {"creerDossier",
         [](Depot& d, const Json& x) -> Json { return d.creerDossier(a::texte(x, "nom")); }},
        {"renommerDossier",
         [](Depot& d, const Json& x) -> Json {
             d.renommerDossier(a::texte(x, "id"), a::texte(x, "nom"));
             return nullptr;
         }},
        {"supprimerDossier",
         [](Depot& d, const Json& x) -> Json {
             d.supprimerDossier(a::texte(x, "id"));
             return nullptr;
         }},
        {"nomsGroupes", [](Depot& d, const Json&) { return d.nomsGroupes(); }},
        {"retenirNomsGroupes",
         [](Depot& d, const Json& x) -> Json {
             Json noms = a::listeOuNul(x, "liste");
             // A list must hold only texts, which a::textes checks with its result dropped. A null
             // skips the check and reaches the repository as null.
             if (noms.is_array()) a::textes(x, "liste");
             d.retenirNomsGroupes(noms);
             return nullptr;
         }},
        {"reglageNomsGroupes", [](Depot& d, const Json&) { return d.reglageNomsGroupes(); }},
        {"proprietaire", [](Depot& d, const Json&) -> Json { return d.proprietaire(); }},
        {"lireMeta",
         [](Depot& d, const Json& x) {
             // `defaut` is handed to the store along with the key, so the caller chooses the value
             // for a setting that was not found.
             return d.stockage().lireMeta(a::texte(x, "cle"), a::valeur(x, "defaut"));
         }},
        {"ecrireMeta", ecrireMeta},
        {"urlFichier",
         [](Depot& d, const Json& x) {
             return ouNul(d.stockage().urlFichier(a::texte(x, "hash")));
         }},
        {"listerFichiers",
         [](Depot& d, const Json&) { return liste(d.stockage().listerFichiers()); }},
        {"liste", [](Depot& d, const Json& x) { return vueListe(d, x); }},
        {"vueNote",
         [](Depot& d, const Json& x) { return vueNote(d, a::texte(x, "id"), langue(x)); }},
        {"titreAffiche",
         [](Depot& d, const Json& x) {
             return ouNul(titreAfficheNote(d, a::texte(x, "id"), langue(x)));
         }},
    };
    return t;
}

}  // namespace

// Finds the handler and runs it on the calling thread. The name is checked before the arguments,
// so an unknown operation is reported as such whatever came with it. Exceptions from the handler
// pass through unchanged.
Json appeler(Depot& depot, std::string_view operation, const Json& arguments) {
    const auto& t = table();
    auto it = t.find(operation);
    if (it == t.end()) {
        throw std::invalid_argument("opération inconnue : " + std::string(operation));
    }
    if (!arguments.is_null() && !arguments.is_object()) {
        throw std::invalid_argument("arguments de « " + std::string(operation) +
                                    " » : objet attendu");
    }
    // Null becomes an empty object, so handlers always receive an object and an operation without
    // arguments can be called with null.
    return it->second(depot, arguments.is_null() ? Json::object() : arguments);
}

// Does the work that needs no repository: reads or decodes the bytes of an operation and puts them
// back in the arguments as binary. Operations it does not know, and arguments that are not an
// object, come back unchanged; it reports no error for them, since appeler does.
Json preparer(std::string_view operation, Json arguments) {
    const bool photo = operation == "ajouterPhoto" || operation == "ajouterVueMaquette";
    // A drawing counts only when it carries Base64, because its picture is optional. is_object()
    // must stand before texteOuNul, so that the lookup is made only on an object.
    const bool fichier = operation == "ajouterPdf" || operation == "ajouterMaquette" ||
                         (operation == "enregistrerDessin" && arguments.is_object() &&
                          a::texteOuNul(arguments, "base64"));
    if ((!photo && !fichier) || !arguments.is_object()) return arguments;
    // The bytes must be taken before the two erasures below, which remove where they came from.
    std::string octets = a::octets(arguments);
    // With the path and the Base64 gone, the arguments carry the content once, as binary, and no
    // handler decodes it a second time.
    arguments.erase("chemin");
    arguments.erase("base64");
    if (photo) {
        // The key decides the route later: `jpeg` marks a picture already taken in, so
        // "ajouterPhoto" and "ajouterVueMaquette" do not process it again.
        arguments["jpeg"] = a::enBinaire(media::prendrePhoto(octets).jpeg);
    } else {
        // Here the bytes are passed on as they are, under the key where enregistrerDessin looks
        // first.
        arguments["octets"] = a::enBinaire(octets);
    }
    return arguments;
}

// The names come in the hash table's order, which is unspecified, so a caller that needs a stable
// order must sort them. The views point to the table's literals and stay valid.
std::vector<std::string_view> operationsConnues() {
    std::vector<std::string_view> noms;
    for (const auto& [nom, gestionnaire] : table()) noms.push_back(nom);
    return noms;
}

}  // namespace fieldleaf
