/*
 * Sorts a note's cards into groups and free cards, then rewrites the list so that members follow
 * their header. A view holds positions, not cards, so it is valid only for the exact `blocs` it
 * was computed from.
 */
#include "core/model/vue_groupes.hpp"

#include <map>
#include <string>

namespace fieldleaf::cartes {

bool estEntete(const Json& carte) {
    return texteEgal(carte, "type", "groupe");
}

// Headers are collected first so that a member placed before its header is still found. For [a in
// G, header G, b], the group gets member 0 and the top level becomes the group, then card 2.
VueGroupes vueGroupes(const Json& blocs) {
    VueGroupes vue;
    if (!blocs.is_array()) return vue;
    for (std::size_t i = 0; i < blocs.size(); ++i) {
        const Json& carte = blocs[i];
        if (estEntete(carte)) {
            vue.elements.push_back({true, vue.groupes.size()});
            vue.groupes.push_back({i, {}});
            continue;
        }
        vue.elements.push_back({false, i});
    }
    // A repeated header id gathers its members under the first header with it.
    std::map<std::string, std::size_t, std::less<>> entreeParId;
    for (std::size_t g = 0; g < vue.groupes.size(); ++g) {
        const std::string id = texteDe(blocs[vue.groupes[g].entete], "id");
        // A header without an id gets no entry and stays an empty group.
        if (!id.empty()) entreeParId.try_emplace(id, g);
    }
    std::vector<VueGroupes::Element> elements;
    for (const auto& element : vue.elements) {
        if (!element.estGroupe) {
            const auto groupe = texteOpt(blocs[element.index], "groupe");
            const auto trouve = groupe ? entreeParId.find(*groupe) : entreeParId.end();
            if (trouve != entreeParId.end()) {
                vue.groupes[trouve->second].membres.push_back(element.index);
                continue;
            }
        }
        elements.push_back(element);
    }
    vue.elements = std::move(elements);
    return vue;
}

// Each card is a header, a member or free, so none is lost or doubled. The example above comes out
// in the order 1, 0, 2.
Json aplatir(const Json& blocs, const VueGroupes& vue) {
    Json liste = Json::array();
    for (const auto& element : vue.elements) {
        if (!element.estGroupe) {
            liste.push_back(blocs[element.index]);
            continue;
        }
        const auto& groupe = vue.groupes[element.index];
        liste.push_back(blocs[groupe.entete]);
        for (std::size_t membre : groupe.membres) liste.push_back(blocs[membre]);
    }
    return liste;
}

void normaliserDisposition(Json& note) {
    Json* blocs = champ(note, "blocs");
    if (!blocs || !blocs->is_array()) return;
    bool groupes = false;
    for (const Json& carte : *blocs) {
        // Even a null `groupe` counts, so that it gets removed below.
        if (estEntete(carte) || champ(carte, "groupe")) groupes = true;
    }
    if (!groupes) return;
    const VueGroupes vue = vueGroupes(*blocs);
    // Removing a field moves no card, so the view's indexes still hold when the list is flattened
    // afterwards.
    for (const auto& element : vue.elements) {
        if (!element.estGroupe) retirerChamp((*blocs)[element.index], "groupe");
    }
    *blocs = aplatir(*blocs, vue);
}

}  // namespace fieldleaf::cartes
