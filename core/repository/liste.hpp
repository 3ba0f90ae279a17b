#pragma once

// The rules of the note list: folder filter, search, tab counts, sort order,
// folder names and the order in which folders are listed. Pure functions over
// the records the repository gives (non-deleted notes and folders); nothing
// here reads or writes the store.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/model/record.hpp"
#include "core/model/resume_note.hpp"

namespace fieldleaf::liste {

// Sort keys in the order they are offered; the first is the default.
inline constexpr std::array<std::string_view, 6> kTris = {
    "modif-recent", "modif-ancien", "cree-recent", "cree-ancien", "titre-az", "titre-za"};

// Tabs; `statut` of a note is "a_traiter" or "traite".
inline constexpr std::string_view kOngletATraiter = "a_traiter";
inline constexpr std::string_view kOngletTraite = "traite";
inline constexpr std::string_view kOngletTous = "tous";

// Folder filters besides a folder id.
inline constexpr std::string_view kFiltreTous = "all";
inline constexpr std::string_view kFiltreSans = "none";

struct EtatListe {
    std::string onglet;
    std::string recherche;
    std::string dossier;
    std::string tri;
};

// Display title of a note (the model's rule with the texts of the language).
using FonctionTitre = std::function<std::string(const Json& note)>;
struct NoteListee;
using TitreListee = std::function<std::string(const NoteListee& note)>;

// The notes to show point into the vector given to lister(), which must
// outlive the result.
template <class Note>
struct Resultat {
    std::vector<const Note*> notes;
    int nbATraiter = 0;
    int nbTraitees = 0;
    int nbTous = 0;
};
using ResultatListe = Resultat<Json>;
using ResultatListees = Resultat<NoteListee>;

// Sorts by one of kTris (stable); any other key leaves the order unchanged.
// Title keys compare display titles ignoring case and accents, runs of digits
// by value; "titre-za" is the exact reverse of "titre-az".
std::vector<const Json*> trier(std::vector<const Json*> notes, std::string_view tri,
                               const FonctionTitre& titre, std::string_view langue = "fr");
std::vector<Json> trier(const std::vector<Json>& notes, std::string_view tri,
                        const FonctionTitre& titre, std::string_view langue = "fr");

// Folders that are not deleted, sorted by `nom` (case and accents count,
// digits by value).
std::vector<const Json*> dossiersListes(const std::vector<Json>& dossiers,
                                        std::string_view langue = "fr");

// The folders that exist and are not deleted, for many look-ups in one pass.
// Keeps views into the folder list, which must outlive it.
class IndexDossiers {
  public:
    explicit IndexDossiers(const std::vector<Json>& dossiers);

    bool vivant(std::string_view id) const { return ids_.contains(id); }
    // The note's `dossier_id` when it names a live folder, else "".
    std::string_view effectif(const Json& note) const;
    bool passe(const Json& note, std::string_view filtre) const;
    // The same from the note's `dossier_id` (nullptr when absent or not text).
    bool passeDossier(const std::string* dossierId, std::string_view filtre) const;
    std::string_view effectif(const ResumeNote& note) const;

  private:
    struct Hachage {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_set<std::string_view, Hachage, std::equal_to<>> ids_;
};

// The name of a folder that exists and is not deleted, else "".
std::string nomDossier(std::string_view id, const std::vector<Json>& dossiers);

// The note's `dossier_id` when it names a live folder, else nullopt.
std::optional<std::string> dossierEffectif(const Json& note, const std::vector<Json>& dossiers);

// "all", "none" or a live folder id as given; anything else becomes "all".
std::string filtreValide(std::string_view filtre, const std::vector<Json>& dossiers);

bool passeFiltre(const Json& note, std::string_view filtre, const std::vector<Json>& dossiers);

// How many non-deleted notes pass the filter.
int nombreDossier(const std::vector<Json>& notes, std::string_view filtre,
                  const std::vector<Json>& dossiers);

// Non-deleted notes counted in one pass: all, without a live folder, and per
// live folder (keys view into the notes, which must outlive the result).
struct ComptesDossiers {
    int toutes = 0;
    int sans = 0;
    std::unordered_map<std::string_view, int> parDossier;
};
struct NoteListee;
ComptesDossiers compterDossiers(const std::vector<NoteListee>& notes, const IndexDossiers& index);

// Canonical decomposition, combining marks removed, lower case.
std::string cleRecherche(std::string_view texte);
// The words of a search: its key split at white space, empty pieces dropped.
std::vector<std::string> motsRecherche(std::string_view recherche);
// Whether a search key of `contenu` holds every word, in any order, also
// inside longer words; true with no words.
bool trouveMots(std::string_view cleTexte, const std::vector<std::string>& mots);

// Values derived from a note for the list, worked out the first time they are
// needed and kept with it until the note changes.
struct ClesNote {
    std::optional<std::string> contenu;  // search key of `contenu`
    std::string titre;                   // display title the key was made from
    std::string langueTitre;
    std::optional<std::string> titreTri;  // collation key of `titre`
};

struct NoteListee {
    ResumeNote resume;
    ClesNote cles;
};

// One render of the list: candidates are the non-deleted notes that pass the
// folder filter and whose search key of `contenu` holds every word of the
// search; the counts cover all candidates whatever the tab; the notes of the
// tab come sorted by "modif-recent", then by `etat.tri`; notes equal on both
// keep the order of `notes`.
// Keys missing from `notes` are filled in on the way.
ResultatListees lister(std::vector<NoteListee>& notes, const EtatListe& etat,
                       const IndexDossiers& dossiers, const TitreListee& titre,
                       std::string_view langue = "fr");
// The same over whole records.
ResultatListe lister(const std::vector<Json>& notes, const EtatListe& etat,
                     const std::vector<Json>& dossiers, const FonctionTitre& titre,
                     std::string_view langue = "fr");

}  // namespace fieldleaf::liste
