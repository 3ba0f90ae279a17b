/*
 * Maps operation names to the code that carries them out on the repository. A call starts as an
 * Appel built from JSON arguments; an optional preparation checks or converts the input and leaves
 * its product in that Appel, the execution works on the repository through the Session, and an
 * optional finish completes the work and gives the final answer. The table also records the lane
 * and the ordering of each operation, for whoever schedules the steps. appeler ignores both and
 * runs the steps one after the other on the calling thread. The steps of one call must share the
 * same Appel, as it carries what the preparation made.
 */
#include "core/pont/operations.hpp"

#include <array>
#include <set>
#include <stdexcept>
#include <string>

#include "core/base/erreur.hpp"
#include "core/base/fichiers.hpp"
#include "core/markup/balisage.hpp"
#include "core/media/photo.hpp"
#include "core/model/cartes.hpp"
#include "core/model/fils.hpp"
#include "core/model/genres_fichiers.hpp"
#include "core/model/parties.hpp"
#include "core/pont/accords_chemins.hpp"
#include "core/pont/arguments.hpp"
#include "core/pont/operations_echange.hpp"
#include "core/pont/operations_export.hpp"
#include "core/pont/operations_maquette.hpp"
#include "core/pont/operations_versions.hpp"
#include "core/repository/depot.hpp"
#include "core/repository/vue_corbeille.hpp"
#include "core/repository/vue_liste.hpp"
#include "core/repository/vue_note.hpp"
#include "core/sync/code_synchro.hpp"
#include "core/tutorial/tutoriel.hpp"

