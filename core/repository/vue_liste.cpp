/*
 * Builds the JSON answer that shows one window of the note list, with its tab and folder counts.
 * calculer checks the arguments, turns them into a DemandeListe, lets the store filter, sort and
 * cut the window, then shapes the rows. VueListe wraps it and keeps two things between calls, the
 * folder records and the trash count, each reread only when the store's matching version number
 * has changed. Folders must be refreshed before calculer runs, since the filter, the rows and the
 * folder counts all rest on them.
 */
#include "core/repository/vue_liste.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "core/i18n/localisation.hpp"
#include "core/model/derives.hpp"
#include "core/repository/depot.hpp"
#include "core/repository/liste.hpp"
#include "core/store/stockage.hpp"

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
    // The sign is tested on the signed value, before the cast to size_t would turn -1 into a huge
    // count. A number written with a fraction, such as 2.0, is not an integer here and throws too.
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

TriListe triListe(std::string_view tri) {
    // Runs parallel to kTris, entry by entry: "cree-ancien" at index 3 gives TriListe::creeAncien.
    // A key added or moved in kTris needs the same change here.
    static constexpr std::array<TriListe, liste::kTris.size()> kOrdre = {
        TriListe::modifRecent, TriListe::modifAncien, TriListe::creeRecent,
        TriListe::creeAncien,  TriListe::titreAz,     TriListe::titreZa};
    for (std::size_t i = 0; i < liste::kTris.size(); ++i) {
        if (liste::kTris[i] == tri) return kOrdre[i];
    }
    // Any other key leaves the most recently modified first.
    return TriListe::modifRecent;
}

