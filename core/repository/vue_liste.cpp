#include "core/repository/vue_liste.hpp"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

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

Json champOuNull(const Json& objet, const char* cle) {
    const Json* valeur = champ(objet, cle);
    return valeur != nullptr ? *valeur : Json(nullptr);
}

// The derived values of unchanged notes are kept between renders. The
// engine thread is the only caller; the lock only keeps a stray second
// caller safe.
std::mutex verrouCache;
liste::CacheListe& cacheListe() {
    static liste::CacheListe cache;
    return cache;
}

Json calculer(Depot& depot, const std::vector<Json>& notes, const std::vector<Json>& dossiers,
              const Json& arguments, liste::CacheListe& cache) {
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
    const auto titre = [&](const Json& note) {
        return titreAffiche(note, textePhotos, texteSansTitre);
    };

    const liste::IndexDossiers index(dossiers);
    const std::string filtre = liste::filtreValide(etat.dossier, dossiers);
    etat.dossier = filtre;

    const liste::ResultatListe resultat =
        liste::lister(notes, etat, dossiers, titre, langue, &cache);

    Stockage& stockage = depot.stockage();
    Json lignes = Json::array();
    for (const Json* note : resultat.notes) {
        const std::optional<std::string> photo = premierePhoto(*note);
        std::optional<std::string> vignette;
        if (photo) vignette = stockage.urlFichier(*photo);
        const std::string_view dossier = index.effectif(*note);
        lignes.push_back(Json{
            {"id", champOuNull(*note, "id")},
            {"titre", titre(*note)},
            {"statut", champOuNull(*note, "statut")},
            {"dossier", dossier.empty() ? Json(nullptr) : Json(dossier)},
            {"cree_le", champOuNull(*note, "cree_le")},
            {"modifie_le", champOuNull(*note, "modifie_le")},
            {"vignette", vignette ? Json(*vignette) : Json(nullptr)},
            {"photo", photo.has_value()},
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
    const std::vector<Json> notes = depot.notes();
    const std::vector<Json> dossiers = depot.dossiers();
    std::lock_guard garde(verrouCache);
    return calculer(depot, notes, dossiers, arguments, cacheListe());
}

VueListe::VueListe(Depot& depot)
    : depot_(depot),
      changements_(std::make_shared<std::uint64_t>(0)),
      cache_(std::make_unique<liste::CacheListe>()) {
    desabonner_ = depot_.surChangement([compteur = changements_] { ++*compteur; });
}

VueListe::~VueListe() {
    if (desabonner_) desabonner_();
}

Json VueListe::operator()(const Json& arguments) {
    if (lusAuChangement_ != *changements_ || lusAHorloge_ != depot_.horloge()) {
        notes_ = depot_.notes();
        dossiers_ = depot_.dossiers();
        lusAuChangement_ = *changements_;
        lusAHorloge_ = depot_.horloge();
    }
    return calculer(depot_, notes_, dossiers_, arguments, *cache_);
}

}  // namespace fieldleaf
