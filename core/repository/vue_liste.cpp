#include "core/repository/vue_liste.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/i18n/localisation.hpp"
#include "core/model/derives.hpp"
#include "core/repository/depot.hpp"
#include "core/repository/liste.hpp"

namespace fieldleaf {
namespace {

std::string argumentTexte(const Json& arguments, const char* nom, const char* defaut) {
    const Json* valeur = champ(arguments, nom);
    if (valeur == nullptr || valeur->is_null()) return defaut;
    if (!valeur->is_string()) {
        throw std::invalid_argument(std::string("liste : « ") + nom + " » doit être un texte");
    }
    return valeur->get<std::string>();
}

// Summaries keep a missing text as "": the page is told null, as for a record
// without the field.
Json texteOuNull(const std::string& texte) {
    return texte.empty() ? Json(nullptr) : Json(texte);
}

Json calculer(Depot& depot, const std::vector<ResumeNote>& notes,
              const std::vector<Json>& dossiers, const Json& arguments,
              liste::CacheListe& cache) {
    if (!arguments.is_object() && !arguments.is_null()) {
        throw std::invalid_argument("liste : les arguments doivent être un objet");
    }
    liste::EtatListe etat{argumentTexte(arguments, "onglet", "a_traiter"),
                          argumentTexte(arguments, "recherche", ""),
                          argumentTexte(arguments, "dossier", "all"),
                          argumentTexte(arguments, "tri", "modif-recent")};
    const std::string langue = argumentTexte(arguments, "langue", "fr");
    const auto& langues = i18n::languesDisponibles();
    if (std::find(langues.begin(), langues.end(), langue) == langues.end()) {
        throw std::invalid_argument("liste : langue inconnue « " + langue + " »");
    }

    const i18n::Localisation textes(langue);
    const std::string textePhotos = textes.traduire("note.photos");
    const std::string texteSansTitre = textes.traduire("note.sansTitre");
    const auto titre = [&](const ResumeNote& note) {
        return titreAffiche(note, textePhotos, texteSansTitre);
    };

    const liste::IndexDossiers index(dossiers);
    const std::string filtre = liste::filtreValide(etat.dossier, dossiers);
    etat.dossier = filtre;

    const liste::ResultatResumes resultat =
        liste::lister(notes, etat, index, titre, langue, &cache);

    Stockage& stockage = depot.stockage();
    Json lignes = Json::array();
    lignes.get_ref<Json::array_t&>().reserve(resultat.notes.size());
    for (const ResumeNote* note : resultat.notes) {
        std::optional<std::string> vignette;
        if (note->photo) vignette = stockage.urlFichier(*note->photo);
        const std::string_view dossier = index.effectif(*note);
        lignes.push_back(Json{
            {"id", note->id},
            {"titre", titre(*note)},
            {"statut", texteOuNull(note->statut)},
            {"dossier", dossier.empty() ? Json(nullptr) : Json(dossier)},
            {"cree_le", texteOuNull(note->creeLe)},
            {"modifie_le", texteOuNull(note->modifieLe)},
            {"vignette", vignette ? Json(*vignette) : Json(nullptr)},
            {"photo", note->photo.has_value()},
        });
    }

    // Folder counts ignore the search and the tab.
    const liste::ComptesDossiers comptes = liste::compterDossiers(notes, index);
    Json listes = Json::array();
    for (const Json* dossier : liste::dossiersListes(dossiers, langue)) {
        const std::string id = texteDe(*dossier, "id");
        const auto it = comptes.parDossier.find(id);
        listes.push_back(Json{{"id", id},
                              {"nom", texteDe(*dossier, "nom")},
                              {"nombre", it != comptes.parDossier.end() ? it->second : 0}});
    }

    return Json{
        {"notes", std::move(lignes)},
        {"nbATraiter", resultat.nbATraiter},
        {"nbTraitees", resultat.nbTraitees},
        {"nbTous", resultat.nbTous},
        {"filtre", filtre},
        {"dossiers", std::move(listes)},
        {"nbToutes", comptes.toutes},
        {"nbSans", comptes.sans},
    };
}

}  // namespace

Json vueListe(Depot& depot, const Json& arguments) {
    VueListe vue(depot);
    return vue(arguments);
}

VueListe::VueListe(Depot& depot) : depot_(depot), cache_(std::make_unique<liste::CacheListe>()) {}

VueListe::~VueListe() = default;

void VueListe::rafraichir() {
    Stockage& stockage = depot_.stockage();
    const std::uint64_t version = stockage.versionNotes();
    if (versionNotes_ != version) {
        std::optional<std::vector<std::string>> changees;
        if (versionNotes_) changees = stockage.notesChangeesDepuis(*versionNotes_);
        if (!changees) {
            notes_ = stockage.listerResumes();
            std::erase_if(notes_, [](const ResumeNote& n) { return n.supprime; });
        } else {
            std::sort(changees->begin(), changees->end());
            changees->erase(std::unique(changees->begin(), changees->end()), changees->end());
            for (const std::string& id : *changees) {
                auto it = std::lower_bound(
                    notes_.begin(), notes_.end(), id,
                    [](const ResumeNote& n, const std::string& cle) { return n.id < cle; });
                const bool present = it != notes_.end() && it->id == id;
                std::optional<ResumeNote> lu = stockage.lireResume(id);
                if (lu && !lu->supprime) {
                    if (present) {
                        *it = std::move(*lu);
                    } else {
                        notes_.insert(it, std::move(*lu));
                    }
                } else if (present) {
                    notes_.erase(it);
                }
            }
        }
        versionNotes_ = version;
    }
    if (versionDossiers_ != stockage.versionDossiers()) {
        dossiers_ = depot_.dossiers();
        versionDossiers_ = stockage.versionDossiers();
    }
}

void VueListe::preparer() {
    rafraichir();
    liste::preparerCles(notes_, *cache_);
}

Json VueListe::operator()(const Json& arguments) {
    rafraichir();
    return calculer(depot_, notes_, dossiers_, arguments, *cache_);
}

}  // namespace fieldleaf
