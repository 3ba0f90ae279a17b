/*
 * Builds the JSON for the screen of one note, and its display title alone for callers that need no
 * more. vueNote() reads the note once, arranges its cards into groups and single cards, then adds
 * display markup, folds and wire totals keyed by id. Both entry points check the language first,
 * so an unknown one throws even when the note does not exist.
 */
#include "core/repository/vue_note.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/i18n/localisation.hpp"
#include "core/markup/balisage.hpp"
#include "core/model/derives.hpp"
#include "core/model/fils.hpp"
#include "core/model/parties.hpp"
#include "core/model/vue_groupes.hpp"
#include "core/repository/depot.hpp"

namespace fieldleaf {
namespace {

i18n::Localisation localisation(std::string_view langue) {
    const auto& langues = i18n::languesDisponibles();
    if (std::find(langues.begin(), langues.end(), langue) == langues.end()) {
        throw std::invalid_argument("langue inconnue : " + std::string(langue));
    }
    return i18n::Localisation(std::string(langue));
}

std::string titreDe(const Json& note, const i18n::Localisation& loc) {
    return titreAffiche(note, loc.traduire("note.photos"), loc.traduire("note.sansTitre"));
}

// The tile line of each model part with wires of some length: how many wires
// and their summed totals, keyed by part id.
Json resumesFils(const Json& blocs) {
    Json resumes = Json::object();
    for (const Json& carte : blocs) {
        if (!estCarteMedia(carte)) continue;
        for (const Json* partie : partiesBrutes(carte)) {
            if (genrePartie(*partie) != GenrePartie::Maquette) continue;
            auto partId = texteOpt(*partie, "id");
            const Json& fils = listeDe(*partie, "fils");
            // A part without an id could not be looked up by the page, so it gets no summary.
            if (!partId || fils.empty()) continue;
            double metres = 0;
            for (const Json& fil : fils) metres += longueurTotale(fil);
            // `nombre` counts all the part's wires, even those of zero length, but a part whose
            // total is zero gets no entry. Two wires of 1.5 and 2 give {nombre: 2, metres: 3.5}.
            if (metres <= 0) continue;
            resumes[*partId] = {{"nombre", fils.size()}, {"metres", metres}};
        }
    }
    return resumes;
}

}  // namespace

Json vueNote(Depot& depot, std::string_view id, std::string_view langue) {
    auto loc = localisation(langue);
    auto note = depot.lire(id);
    if (!note) return nullptr;

    const Json& blocs = listeDe(*note, "blocs");
    const auto vue = cartes::vueGroupes(blocs);
    Json items = Json::array();
    for (const auto& element : vue.elements) {
        if (element.estGroupe) {
            // For a group, `index` points into vue.groupes, whose header and members are positions
            // in `blocs`; for a single card it points into `blocs` directly.
            const auto& groupe = vue.groupes[element.index];
            Json membres = Json::array();
            for (std::size_t m : groupe.membres) membres.push_back(blocs[m]);
            items.push_back({{"groupe", blocs[groupe.entete]}, {"membres", std::move(membres)}});
        } else {
            items.push_back({{"carte", blocs[element.index]}});
        }
    }
    Json formes = Json::object();
    for (const Json& carte : blocs) {
        auto carteId = texteOpt(carte, "id");
        // A card without an id still appears in `items` but has no entry here.
        if (!carteId) continue;
        formes[*carteId] =
            balisage::formeAffichage(texteDe(carte, "texte"), texteOpt(carte, "html"));
    }
    // Worked out before the return, whose first element moves the note away; a title computed
    // inside that list would read an emptied record.
    Json titre = titreDe(*note, loc);
    Json fils = resumesFils(blocs);
    return Json{{"note", std::move(*note)},  {"titre", std::move(titre)},
                {"items", std::move(items)}, {"formes", std::move(formes)},
                {"plis", depot.plis(id)},    {"fils", std::move(fils)}};
}

std::optional<std::string> titreAfficheNote(Depot& depot, std::string_view id,
                                            std::string_view langue) {
    auto loc = localisation(langue);
    auto note = depot.lire(id);
    if (!note) return std::nullopt;
    return titreDe(*note, loc);
}

}  // namespace fieldleaf