namespace fieldleaf {
namespace {

namespace a = arguments;

// Worker lane ------------------------------------------------------------------

// Any readable picture, taken in as a bounded JPEG: the costly part of a photo.
void preparerPhoto(Appel& c) {
    // The hash is taken from the converted JPEG, not from the bytes received, so it identifies the
    // content that gets stored.
    c.contenu = hacher(media::prendrePhoto(a::octets(c.arguments)).jpeg);
}

// A compressed model, stored as it is.
void preparerFichier(Appel& c) {
    c.contenu = hacher(a::octets(c.arguments));
}

// A PDF, stored as it is. The page refuses bigger ones with their size before
// calling; this bound holds when the file grew in between.
void preparerPdf(Appel& c) {
    c.contenu = hacher(a::octets(c.arguments, kTaillePdfMax));
}

// The drawn picture, when there is one, as the page's canvas gave it.
void preparerDessin(Appel& c) {
    // Without base64, contenu stays empty and that is valid here: enregistrerDessin hands the
    // optional on as it is, where the photo, PDF and model operations go through contenu() and
    // fail.
    if (auto base64 = a::texteOuNul(c.arguments, "base64"))
        c.contenu = hacher(depuisBase64Page(*base64));
}

// What the preparation made; an execution without it is a caller's mistake.
const ContenuHache& contenu(const Appel& c) {
    // Checked before the dereference, since reading an empty optional is undefined behaviour. The
    // reference returned points into the Appel and lives no longer than it.
    if (!c.contenu) throw Erreur(std::string(codes::kArgument), "contenu non préparé");
    return *c.contenu;
}

// Engine lane --------------------------------------------------------------------

template <class T>
Json ouNul(const std::optional<T>& valeur) {
    // Gives the page null for "nothing", whatever the type: an empty optional becomes null, while
    // an optional holding an empty string stays an empty string.
    return valeur ? Json(*valeur) : Json(nullptr);
}

// Takes the records by value so that each can be moved into the array instead of copied. The array
// is created explicitly because a default Json is null: no record must answer [], which the page
// can iterate over.
Json liste(std::vector<Json> records) {
    Json resultat = Json::array();
    for (auto& r : records) resultat.push_back(std::move(r));
    return resultat;
}

// Language of the texts an operation produces, French when the call names none. The value is
// passed on without checking it against a list of languages.
std::string langue(const Json& args) {
    return a::texteOuNul(args, "langue").value_or("fr");
}

// Settings that only the repository writes: the device id and clock, the owner
// and the stamped group names. Written from outside they would desynchronise
// its state or escape stamping.
// The pairing code too: a page that could write it would let in any phone.
const std::set<std::string, std::less<>> kReglagesReserves = {
    "appareil", "horloge", "proprietaire", "nomsGroupes", "nomsGroupes_hlc", "code_synchro"};

// Sets a note's status. The value is compared with the two accepted words before the repository is
// called, so a refused word changes nothing.
Json statut(Session& s, Appel& c) {
    const Json& args = c.arguments;
    std::string valeur = a::texte(args, "valeur");
    if (valeur != "a_traiter" && valeur != "traite")
        a::refuser("valeur", "\"a_traiter\" ou \"traite\"");
    // The id is read only now, so a call with both a bad status and a bad id is told about the
    // status first.
    s.depot.statut(a::texte(args, "id"), valeur);
    return nullptr;
}

// Stores what the editor holds and answers the card as it is after the save. The markup is parsed
// once into plain text and html, which are stored together; the page gets both back from the note
// the repository returns, not from its own input, so it can show what was really kept.
Json texteEditeur(Session& s, Appel& c) {
    const Json& args = c.arguments;
    const std::string carteId = a::texte(args, "carteId");
    auto lecture = balisage::lireEditeur(a::texte(args, "balisage"));
    auto note = s.depot.texteRiche(a::texte(args, "noteId"), carteId, lecture.texte, lecture.html);
    // trouverCarte gives a pointer into the note, so the note must outlive every use of carte. No
    // note, or a note without that card, answers null.
    const Json* carte = note ? trouverCarte(*note, carteId) : nullptr;
    if (!carte) return nullptr;
    // The html key is always present in the answer: a card without the field gives an explicit
    // null, so the page needs no second test for a missing key.
    const Json* html = champ(*carte, "html");
    return Json{{"texte", texteDe(*carte, "texte")}, {"html", html ? *html : Json(nullptr)}};
}

// Saves a drawing's strokes along with its picture, if one was prepared. Null strokes are accepted
// and become an empty list; a value that is neither null nor a list, such as a string or an
// object, is refused before the repository is called.
Json enregistrerDessin(Session& s, Appel& c) {
    const Json& args = c.arguments;
    Json traits = a::valeur(args, "traits");
    if (!traits.is_array() && !traits.is_null()) a::refuser("traits", "liste");
    // c.contenu is passed as an optional on purpose: a drawing without a picture is a valid call,
    // and contenu() would throw for it.
    return ouNul(s.depot.enregistrerDessinHache(a::texte(args, "noteId"), a::texte(args, "partId"),
                                                c.contenu,
                                                traits.is_null() ? Json::array() : traits));
}

// The page's wire list, brought into the stored shape before it is compared,
// so a malformed entry can neither be stored nor make every save look new.
Json enregistrerFils(Session& s, Appel& c) {
    const Json& args = c.arguments;
    Json fils = a::valeur(args, "fils");
    if (!fils.is_array()) a::refuser("fils", "liste");
    // Must come after the list check and before the change below, which compares and stores this
    // shape.
    fils = normaliserFils(fils);
    const std::string partId = a::texte(args, "partId");
    // The page's summary of this list: the summary card, once the user asked
    // for one, is rewritten with the wires it sums up.
    const std::optional<std::string> recap = a::texteOuNul(args, "recap");
    // Starts false and is set inside the callback, so the answer is false when the callback does
    // not run.
    bool change = false;
    // The callback edits the note in place and tells the repository through its result whether
    // anything changed. Wires and summary are changed in one call to modifier, so they belong to
    // one and the same edit of the note.
    s.depot.modifier(a::texte(args, "noteId"), [&](Json& note) {
        change = cartes::definirFils(note, partId, fils);
        // Runs after definirFils has assigned change and can only raise it to true. With the wires
        // unchanged but the summary rewritten, the result is still true; in the opposite order,
        // the assignment would erase it.
        if (recap && cartes::majRecap(note, partId, *recap)) change = true;
        return change;
    });
    // Tells the page whether the save altered the note: sending the same wires and the same
    // summary twice should answer true at most for the first.
    return change;
}

// Writes the summary text of a part's wires into the note and answers what definirRecap gave, or
// null when it gave nothing. Unlike enregistrerFils, which only updates a summary through
// majRecap, this is the call that asks for one.
Json recapFils(Session& s, Appel& c) {
    const Json& args = c.arguments;
    const std::string partId = a::texte(args, "partId");
    const std::string texte = a::texte(args, "texte");
    std::optional<std::string> carte;
    s.depot.modifier(a::texte(args, "noteId"), [&](Json& note) {
        // The result is kept outside the callback because modifier's own result is not used; an
        // empty one also tells the repository that the note did not change.
        carte = cartes::definirRecap(note, partId, texte);
        return carte.has_value();
    });
    return ouNul(carte);
}

// The automatic backups write into their folder and prune it: from the page,
// only a folder the user chose in the folder dialog.
void exigerDossierAuto(const Appel& c, const Json& valeur) {
    // The check applies only to calls that carry path grants. A value that is not an object, such
    // as null, names no folder and passes.
    if (!c.accords || !valeur.is_object()) return;
    const std::string id = texteDe(valeur, "id");
    // The id is the folder's path in UTF-8, converted to a filesystem path before it is looked up
    // among the grants.
    if (!c.accords->dossierAccorde(cheminUtf8(id)))
        throw Erreur(std::string(codes::kRefuse), "chemin non autorisé : " + id);
}

// Writes one setting. All the refusals come before the write, so a refused call leaves the old
// value in place.
Json ecrireMeta(Session& s, Appel& c) {
    const Json& args = c.arguments;
    std::string cle = a::texte(args, "cle");
    // Compares the key exactly as given; a new setting that only the repository may write has to
    // be added to kReglagesReserves to be refused here.
    if (kReglagesReserves.contains(cle))
        throw Erreur("reserve", "réglage réservé au dépôt : " + cle);
    Json valeur = a::valeur(args, "valeur");
    if (cle == "sauvegarde_auto") exigerDossierAuto(c, valeur);
    // The value is moved away, so this must stay after exigerDossierAuto, which still reads it.
    s.depot.ecrireReglage(cle, std::move(valeur));
    return nullptr;
}

using Executer = Json (*)(Session&, Appel&);

// Entries by lane: engine only; engine, keeping its place among the note's
// calls; prepared on the worker lane, then stored on the engine in order.
constexpr Operation moteur(std::string_view nom, Executer executer) {
    // No preparation and no finish: the execution's result is the answer. Ordre::libre means the
    // call need not wait its turn among the note's other calls.
    return {nom, Voie::moteur, Ordre::libre, nullptr, executer};
}
// For edits whose result depends on what came before. Moving a card to index 2 and then grouping
// it gives another note if the two calls change places.
constexpr Operation moteurOrdonne(std::string_view nom, Executer executer) {
    return {nom, Voie::moteur, Ordre::note, nullptr, executer};
}
// The preparation gets only the Appel, not the Session, so it cannot touch the repository; what
// the execution needs from it must be left in the Appel. The place among the note's calls is kept,
// so a slow photo does not end up behind a quicker edit made after it.
constexpr Operation travail(std::string_view nom, void (*preparer)(Appel&), Executer executer) {
    return {nom, Voie::travail, Ordre::note, preparer, executer};
}
using Finir = Json (*)(Appel&, Json, const SurMoteur&);
// Records read or planned on the engine, then an archive streamed on the
// worker lane, which comes back to the engine only to store.
constexpr Operation archive(std::string_view nom, void (*preparer)(Appel&), Executer executer,
                            Finir finir, Ordre ordre = Ordre::libre) {
    // The only kind of entry with a finish. The execution's result is then no longer the answer
    // but the input of finir, which reaches the repository only through the SurMoteur function it
    // is given. The order is free by default; an export that must include the note's earlier edits
    // asks for Ordre::note.
    return {nom, Voie::travail, ordre, preparer, executer, finir};
}

// Lookup takes the first entry with a matching name, so names must be unique: a second entry with
// the same name would never be reached. The lambdas capture nothing, which lets them convert to
// the plain function pointer Executer; that conversion needs an exact return type, hence the
// explicit "-> Json" where the body returns null, a bool or another type. State therefore has to
// travel through the Session or the Appel.
constexpr Operation kOperations[] = {
    moteur("appareil", [](Session& s, Appel&) -> Json { return s.depot.appareil(); }),
    // The settings' button: the tutorial in the page's language, made again
    // when it was deleted; the page opens the id it answers.
    moteur("ajouterExemple",
           [](Session& s, Appel& c) -> Json {
               return tutoriel::afficherExemple(s.depot, false, langue(c.arguments));
           }),
    moteur("notes", [](Session& s, Appel&) { return liste(s.depot.notes()); }),
    moteur("lire",
           [](Session& s, Appel& c) { return ouNul(s.depot.lire(a::texte(c.arguments, "id"))); }),
    moteur("dossiers", [](Session& s, Appel&) { return liste(s.depot.dossiers()); }),
    moteur("plis",
           [](Session& s, Appel& c) { return s.depot.plis(a::texte(c.arguments, "noteId")); }),
    moteur("retenirPlis",
           [](Session& s, Appel& c) -> Json {
               // Rebuilt from the strings a::textes has read, so the repository receives a list of
               // texts and not the raw argument.
               Json ids = Json::array();
               for (auto& id : a::textes(c.arguments, "ids")) ids.push_back(id);
               s.depot.retenirPlis(a::texte(c.arguments, "noteId"), ids);
               return nullptr;
           }),
    moteur("textePhoto",
           [](Session& s, Appel& c) {
               return ouNul(s.depot.textePhoto(a::texte(c.arguments, "noteId"),
                                               a::texte(c.arguments, "partId")));
           }),
    moteur("creer",
           [](Session& s, Appel& c) {
               // A missing dossierId becomes null, so the repository is always given a value to
               // read.
               return s.depot.creer(ouNul(a::texteOuNul(c.arguments, "dossierId")));
           }),
    moteur("statut", statut),
    moteur("ranger",
           [](Session& s, Appel& c) -> Json {
               // As in creer, a missing dossierId reaches the repository as null and not as an
               // empty string.
               s.depot.ranger(a::texte(c.arguments, "noteId"),
                              ouNul(a::texteOuNul(c.arguments, "dossierId")));
               return nullptr;
           }),
    moteur("supprimer",
           [](Session& s, Appel& c) -> Json {
               s.depot.supprimer(a::texte(c.arguments, "id"));
               return nullptr;
           }),
    // The trash: its view, and the way back or out of it.
    moteur("corbeille", [](Session& s, Appel& c) { return vueCorbeille(s.depot, c.arguments); }),
    moteur("restaurerNote",
           [](Session& s, Appel& c) -> Json {
               return s.depot.restaurerNote(a::texte(c.arguments, "id"));
           }),
    moteur("supprimerDefinitivement",
           [](Session& s, Appel& c) -> Json {
               return s.depot.supprimerDefinitivement(a::texte(c.arguments, "id"));
           }),
    moteur("viderCorbeille", [](Session& s, Appel&) -> Json { return s.depot.viderCorbeille(); }),
    moteur("jeterSiVide",
           [](Session& s, Appel& c) -> Json {
               return s.depot.jeterSiVide(a::texte(c.arguments, "id"));
           }),
    moteur("titre",
           [](Session& s, Appel& c) {
               return ouNul(
                   s.depot.titre(a::texte(c.arguments, "noteId"), a::texte(c.arguments, "texte")));
           }),
    moteur("texte",
           [](Session& s, Appel& c) {
               return ouNul(s.depot.texte(a::texte(c.arguments, "noteId"),
                                          a::texte(c.arguments, "carteId"),
                                          a::texte(c.arguments, "texte")));
           }),
    moteur("texteEditeur", texteEditeur),
    moteurOrdonne("placer",
                  [](Session& s, Appel& c) {
                      // The index goes to the repository as given; this entry checks only that it
                      // is an integer.
                      return ouNul(s.depot.placer(a::texte(c.arguments, "noteId"),
                                                  a::texte(c.arguments, "carteId"),
                                                  a::entier(c.arguments, "index")));
                  }),
    moteurOrdonne("grouper",
                  [](Session& s, Appel& c) -> Json {
                      // The options are passed on whole, as one object, so their fields need
                      // checking here. The two calls that follow are made for their type check
                      // alone and their results are dropped: groupe and titre may be absent or
                      // null, but not a number, for instance.
                      Json options = a::objet(c.arguments, "options");
                      a::texteOuNul(options, "groupe");
                      a::texteOuNul(options, "titre");
                      return s.depot.grouper(a::texte(c.arguments, "noteId"),
                                             a::textes(c.arguments, "ids"), options);
                  }),
    moteurOrdonne("sortirDuGroupe",
                  [](Session& s, Appel& c) {
                      return ouNul(s.depot.sortirDuGroupe(a::texte(c.arguments, "noteId"),
                                                          a::textes(c.arguments, "ids")));
                  }),
    moteurOrdonne("fusionner",
                  [](Session& s, Appel& c) {
                      return ouNul(s.depot.fusionner(a::texte(c.arguments, "noteId"),
                                                     a::textes(c.arguments, "ids")));
                  }),
    moteurOrdonne("defusionner",
                  [](Session& s, Appel& c) {
                      return ouNul(s.depot.defusionner(a::texte(c.arguments, "noteId"),
                                                       a::textes(c.arguments, "ids")));
                  }),
    moteurOrdonne("deplacerPartie",
                  [](Session& s, Appel& c) {
                      // de and vers are positions of parts within the one card named by carteId.
                      // C++ does not fix the order in which these arguments are read, so with
                      // several bad ones the error may name any of them.
                      return ouNul(s.depot.deplacerPartie(
                          a::texte(c.arguments, "noteId"), a::texte(c.arguments, "carteId"),
                          a::entier(c.arguments, "de"), a::entier(c.arguments, "vers")));
                  }),
    moteurOrdonne("supprimerBloc",
                  [](Session& s, Appel& c) {
                      return ouNul(s.depot.supprimerBloc(a::texte(c.arguments, "noteId"),
                                                         a::texte(c.arguments, "carteId")));
                  }),
    moteurOrdonne("ajouterTexte",
                  [](Session& s, Appel& c) -> Json {
                      return s.depot.ajouterTexte(a::texte(c.arguments, "noteId"),
                                                  a::texteOuNul(c.arguments, "groupe"));
                  }),
    moteurOrdonne("ajouterTexteApres",
                  [](Session& s, Appel& c) -> Json {
                      return s.depot.ajouterTexteApres(a::texte(c.arguments, "noteId"),
                                                       a::texte(c.arguments, "id"),
                                                       a::texte(c.arguments, "texte"));
                  }),
    travail("ajouterPhoto", preparerPhoto,
            [](Session& s, Appel& c) -> Json {
                // contenu(c) is the JPEG left by preparerPhoto, so the engine only stores it and
                // does no picture work.
                return s.depot.ajouterPhotoPrise(a::texte(c.arguments, "noteId"), contenu(c),
                                                 a::texteOuNul(c.arguments, "groupe"));
            }),
    travail("ajouterPdf", preparerPdf,
            [](Session& s, Appel& c) -> Json {
                return s.depot.ajouterPdf(a::texte(c.arguments, "noteId"), contenu(c),
                                          a::texte(c.arguments, "nom"),
                                          a::texteOuNul(c.arguments, "groupe"));
            }),
    travail("ajouterMaquette", preparerFichier,
            [](Session& s, Appel& c) -> Json {
                // The size comes from the caller because it cannot be read off the prepared
                // content, which is the compressed model. It is checked before anything is stored:
                // 0 passes, -1 is refused.
                const std::int64_t taille = a::entier(c.arguments, "taille");
                if (taille < 0) a::refuser("taille", "nombre ≥ 0");
                return s.depot.ajouterMaquette(a::texte(c.arguments, "noteId"), contenu(c),
                                               a::texte(c.arguments, "nom"), taille,
                                               a::texteOuNul(c.arguments, "groupe"));
            }),
    travail("ajouterVueMaquette", preparerPhoto,
            [](Session& s, Appel& c) -> Json {
                // A view without a comment is stored with an empty one. The picture goes through
                // the same preparation as a photo, so it too is a bounded JPEG.
                return s.depot.ajouterVueMaquettePrise(
                    a::texte(c.arguments, "noteId"), a::texte(c.arguments, "partId"), contenu(c),
                    a::texteOuNul(c.arguments, "commentaire").value_or(""));
            }),
    travail("enTeteMaquette", pont_maquette::enTeteMaquettePreparer,
            pont_maquette::resultatPrepare),
    // A picked IFC file: checked and compressed from its path on the worker lane.
    travail("ajouterMaquetteFichier", pont_maquette::ajouterMaquetteFichierPreparer,
            pont_maquette::ajouterMaquetteFichier),
    travail("enregistrerDessin", preparerDessin, enregistrerDessin),
    moteurOrdonne("enregistrerFils", enregistrerFils),
    moteurOrdonne("recapFils", recapFils),
    moteur("creerDossier",
           [](Session& s, Appel& c) -> Json {
               return s.depot.creerDossier(a::texte(c.arguments, "nom"));
           }),
    moteur("renommerDossier",
           [](Session& s, Appel& c) -> Json {
               s.depot.renommerDossier(a::texte(c.arguments, "id"), a::texte(c.arguments, "nom"));
               return nullptr;
           }),
    moteur("supprimerDossier",
           [](Session& s, Appel& c) -> Json {
               s.depot.supprimerDossier(a::texte(c.arguments, "id"));
               return nullptr;
           }),
    moteur("nomsGroupes", [](Session& s, Appel&) { return s.depot.nomsGroupes(); }),
    moteur("retenirNomsGroupes",
           [](Session& s, Appel& c) -> Json {
               // Null is a valid value here and goes to the repository as it is.
               Json noms = a::listeOuNul(c.arguments, "liste");
               // Called only to refuse a list with an entry that is not text; the list sent on is
               // noms, read above. The test skips null, which a::textes is not asked to handle.
               if (noms.is_array()) a::textes(c.arguments, "liste");
               s.depot.retenirNomsGroupes(noms);
               return nullptr;
           }),
    moteur("lireMeta",
           [](Session& s, Appel& c) {
               // The caller's defaut goes along with the key, so the page decides what a setting
               // that was never written reads as.
               return s.depot.lireReglage(a::texte(c.arguments, "cle"),
                                          a::valeur(c.arguments, "defaut"));
           }),
    moteur("ecrireMeta", ecrireMeta),
    moteur("urlFichier",
           [](Session& s, Appel& c) {
               return ouNul(s.depot.urlFichier(a::texte(c.arguments, "hash")));
           }),
    moteur("listerFichiers", [](Session& s, Appel&) { return liste(s.depot.listerFichiers()); }),
    // What one note shows, without reading the whole store's list.
    moteur("descripteursFichiers",
           [](Session& s, Appel& c) {
               // Hashes without a descriptor are left out, with no null in their place: three
               // hashes of which one is unknown give two entries. The caller must match entries by
               // their content, not by position.
               Json trouves = Json::array();
               for (const std::string& hash : a::textes(c.arguments, "hashes"))
                   if (auto d = s.depot.lireDescripteur(hash)) trouves.push_back(*d);
               return trouves;
           }),
    moteur("liste", [](Session& s, Appel& c) { return s.vueListe(c.arguments); }),
    moteur("vueNote",
           [](Session& s, Appel& c) {
               return vueNote(s.depot, a::texte(c.arguments, "id"), langue(c.arguments));
           }),
    // A note's versions: what merges, restores and later edits replaced.
    moteur("versions", pont_versions::versions),
    moteur("lireVersion", pont_versions::lireVersion),
    moteurOrdonne("restaurerVersion", pont_versions::restaurerVersion),
    moteur("avisVersions", pont_versions::avisVersions),
    moteur("codeSynchro", [](Session& s, Appel&) -> Json { return codeSynchro(s.depot); }),
    moteur("nomFichierNote", pont_echange::nomFichierNote),
    // A note exported after a card was added holds that card.
    archive("exporterNote", pont_echange::verifierChemin, pont_echange::exporterNote,
            pont_echange::exporterNoteFinir, Ordre::note),
    travail("examinerFichier", pont_echange::examinerFichierPreparer,
            pont_echange::resultatPrepare),
    travail("importerFichierNote", pont_echange::importerFichierNotePreparer,
            pont_echange::importerFichierNote),
    moteur("nomSauvegarde", pont_echange::nomSauvegarde),
    archive("sauvegarder", pont_echange::verifierChemin, pont_echange::sauvegarder,
            pont_echange::sauvegarderFinir),
    travail("lireSauvegarde", pont_echange::lireSauvegardePreparer, pont_echange::resultatPrepare),
    archive("restaurerSauvegarde", pont_echange::restaurerPreparer, pont_echange::restaurer,
            pont_echange::restaurerFinir),
    archive("tenterSauvegardeAuto", pont_echange::verifierEssai, pont_echange::tenterSauvegardeAuto,
            pont_echange::tenterSauvegardeAutoFinir),
    moteur("rappelSauvegarde", pont_echange::rappelSauvegarde),
    // A model shared as the user gave it: read on the engine, decompressed
    // into the chosen path on the worker lane.
    archive("ecrireMaquette", pont_maquette::ecrireMaquetteVerifier, pont_maquette::ecrireMaquette,
            pont_maquette::ecrireMaquetteFinir),
    moteur("nomFichierWord", pont_export::nomFichierWord),
    // A document made after a card was added holds that card.
    archive("exporterWord", pont_export::exporterWordVerifier, pont_export::exporterWord,
            pont_export::exporterWordFinir, Ordre::note),
    moteur("miseEnPageImpression", pont_export::miseEnPageImpression),
};

}  // namespace

// The span points at the constant table, which lives as long as the program, so it can be kept. A
// scheduler reads the lane, the order and the steps of each operation from it.
std::span<const Operation> operationsCore() {
    return kOperations;
}

// Scans the table from the start and compares names exactly, case included. The pointer returned
// stays valid for the whole run; an unknown name gives nullptr, which the caller must test.
const Operation* trouverOperation(std::string_view nom) {
    for (const Operation& o : kOperations)
        if (o.nom == nom) return &o;
    return nullptr;
}

// Builds the call that the steps then share. Null arguments count as an empty object, so
// operations that need none can be called without any; a list, a text or a number is refused with
// the operation's name in the message. The Appel starts with no prepared content and no path
// grants, which the caller adds afterwards.
Appel nouvelAppel(std::string_view operation, Json arguments) {
    if (arguments.is_null()) arguments = Json::object();
    if (!arguments.is_object())
        throw Erreur(std::string(codes::kArgument),
                     "arguments de « " + std::string(operation) + " » : objet attendu");
    return Appel{std::move(arguments), std::nullopt, {}, nullptr};
}

// Runs a whole operation on the calling thread and returns its answer; an exception from any step
// goes straight to the caller and the later steps do not run. For ajouterPhoto this means
// preparerPhoto, then the storing lambda, whose result is the answer, since that entry has no
// finish. The session must be free for use on this thread.
Json appeler(Session& session, std::string_view operation, Json arguments,
             std::shared_ptr<const AccordsChemins> accords) {
    const Operation* o = trouverOperation(operation);
    // Tested before the Appel is built, so an unknown name is reported even when the arguments are
    // wrong too.
    if (!o)
        throw Erreur(std::string(codes::kOperation),
                     "opération inconnue : " + std::string(operation));
    Appel appel = nouvelAppel(operation, std::move(arguments));
    // Set before the preparation, which receives the call and can already need the grants to check
    // a path.
    appel.accords = std::move(accords);
    // Entries made by moteur and moteurOrdonne have a null preparation, so the pointer is tested
    // before the call.
    if (o->preparer) o->preparer(appel);
    Json resultat = o->executer(session, appel);
    if (!o->finir) return resultat;
    // Already on the engine's thread here, so the function runs at once instead of being queued.
    // It holds the session by reference and must not be kept beyond this call.
    SurMoteur surMoteur = [&session](const std::function<void(Depot&)>& f) { f(session.depot); };
    return o->finir(appel, std::move(resultat), surMoteur);
}

// For callers that have a repository but no session. The list view is built for this one call and
// dropped with it, so nothing it holds carries over to the next; a caller that asks for the list
// repeatedly does better to keep a Session and use the other overload.
Json appeler(Depot& depot, std::string_view operation, Json arguments,
             std::shared_ptr<const AccordsChemins> accords) {
    VueListe vue(depot);
    Session session{depot, vue};
    return appeler(session, operation, std::move(arguments), std::move(accords));
}

}  // namespace fieldleaf
