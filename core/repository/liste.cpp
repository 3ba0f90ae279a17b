/*
 * Picks, counts and orders the notes of the list, and settles which folder a note really belongs
 * to. Folder questions about notes go through IndexDossiers, which treats a deleted or unknown
 * folder as no folder. lister() filters by folder and search, counts, filters by tab, then sorts
 * small Element values; trier() sorts whole records with the same comparer. The lister() over Json
 * records builds temporary summaries, runs the other overload and maps its result back. Elements
 * and results hold pointers and views, so the notes behind them must stay in place while they are
 * used.
 */
#include "core/repository/liste.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "core/i18n/localisation.hpp"

namespace fieldleaf::liste {
namespace {

// A text field without copying it; nullptr when absent or not text.
const std::string* texteRef(const Json& objet, std::string_view cle) {
    const Json* valeur = champ(objet, cle);
    return valeur != nullptr && valeur->is_string() ? &valeur->get_ref<const std::string&>()
                                                    : nullptr;
}

// An absent or non-text field reads as an empty view, so a missing date sorts as the smallest:
// last under "modif-recent", first under "modif-ancien".
std::string_view texteVue(const Json& objet, std::string_view cle) {
    const std::string* texte = texteRef(objet, cle);
    return texte != nullptr ? std::string_view(*texte) : std::string_view();
}

// Collators are costly to build and the list is rendered often: one per
// language and strength, per thread.
const i18n::Collation& collation(std::string_view langue, bool ignorerCasseEtAccents) {
    // Map nodes do not move when others are added, so the reference handed out stays valid until
    // the thread ends.
    thread_local std::map<std::pair<std::string, bool>, i18n::Collation, std::less<>> cache;
    auto cle = std::pair{std::string(langue), ignorerCasseEtAccents};
    auto it = cache.find(cle);
    if (it == cache.end()) {
        it = cache.emplace(cle, i18n::Collation(langue, ignorerCasseEtAccents)).first;
    }
    return it->second;
}

// The first six follow the order of kTris, because cleDeTri casts an index of that array straight
// to this type: "titre-az" at index 4 becomes TitreAz. Reordering one list without the other would
// sort by the wrong key.
enum class Cle { ModifRecent, ModifAncien, CreeRecent, CreeAncien, TitreAz, TitreZa, Aucune };

Cle cleDeTri(std::string_view tri) {
    for (std::size_t i = 0; i < kTris.size(); ++i) {
        if (kTris[i] == tri) return static_cast<Cle>(i);
    }
    return Cle::Aucune;
}

bool parTitre(Cle cle) {
    return cle == Cle::TitreAz || cle == Cle::TitreZa;
}

// What the sort needs of one note. `note` is untyped so that trier() can store a Json and lister()
// a NoteListee; each casts it back to its own type. The views own nothing: the dates look into the
// note, the title key into storage that must last until the sort is done.
struct Element {
    const void* note;
    std::string_view modif;
    std::string_view cree;
    std::string_view cleTitre;
};

// Negative, zero or positive as a comes before, with or after b under `cle`.
int comparer(Cle cle, const Element& a, const Element& b) {
    // Dates are compared as plain text, which follows time only while they share one fixed-width
    // format. The descending keys get their order by swapping a and b.
    switch (cle) {
        case Cle::ModifRecent:
            return b.modif.compare(a.modif);
        case Cle::ModifAncien:
            return a.modif.compare(b.modif);
        case Cle::CreeRecent:
            return b.cree.compare(a.cree);
        case Cle::CreeAncien:
            return a.cree.compare(b.cree);
        case Cle::TitreAz:
            return a.cleTitre.compare(b.cleTitre);
        case Cle::TitreZa:
            return b.cleTitre.compare(a.cleTitre);
        case Cle::Aucune:
            return 0;
    }
    return 0;
}

Element element(const Json* note) {
    return {note, texteVue(*note, "modifie_le"), texteVue(*note, "cree_le"), {}};
}

}  // namespace

// Deleted folders and records without a text `id` never enter the set, so vivant() does not tell
// the two apart from an unknown id.
IndexDossiers::IndexDossiers(const std::vector<Json>& dossiers) {
    ids_.reserve(dossiers.size());
    for (const Json& d : dossiers) {
        if (boolDe(d, "supprime")) continue;
        if (const std::string* id = texteRef(d, "id")) ids_.insert(*id);
    }
}

// The view returned looks into the note, not into the index, so it outlives the index;
// dossierEffectif relies on this with a temporary one.
std::string_view IndexDossiers::effectif(const Json& note) const {
    const std::string* id = texteRef(note, "dossier_id");
    return id != nullptr && vivant(*id) ? std::string_view(*id) : std::string_view();
}

bool IndexDossiers::passe(const Json& note, std::string_view filtre) const {
    return passeDossier(texteRef(note, "dossier_id"), filtre);
}

std::string_view IndexDossiers::effectif(const ResumeNote& note) const {
    return note.dossier && vivant(*note.dossier) ? std::string_view(*note.dossier)
                                                 : std::string_view();
}

// "all" passes before any look-up, so a note whose folder was deleted still shows there. With F1
// live and F2 deleted, a note in F2 passes "all" and "none", but not "F2".
bool IndexDossiers::passeDossier(const std::string* dossierId, std::string_view filtre) const {
    if (filtre == kFiltreTous) return true;
    const std::string_view dossier = dossierId != nullptr && vivant(*dossierId)
                                         ? std::string_view(*dossierId)
                                         : std::string_view();
    if (filtre == kFiltreSans) return dossier.empty();
    return !dossier.empty() && dossier == filtre;
}

std::vector<const Json*> trier(std::vector<const Json*> notes, std::string_view tri,
                               const FonctionTitre& titre, std::string_view langue) {
    const Cle cle = cleDeTri(tri);
    if (cle == Cle::Aucune) return notes;

    std::vector<Element> elements;
    elements.reserve(notes.size());
    std::vector<std::string> clesTitres;
    // Every title key is made before the first Element views one: adding to clesTitres afterwards
    // could move the strings and leave the views dangling.
    if (parTitre(cle)) {
        const i18n::Collation& coll = collation(langue, true);
        clesTitres.reserve(notes.size());
        for (const Json* note : notes) clesTitres.push_back(coll.cleTri(titre(*note)));
    }
    for (std::size_t i = 0; i < notes.size(); ++i) {
        elements.push_back(element(notes[i]));
        if (parTitre(cle)) elements.back().cleTitre = clesTitres[i];
    }
    std::stable_sort(elements.begin(), elements.end(),
                     [cle](const Element& a, const Element& b) { return comparer(cle, a, b) < 0; });
    for (std::size_t i = 0; i < elements.size(); ++i) {
        notes[i] = static_cast<const Json*>(elements[i].note);
    }
    return notes;
}

std::vector<Json> trier(const std::vector<Json>& notes, std::string_view tri,
                        const FonctionTitre& titre, std::string_view langue) {
    std::vector<const Json*> pointeurs;
    pointeurs.reserve(notes.size());
    for (const Json& note : notes) pointeurs.push_back(&note);
    std::vector<Json> copie;
    copie.reserve(notes.size());
    // Sorting pointers first means that each record is copied once, straight into its final place.
    for (const Json* note : trier(std::move(pointeurs), tri, titre, langue)) copie.push_back(*note);
    return copie;
}

std::vector<const Json*> dossiersListes(const std::vector<Json>& dossiers,
                                        std::string_view langue) {
    const i18n::Collation& coll = collation(langue, false);
    std::vector<std::pair<std::string, const Json*>> vivants;
    for (const Json& d : dossiers) {
        if (!boolDe(d, "supprime")) vivants.emplace_back(coll.cleTri(texteVue(d, "nom")), &d);
    }
    // Only the keys are compared: comparing whole pairs would order folders of the same name by
    // address instead of keeping their incoming order.
    std::stable_sort(vivants.begin(), vivants.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Json*> resultat;
    resultat.reserve(vivants.size());
    for (const auto& [cle, d] : vivants) resultat.push_back(d);
    return resultat;
}

std::string nomDossier(std::string_view id, const std::vector<Json>& dossiers) {
    for (const Json& d : dossiers) {
        const std::string* idDossier = texteRef(d, "id");
        if (idDossier != nullptr && *idDossier == id && !boolDe(d, "supprime")) {
            return texteDe(d, "nom");
        }
    }
    return "";
}

std::optional<std::string> dossierEffectif(const Json& note, const std::vector<Json>& dossiers) {
    const std::string_view effectif = IndexDossiers(dossiers).effectif(note);
    if (effectif.empty()) return std::nullopt;
    return std::string(effectif);
}

std::string filtreValide(std::string_view filtre, const std::vector<Json>& dossiers) {
    if (filtre == kFiltreTous || filtre == kFiltreSans) return std::string(filtre);
    if (!filtre.empty() && IndexDossiers(dossiers).vivant(filtre)) return std::string(filtre);
    return std::string(kFiltreTous);
}

// Builds the whole index for a single note. For many notes, build one IndexDossiers and call
// passe() on it, as nombreDossier does.
bool passeFiltre(const Json& note, std::string_view filtre, const std::vector<Json>& dossiers) {
    return IndexDossiers(dossiers).passe(note, filtre);
}

int nombreDossier(const std::vector<Json>& notes, std::string_view filtre,
                  const std::vector<Json>& dossiers) {
    const IndexDossiers vivants(dossiers);
    return static_cast<int>(std::count_if(notes.begin(), notes.end(), [&](const Json& note) {
        return !boolDe(note, "supprime") && vivants.passe(note, filtre);
    }));
}

// A non-deleted note lands either in `sans` or in one entry of `parDossier`, so `toutes` equals
// `sans` plus the sum of the entries. A live folder without notes gets no entry at all.
ComptesDossiers compterDossiers(const std::vector<NoteListee>& notes, const IndexDossiers& index) {
    ComptesDossiers comptes;
    for (const NoteListee& listee : notes) {
        const ResumeNote& note = listee.resume;
        if (note.supprime) continue;
        ++comptes.toutes;
        const std::string_view dossier = index.effectif(note);
        if (!dossier.empty()) {
            ++comptes.parDossier[dossier];
        } else {
            ++comptes.sans;
        }
    }
    return comptes;
}

std::string cleRecherche(std::string_view texte) {
    return i18n::cleRecherche(texte);
}

std::vector<std::string> motsRecherche(std::string_view recherche) {
    return i18n::motsRecherche(cleRecherche(recherche));
}

// Expects `mots` as motsRecherche gives them: the match is exact, so a word still holding capitals
// or accents would not be found in a search key.
bool trouveMots(std::string_view cleTexte, const std::vector<std::string>& mots) {
    return std::all_of(mots.begin(), mots.end(),
                       [&](const auto& m) { return cleTexte.find(m) != std::string_view::npos; });
}

namespace {

// The key is made by the first search that reaches the note, then reused. Nothing here notices a
// changed `contenu`, so whoever replaces the summary must also reset `cles`.
const std::string& cleContenu(NoteListee& note) {
    if (!note.cles.contenu) note.cles.contenu = cleRecherche(note.resume.contenu);
    return *note.cles.contenu;
}

}  // namespace

ResultatListees lister(std::vector<NoteListee>& notes, const EtatListe& etat,
                       const IndexDossiers& vivants, const TitreListee& titre,
                       std::string_view langue) {
    const std::vector<std::string> recherche = motsRecherche(etat.recherche);
    const Cle cle = cleDeTri(etat.tri);

    ResultatListees resultat;
    std::vector<Element> affichees;
    for (NoteListee& listee : notes) {
        const ResumeNote& note = listee.resume;
        if (note.supprime) continue;
        if (!vivants.passeDossier(note.dossier ? &*note.dossier : nullptr, etat.dossier)) continue;
        // Last of the filters before the counts because it may have to build a search key: notes
        // outside the folder, and renders without a search, never pay for one.
        if (!recherche.empty() && !trouveMots(cleContenu(listee), recherche)) continue;

        // Counted before the tab test, so the figures do not depend on the open tab: 3 notes
        // "a_traiter" and 2 "traite" give 3, 2 and 5 on each tab.
        const bool traitee = note.statut == kOngletTraite;
        ++(traitee ? resultat.nbTraitees : resultat.nbATraiter);
        ++resultat.nbTous;
        if (etat.onglet != kOngletTous && note.statut != etat.onglet) continue;
        affichees.push_back({&listee, note.modifieLe, note.creeLe, {}});
    }

    // Keys of display titles, worked out only for the notes shown.
    if (parTitre(cle)) {
        const i18n::Collation& coll = collation(langue, true);
        for (Element& e : affichees) {
            // Casting const away is allowed because the pointer came from the non-const vector
            // `notes`. The key is stored in that vector's element, which does not move here, so
            // the view taken below stays valid through the sort.
            NoteListee& listee = *static_cast<NoteListee*>(const_cast<void*>(e.note));
            std::string t = titre(listee);
            ClesNote& cles = listee.cles;
            // A kept key serves only for the same title in the same language. The new key is made
            // before `t` is moved into the cache.
            if (!cles.titreTri || cles.titre != t || cles.langueTitre != langue) {
                cles.titreTri = coll.cleTri(t);
                cles.titre = std::move(t);
                cles.langueTitre = std::string(langue);
            }
            e.cleTitre = *cles.titreTri;
        }
    }

    // Most recently modified first, then the chosen key: ties on the chosen
    // key stay most recent first, and equal notes keep their incoming order.
    std::stable_sort(affichees.begin(), affichees.end(), [cle](const Element& a, const Element& b) {
        // Two notes with equal title keys, modified on 3 May and 10 May, come out with 10 May
        // first under "titre-az" and "titre-za" alike. An unknown sort key compares as 0
        // throughout, which leaves plain "modif-recent" order.
        const int c = comparer(cle, a, b);
        if (c != 0) return c < 0;
        return comparer(Cle::ModifRecent, a, b) < 0;
    });
    resultat.notes.reserve(affichees.size());
    for (const Element& e : affichees) {
        resultat.notes.push_back(static_cast<const NoteListee*>(e.note));
    }
    return resultat;
}

ResultatListe lister(const std::vector<Json>& notes, const EtatListe& etat,
                     const std::vector<Json>& dossiers, const FonctionTitre& titre,
                     std::string_view langue) {
    std::vector<NoteListee> listees;
    listees.reserve(notes.size());
    for (const Json& note : notes) listees.push_back({resumerNote(note), {}});
    // `listees` is filled in the order of `notes`, so an element's offset is also the index of its
    // record: the third summary leads back to notes[2]. The result can thus point into `notes` and
    // not into `listees`, which is destroyed on return.
    const auto source = [&](const NoteListee* listee) {
        return &notes[std::size_t(listee - listees.data())];
    };
    const ResultatListees r = lister(
        listees, etat, IndexDossiers(dossiers),
        [&](const NoteListee& listee) { return titre(*source(&listee)); }, langue);
    ResultatListe resultat{{}, r.nbATraiter, r.nbTraitees, r.nbTous};
    resultat.notes.reserve(r.notes.size());
    for (const NoteListee* n : r.notes) resultat.notes.push_back(source(n));
    return resultat;
}

}  // namespace fieldleaf::liste
