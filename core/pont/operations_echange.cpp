/*
 * Moves single notes and whole backups between the repository and files, cutting each longer call
 * into steps that run on different lanes. A checking or preparing step reads arguments and
 * archives, an engine step takes what it needs from the Depot, and a Finir step does the slow file
 * work. The steps share only the Appel: its `etat` carries a shared_ptr to one value, and the next
 * step must ask for exactly the type the previous one stored. A Finir step has no Depot of its
 * own; it reads stored contents through ContenusStockes and reaches the engine through `moteur`.
 */
#include "core/pont/operations_echange.hpp"

#include <chrono>
#include <memory>

#include "core/base/fichiers.hpp"
#include "core/exchange/codes.hpp"
#include "core/exchange/ecriture_atomique.hpp"
#include "core/exchange/fichier_note.hpp"
#include "core/exchange/import_note.hpp"
#include "core/exchange/sauvegarde.hpp"
#include "core/exchange/sauvegarde_auto.hpp"
#include "core/model/instants.hpp"
#include "core/pont/accords_chemins.hpp"
#include "core/pont/arguments.hpp"
#include "core/repository/depot.hpp"
#include "core/repository/vue_note.hpp"
#include "core/store/contenus_stockes.hpp"

namespace fieldleaf::pont_echange {

namespace a = arguments;
namespace fs = std::filesystem;
using namespace echange;

namespace {

// `maintenant` when given (tests pin time), else the repository's clock on
// the engine or the system's on the worker lane.
std::int64_t maintenant(const Json& args, std::int64_t defaut) {
    // A text that is given but unreadable is refused instead of falling back to `defaut`. That is
    // why the checking steps call this with 0 and drop the result.
    auto texte = a::texteOuNul(args, "maintenant");
    if (!texte) return defaut;
    auto ms = lireInstant(*texte);
    if (!ms) a::refuser("maintenant", "instant ISO-8601 UTC");
    return *ms;
}

std::int64_t horlogeSysteme() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

fs::path chemin(const Json& args) {
    std::string texte = a::texte(args, "chemin");
    if (texte.empty()) a::refuser("chemin", "chemin de fichier");
    return cheminUtf8(texte);
}

// The any_cast matches the exact stored type, so a step must store a shared_ptr<T>, not a T. An
// empty `etat`, another type and a null pointer all end in the same error. The reference points
// into what c.etat owns and dies when `etat` is replaced.
template <class T>
T& etat(Appel& c) {
    auto* p = std::any_cast<std::shared_ptr<T>>(&c.etat);
    if (!p || !*p) throw Erreur(std::string(codes::kArgument), "appel non préparé");
    return **p;
}

// Taken on the engine so that the worker lane can build the file without the Depot.
struct Export {
    Json note;
    fs::path base;
    std::int64_t maintenantMs;
};

// The instant travels with the plan: the archive and the stored date of the last backup then
// agree.
struct Ecriture {
    PlanSauvegarde plan;
    std::int64_t maintenantMs;
};

struct Essai {
    EssaiAuto essai;
    std::int64_t maintenantMs;
};

}  // namespace

// Both calls are made for what they throw: a path without a grant or a bad instant ends the call
// before the engine step.
void verifierChemin(Appel& c) {
    exigerEcriture(c.accords.get(), chemin(c.arguments));
    maintenant(c.arguments, 0);
}

void verifierEssai(Appel& c) {
    const Json* force = champ(c.arguments, "force");
    // Absent and null both pass here and count as false in tenterSauvegardeAuto.
    if (force && !force->is_boolean() && !force->is_null()) a::refuser("force", "booléen");
    maintenant(c.arguments, 0);
}

void restaurerPreparer(Appel& c) {
    c.etat = std::make_shared<SauvegardeLue>(lireSauvegarde(chemin(c.arguments)));
}

Json nomFichierNote(Session&, Appel& c) {
    // value_or replaces only an absent or null argument: an empty `repli` is passed on as it is.
    const std::string titre = a::texteOuNul(c.arguments, "titre").value_or("");
    const std::string repli = a::texteOuNul(c.arguments, "repli").value_or("note");
    return Json{{"nom", echange::nomFichierNote(titre, repli)}};
}

Json nomSauvegarde(Session& s, Appel& c) {
    return Json{{"nom", echange::nomSauvegarde(maintenant(c.arguments, s.depot.maintenantMs()))}};
}

Json rappelSauvegarde(Session& s, Appel& c) {
    return echange::rappelSauvegarde(s.depot, maintenant(c.arguments, s.depot.maintenantMs()));
}

// Note file -----------------------------------------------------------------------

Json exporterNote(Session& s, Appel& c) {
    // The path is not used yet; a bad one is refused before the note is read.
    chemin(c.arguments);
    const std::string id = a::texte(c.arguments, "noteId");
    auto note = s.depot.lire(id);
    // A record marked as deleted can still be read, so it is answered like one that does not
    // exist.
    if (!note || boolDe(*note, "supprime"))
        throw Erreur(std::string(codes::kIntrouvable), "note introuvable : " + id);
    c.etat = std::make_shared<Export>(Export{std::move(*note), s.depot.fichierBase(),
                                             maintenant(c.arguments, s.depot.maintenantMs())});
    return Json::object();
}

Json exporterNoteFinir(Appel& c, Json resultat, const SurMoteur&) {
    Export& e = etat<Export>(c);
    ContenusStockes contenus(e.base);
    EcritureAtomique ecriture(chemin(c.arguments));
    // The document is built at the partial path; a throw here leaves the function before
    // valider().
    fabriquerFichierNote(e.note, contenus, ecriture.partiel(), "", e.maintenantMs);
    ecriture.valider();
    return resultat;
}

void examinerFichierPreparer(Appel& c) {
    const fs::path p = chemin(c.arguments);
    Json r;
    // Both kinds answer with the same keys; a backup has no single title, hence the empty one.
    if (estSauvegarde(p))
        r = Json{{"genre", "sauvegarde"}, {"titre", ""}};
    else
        r = Json{{"genre", "note"}, {"titre", titreFichierNote(p)}};
    c.etat = std::make_shared<Json>(std::move(r));
}

void lireSauvegardePreparer(Appel& c) {
    // Only the date and the two counts outlive this step; the opened archive is released at its
    // end.
    SauvegardeLue lue = lireSauvegarde(chemin(c.arguments));
    c.etat = std::make_shared<Json>(Json{
        {"cree_le", lue.creeLe}, {"notes", lue.notesVivantes()}, {"dossiers", lue.nombreDossiers}});
}

// Serves whichever preparation left a Json in `etat`; the engine step adds nothing to it.
Json resultatPrepare(Session&, Appel& c) {
    return etat<Json>(c);
}

void importerFichierNotePreparer(Appel& c) {
    const fs::path p = chemin(c.arguments);
    // Tested before the note reader is given the file, so a backup gets its own error.
    if (estSauvegarde(p)) echouer(kSauvegarde, "une sauvegarde se restaure depuis les réglages");
    // Stamp and dates are set on the engine, from the repository's clock.
    c.etat = std::make_shared<NoteLue>(lireFichierNote(p, "", "", horlogeSysteme()));
}

Json importerFichierNote(Session& s, Appel& c) {
    // The note is moved out of `etat`, so this step can run once per Appel.
    Json note = importerNote(s.depot, std::move(etat<NoteLue>(c)));
    const std::string id = texteDe(note, "id");
    const std::string langue = a::texteOuNul(c.arguments, "langue").value_or("fr");
    // The title is asked of the repository after the import, by the new id, and is empty when
    // there is none.
    return Json{{"id", id}, {"titre", titreAfficheNote(s.depot, id, langue).value_or("")}};
}

// Backup ----------------------------------------------------------------------------

Json sauvegarder(Session& s, Appel& c) {
    chemin(c.arguments);
    const std::int64_t ms = maintenant(c.arguments, s.depot.maintenantMs());
    // One reading of the clock serves both the plan and the later steps.
    c.etat = std::make_shared<Ecriture>(Ecriture{planifierSauvegarde(s.depot, ms), ms});
    return nullptr;
}

Json sauvegarderFinir(Appel& c, Json, const SurMoteur& moteur) {
    Ecriture& e = etat<Ecriture>(c);
    {
        // The inner block releases the stored contents before the engine is asked to write the
        // setting.
        ContenusStockes contenus(e.plan.base);
        ecrireSauvegarde(e.plan, contenus, chemin(c.arguments), e.maintenantMs);
    }
    const std::string derniere = instantIso(e.maintenantMs);
    // Reached only once the archive is written: a failure above leaves the former date in place.
    // Capturing by reference holds because `moteur` waits for the function to end.
    moteur([&](Depot& d) { d.ecrireReglage("sauvegarde_derniere", derniere); });
    return Json{{"notes", e.plan.notes},
                {"dossiers", e.plan.dossiers},
                {"fichiers", e.plan.hashes.size()},
                {"derniere", derniere}};
}

Json restaurer(Session&, Appel& c) {
    chemin(c.arguments);
    return nullptr;
}

// The archive was read by restaurerPreparer; records and files are stored through `moteur`, since
// this step runs off the engine.
Json restaurerFinir(Appel& c, Json, const SurMoteur& moteur) {
    return Json{{"nombre", restaurerSauvegarde(etat<SauvegardeLue>(c), moteur)}};
}

Json tenterSauvegardeAuto(Session& s, Appel& c) {
    const Json* force = champ(c.arguments, "force");
    const std::int64_t ms = maintenant(c.arguments, s.depot.maintenantMs());
    // Only a JSON true forces the attempt; the type is tested before get<bool>() because null is
    // allowed.
    c.etat = std::make_shared<Essai>(
        Essai{preparerEssai(s.depot, force && force->is_boolean() && force->get<bool>(), ms), ms});
    return nullptr;
}

Json tenterSauvegardeAutoFinir(Appel& c, Json, const SurMoteur& moteur) {
    Essai& e = etat<Essai>(c);
    // Without a plan there is nothing to write, and the outcome preparerEssai gave is answered as
    // it stands.
    if (e.essai.plan) {
        try {
            ContenusStockes contenus(e.essai.plan->base);
            ecrireEssai(e.essai, contenus, e.maintenantMs);
        } catch (const std::exception& erreur) {
            // A failed write becomes part of the answer instead of a failed call. The result is
            // then "erreur", so the date below is not stored.
            e.essai.plan.reset();
            e.essai.resultat = "erreur";
            e.essai.message = erreur.what();
        }
    }
    if (e.essai.resultat == "faite") {
        const std::string derniere = instantIso(e.maintenantMs);
        // Outside the try: a failure to store the date does pass through to the caller.
        moteur([&](Depot& d) { d.ecrireReglage("sauvegarde_derniere", derniere); });
    }
    return reponseEssai(e.essai, e.maintenantMs);
}

}  // namespace fieldleaf::pont_echange