Json calculer(Stockage& stockage, const std::vector<Json>& dossiers, const Json& arguments) {
    if (!arguments.is_object() && !arguments.is_null()) {
        throw std::invalid_argument("liste : les arguments doivent être un objet");
    }
    const std::string onglet = argumentTexte(arguments, "onglet", "a_traiter");
    const std::string recherche = argumentTexte(arguments, "recherche", "");
    const std::string dossierDemande = argumentTexte(arguments, "dossier", "all");
    const std::string tri = argumentTexte(arguments, "tri", "modif-recent");
    const std::string langue = argumentTexte(arguments, "langue", "fr");
    // The page asks for the windows of rows it shows.
    const std::size_t debut = argumentNombre(arguments, "debut", 0);
    const std::size_t nombre = argumentNombre(arguments, "nombre", SIZE_MAX);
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
    // A filter naming a deleted or unknown folder has become "all" by now. The answer carries this
    // value back under "filtre", so the page can see which filter was really applied.
    const std::string filtre = liste::filtreValide(dossierDemande, dossiers);

    DemandeListe demande;
    // `statut` is left unset for "tous"; any other tab text is passed on as it stands, without a
    // check against the known tabs.
    if (onglet != liste::kOngletTous) demande.statut = onglet;
    demande.mots = i18n::motsRecherche(liste::cleRecherche(recherche));
    if (filtre == liste::kFiltreSans) {
        demande.filtre = FiltreListe::sans;
        // "Without folder" includes notes whose folder is gone, which takes the list of live
        // folders to decide, so their ids travel with the request.
        for (const Json& d : dossiers) {
            const std::string id = texteDe(d, "id");
            if (index.vivant(id)) demande.dossiersVivants.push_back(id);
        }
    } else if (filtre != liste::kFiltreTous) {
        demande.filtre = FiltreListe::dossier;
        demande.dossier = filtre;
    }
    demande.tri = triListe(tri);
    demande.debut = debut;
    demande.nombre = nombre;

    if (demande.tri == TriListe::titreAz || demande.tri == TriListe::titreZa) {
        // Must come before listerFenetre: the language is given here and is not among the fields
        // set in `demande`. Date sorts skip this work.
        stockage.preparerClesTitres(langue);
    }
    const ReponseListe reponse = stockage.listerFenetre(demande);

    // Rows are built in place: the copies an initializer list makes would be
    // most of the work.
    Json lignes = Json::array();
    auto& rangs = lignes.get_ref<Json::array_t&>();
    rangs.reserve(reponse.lignes.size());
    for (const ResumeNote& note : reponse.lignes) {
        std::optional<std::string> vignette;
        if (note.photo) vignette = stockage.urlFichier(*note.photo);
        // A note left in a deleted folder gets null here, in line with its being counted under
        // "nbSans".
        const std::string_view dossier = index.effectif(note);
        Json ligne(Json::value_t::object);
        auto& champs = ligne.get_ref<Json::object_t&>();
        // Eight fields follow, so the row is allocated once. emplace_back appends without looking
        // for an existing key, so each name must be written only once.
        champs.reserve(8);
        champs.emplace_back("id", note.id);
        champs.emplace_back("titre", titre(note));
        champs.emplace_back("statut", texteOuNull(note.statut));
        champs.emplace_back("dossier", dossier.empty() ? Json(nullptr) : Json(dossier));
        champs.emplace_back("cree_le", texteOuNull(note.creeLe));
        champs.emplace_back("modifie_le", texteOuNull(note.modifieLe));
        champs.emplace_back("vignette", vignette ? Json(std::move(*vignette)) : Json(nullptr));
        champs.emplace_back("photo", note.photo.has_value());
        rangs.push_back(std::move(ligne));
    }

    int nbTous = 0;
    int nbTraitees = 0;
    // Whatever is not "traite" counts as still to do: 7 notes "a_traiter" and 3 "traite" give
    // nbTous 10, nbTraitees 3 and nbATraiter 10 - 3 = 7.
    for (const auto& [statut, n] : reponse.parStatut) {
        nbTous += n;
        if (statut == liste::kOngletTraite) nbTraitees += n;
    }

    // Folder counts ignore the search and the tab.
    int toutes = 0;
    int sans = 0;
    std::unordered_map<std::string, int> parDossier;
    for (const CompteNotes& c : stockage.compterNotes()) {
        toutes += c.nombre;
        // Notes pointing to a folder that is no longer live join those without one: 4 in a live
        // folder, 3 in a deleted one and 2 with none give nbToutes 9 and nbSans 5.
        if (c.dossier && index.vivant(*c.dossier)) {
            parDossier[*c.dossier] += c.nombre;
        } else {
            sans += c.nombre;
        }
    }
    Json listes = Json::array();
    for (const Json* dossier : liste::dossiersListes(dossiers, langue)) {
        const std::string id = texteDe(*dossier, "id");
        // Folders that hold no notes are missing from parDossier, and are still listed, with 0.
        const auto it = parDossier.find(id);
        listes.push_back(Json{{"id", id},
                              {"nom", texteDe(*dossier, "nom")},
                              {"nombre", it != parDossier.end() ? it->second : 0}});
    }

    return Json{
        {"notes", std::move(lignes)},
        {"nbLignes", reponse.nbLignes},
        {"nbATraiter", nbTous - nbTraitees},
        {"nbTraitees", nbTraitees},
        {"nbTous", nbTous},
        {"filtre", filtre},
        {"dossiers", std::move(listes)},
        {"nbToutes", toutes},
        {"nbSans", sans},
    };
}

}  // namespace

// The VueListe lives for this call only, so nothing it keeps is reused. A caller that renders
// repeatedly should hold on to one instead.
Json vueListe(Depot& depot, const Json& arguments) {
    VueListe vue(depot);
    return vue(arguments);
}

VueListe::VueListe(Depot& depot) : depot_(depot) {}

VueListe::~VueListe() = default;

// The version is noted after the folders are read: if reading throws, the old number stays and the
// next call tries again.
void VueListe::rafraichir() {
    const Stockage& stockage = depot_.stockage_;
    if (versionDossiers_ != stockage.versionDossiers()) {
        dossiers_ = depot_.dossiers();
        versionDossiers_ = stockage.versionDossiers();
    }
}

// Reads the folders ahead of time, so that the next call finds them ready unless they change in
// between.
void VueListe::preparer() {
    rafraichir();
}

Json VueListe::operator()(const Json& arguments) {
    rafraichir();
    Stockage& stockage = depot_.stockage_;
    Json vue = calculer(stockage, dossiers_, arguments);
    // The trash's line under the folders. Counting walks every deletion
    // (milliseconds for thousands): once per change, not per page scrolled.
    if (versionCorbeille_ != stockage.versionNotes()) {
        // Counted before the version is noted, so a count that throws is tried again at the next
        // call.
        nbCorbeille_ = stockage.compterCorbeille();
        versionCorbeille_ = stockage.versionNotes();
    }
    vue["nbCorbeille"] = nbCorbeille_;
    return vue;
}

}  // namespace fieldleaf
