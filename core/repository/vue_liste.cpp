#include "core/repository/vue_liste.hpp"

#include <algorithm>
#include <cstdint>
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

// A count of rows: absent or null gives `defaut`.
std::size_t argumentNombre(const Json& arguments, const char* nom, std::size_t defaut) {
    const Json* valeur = champ(arguments, nom);
    if (valeur == nullptr || valeur->is_null()) return defaut;
    if (!valeur->is_number_integer() || valeur->get<std::int64_t>() < 0) {
        throw std::invalid_argument(std::string("liste : « ") + nom +
                                    " » doit être un entier positif ou nul");
    }
    return static_cast<std::size_t>(valeur->get<std::int64_t>());
}

// Summaries keep a missing text as "": the page is told null, as for a record
// without the field.
Json texteOuNull(const std::string& texte) {
    return texte.empty() ? Json(nullptr) : Json(texte);
}

Json calculer(Depot& depot, std::vector<liste::NoteListee>& notes,
              const std::vector<Json>& dossiers, const Json& arguments) {
    if (!arguments.is_object() && !arguments.is_null()) {
        throw std::invalid_argument("liste : les arguments doivent être un objet");
    }
    liste::EtatListe etat{argumentTexte(arguments, "onglet", "a_traiter"),
                          argumentTexte(arguments, "recherche", ""),
                          argumentTexte(arguments, "dossier", "all"),
                          argumentTexte(arguments, "tri", "modif-recent")};
    const std::string langue = argumentTexte(arguments, "langue", "fr");
    // The page asks for the first screens of rows first and the rest after.
    const std::size_t debut = argumentNombre(arguments, "debut", 0);
    const std::size_t nombre = argumentNombre(arguments, "nombre", SIZE_MAX);
    const auto& langues = i18n::languesDisponibles();
    if (std::find(langues.begin(), langues.end(), langue) == langues.end()) {
        throw std::invalid_argument("liste : langue inconnue « " + langue + " »");
    }

    const i18n::Localisation textes(langue);
    const std::string textePhotos = textes.traduire("note.photos");
    const std::string texteSansTitre = textes.traduire("note.sansTitre");
    const auto titre = [&](const liste::NoteListee& note) {
        return titreAffiche(note.resume, textePhotos, texteSansTitre);
    };

    const liste::IndexDossiers index(dossiers);
    const std::string filtre = liste::filtreValide(etat.dossier, dossiers);
    etat.dossier = filtre;

    const liste::ResultatListees resultat = liste::lister(notes, etat, index, titre, langue);

    // Rows are built in place: with thousands of them, the copies an
    // initializer list makes would be most of the work.
    Stockage& stockage = depot.stockage();
    Json lignes = Json::array();
    auto& rangs = lignes.get_ref<Json::array_t&>();
    const std::size_t premier = std::min(debut, resultat.notes.size());
    const std::size_t fin = premier + std::min(nombre, resultat.notes.size() - premier);
    rangs.reserve(fin - premier);
    for (std::size_t i = premier; i < fin; ++i) {
        const liste::NoteListee* listee = resultat.notes[i];
        const ResumeNote& note = listee->resume;
        std::optional<std::string> vignette;
        if (note.photo) vignette = stockage.urlFichier(*note.photo);
        const std::string_view dossier = index.effectif(note);
        Json ligne(Json::value_t::object);
        auto& champs = ligne.get_ref<Json::object_t&>();
        champs.reserve(8);
        champs.emplace_back("id", note.id);
        champs.emplace_back("titre", titre(*listee));
        champs.emplace_back("statut", texteOuNull(note.statut));
        champs.emplace_back("dossier", dossier.empty() ? Json(nullptr) : Json(dossier));
        champs.emplace_back("cree_le", texteOuNull(note.creeLe));
        champs.emplace_back("modifie_le", texteOuNull(note.modifieLe));
        champs.emplace_back("vignette", vignette ? Json(std::move(*vignette)) : Json(nullptr));
        champs.emplace_back("photo", note.photo.has_value());
        rangs.push_back(std::move(ligne));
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
        {"nbLignes", resultat.notes.size()},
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

VueListe::VueListe(Depot& depot) : depot_(depot) {}

VueListe::~VueListe() = default;

void VueListe::rafraichir() {
    Stockage& stockage = depot_.stockage();
    const std::uint64_t version = stockage.versionNotes();
    if (versionNotes_ != version) {
        std::optional<std::vector<std::string>> changees;
        if (versionNotes_) changees = stockage.notesChangeesDepuis(*versionNotes_);
        if (!changees) {
            notes_.clear();
            for (ResumeNote& resume : stockage.listerResumes()) {
                if (!resume.supprime) notes_.push_back({std::move(resume), {}});
            }
        } else {
            std::sort(changees->begin(), changees->end());
            changees->erase(std::unique(changees->begin(), changees->end()), changees->end());
            for (const std::string& id : *changees) {
                auto it = std::lower_bound(notes_.begin(), notes_.end(), id,
                                           [](const liste::NoteListee& n, const std::string& cle) {
                                               return n.resume.id < cle;
                                           });
                const bool present = it != notes_.end() && it->resume.id == id;
                std::optional<ResumeNote> lu = stockage.lireResume(id);
                if (lu && !lu->supprime) {
                    // A changed note starts again with no keys.
                    if (present) {
                        *it = {std::move(*lu), {}};
                    } else {
                        notes_.insert(it, {std::move(*lu), {}});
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
    liste::preparerCles(notes_);
}

Json VueListe::operator()(const Json& arguments) {
    rafraichir();
    return calculer(depot_, notes_, dossiers_, arguments);
}

}  // namespace fieldleaf
