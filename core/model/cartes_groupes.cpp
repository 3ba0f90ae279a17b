// Placing cards, grouping and ungrouping.

#include <algorithm>

#include "core/model/cartes.hpp"
#include "core/model/cartes_outils.hpp"
#include "core/model/identifiants.hpp"

namespace fieldleaf::cartes {

using detail::blocsDe;
using detail::blocsPourAjout;
using detail::contient;
using detail::indexCarte;

namespace {

// Moves the element at `de` so that it ends at exactly `vers`.
template <typename T>
void deplacer(std::vector<T>& liste, std::size_t de, std::size_t vers) {
    // The range between the two positions is rotated by one, which keeps the order of the others.
    // In [a, b, c, d], moving 0 to 2 gives [b, c, a, d]; moving 3 to 1 takes the other branch and
    // gives [a, d, b, c].
    if (de < vers) {
        std::rotate(liste.begin() + static_cast<std::ptrdiff_t>(de),
                    liste.begin() + static_cast<std::ptrdiff_t>(de + 1),
                    liste.begin() + static_cast<std::ptrdiff_t>(vers + 1));
    } else {
        std::rotate(liste.begin() + static_cast<std::ptrdiff_t>(vers),
                    liste.begin() + static_cast<std::ptrdiff_t>(de),
                    liste.begin() + static_cast<std::ptrdiff_t>(de + 1));
    }
}

template <typename T, typename Predicat>
bool placerDans(std::vector<T>& conteneur, Predicat estLaCarte, long index) {
    const auto trouve = std::find_if(conteneur.begin(), conteneur.end(), estLaCarte);
    if (trouve == conteneur.end()) return false;
    const auto actuel = static_cast<std::size_t>(trouve - conteneur.begin());
    // The container holds at least the element just found, so `dernier` is not negative and the
    // clamp has a valid range. Among four elements, an index of -5 becomes 0 and 99 becomes 3.
    const long dernier = static_cast<long>(conteneur.size()) - 1;
    const auto cible = static_cast<std::size_t>(std::clamp(index, 0L, dernier));
    if (cible == actuel) return false;
    deplacer(conteneur, actuel, cible);
    return true;
}

}  // namespace

// Only the view, made of positions in `blocs`, is reordered at first; the cards themselves are
// rewritten at the end, and only if something moved. `index` counts within the container, not
// within the whole list of cards.
bool placer(Json& note, const std::string& id, long index) {
    Json* blocs = blocsDe(note);
    if (!blocs) return false;
    const auto position = indexCarte(*blocs, id);
    if (!position) return false;
    VueGroupes vue = vueGroupes(*blocs);
    bool change = false;
    bool membre = false;
    for (auto& groupe : vue.groupes) {
        // Groups are searched first: a card that is a member moves among the members and cannot
        // leave its group this way.
        if (std::find(groupe.membres.begin(), groupe.membres.end(), *position) ==
            groupe.membres.end()) {
            continue;
        }
        membre = true;
        change = placerDans(
            groupe.membres, [&](std::size_t i) { return i == *position; }, index);
        break;
    }
    if (!membre) {
        change = placerDans(
            vue.elements,
            [&](const VueGroupes::Element& e) {
                // A group is recognised by its header, so moving the header carries the members
                // along, while a free card is compared by its own position.
                return e.estGroupe ? vue.groupes[e.index].entete == *position
                                   : e.index == *position;
            },
            index);
    }
    if (!change) return false;
    *blocs = aplatir(*blocs, vue);
    return true;
}

std::string grouper(Json& note, const std::vector<std::string>& ids, const OptionsGroupe& options) {
    Json& blocs = blocsPourAjout(note);
    // An id that matches no header counts as no group at all: a new one is then created, under a
    // new id.
    const bool existe =
        options.groupe && std::any_of(blocs.begin(), blocs.end(), [&](const Json& carte) {
            return estEntete(carte) && texteEgal(carte, "id", *options.groupe);
        });
    std::string groupeId;
    if (existe) {
        groupeId = *options.groupe;
    } else {
        groupeId = nouvelId();
        Json entete = Json::object();
        entete["id"] = groupeId;
        entete["type"] = "groupe";
        entete["texte"] = options.titre ? std::string(rogner(*options.titre)) : std::string();

        // The new group stands where the first selected card, or its group, stood.
        const VueGroupes vue = vueGroupes(blocs);
        // Finds the first element that is a selected card or a group with a selected member. When
        // nothing matches, `place` is the end and the header goes last.
        const auto place =
            std::find_if(vue.elements.begin(), vue.elements.end(), [&](const auto& element) {
                if (!element.estGroupe) return contient(ids, blocs[element.index]);
                const auto& membres = vue.groupes[element.index].membres;
                return std::any_of(membres.begin(), membres.end(),
                                   [&](std::size_t m) { return contient(ids, blocs[m]); });
            });
        VueGroupes avecNouveau = vue;
        Json liste = blocs;
        // The header is appended so that the positions held in the view stay valid. With five
        // cards it becomes position 5, the `entete` given to the new group below.
        liste.push_back(entete);
        // The size is read before the push_back that follows, which makes it the index the new
        // group is about to get.
        VueGroupes::Element nouveau{true, avecNouveau.groupes.size()};
        avecNouveau.groupes.push_back({liste.size() - 1, {}});
        // `place` belongs to `vue`, not to its copy, so it is turned into an offset before being
        // applied there.
        avecNouveau.elements.insert(avecNouveau.elements.begin() + (place - vue.elements.begin()),
                                    nouveau);
        blocs = aplatir(liste, avecNouveau);
    }

    Json restantes = Json::array();
    Json deplacees = Json::array();
    // Cards are moved out of `blocs`, which holds emptied values until it is replaced below;
    // nothing may read it in between. The selected cards keep the order they have in the note, not
    // the order of `ids`.
    for (Json& carte : blocs) {
        // A header listed in `ids` is passed over, so a group is not put inside another.
        if (!estEntete(carte) && contient(ids, carte)) {
            carte["groupe"] = groupeId;
            deplacees.push_back(std::move(carte));
        } else {
            restantes.push_back(std::move(carte));
        }
    }
    for (Json& carte : deplacees) restantes.push_back(std::move(carte));
    blocs = std::move(restantes);
    // The selected cards are at the end of the note at this point; normalising brings them to
    // their group.
    normaliserDisposition(note);
    return groupeId;
}

bool sortirDuGroupe(Json& note, const std::vector<std::string>& ids) {
    Json* blocs = blocsDe(note);
    if (!blocs) return false;
    // The new list is built from copies, so `blocs` is still intact if no card turns out to leave
    // a group.
    const VueGroupes vue = vueGroupes(*blocs);
    Json liste = Json::array();
    bool change = false;
    for (const auto& element : vue.elements) {
        if (!element.estGroupe) {
            // A free card is kept as it is, even when it is listed in `ids`; it does not count as
            // a change.
            liste.push_back((*blocs)[element.index]);
            continue;
        }
        const auto& groupe = vue.groupes[element.index];
        liste.push_back((*blocs)[groupe.entete]);
        Json sortantes = Json::array();
        for (std::size_t membre : groupe.membres) {
            Json carte = (*blocs)[membre];
            if (contient(ids, carte)) {
                // Without its `groupe`, the card is free; it waits in `sortantes` until the
                // remaining members are written.
                carte.erase("groupe");
                sortantes.push_back(std::move(carte));
            } else {
                liste.push_back(std::move(carte));
            }
        }
        change = change || !sortantes.empty();
        // Placed after the last remaining member, in their former order: a header G with a, b, c,
        // from which a and b leave, becomes G, c, a, b. A group that loses all its members keeps
        // its header.
        for (Json& carte : sortantes) liste.push_back(std::move(carte));
    }
    if (!change) return false;
    *blocs = std::move(liste);
    return true;
}

}  // namespace fieldleaf::cartes
