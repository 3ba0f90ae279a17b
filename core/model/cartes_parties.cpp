// Merging cards into one card with several parts, splitting them again and
// reordering the parts of a card.

#include <algorithm>
#include <utility>

#include "core/model/cartes.hpp"
#include "core/model/cartes_outils.hpp"
#include "core/model/parties.hpp"

namespace fieldleaf::cartes {

using detail::blocsDe;
using detail::contient;
using detail::copierDescripteur;

namespace {

// Every descriptor but the first, which is the card's own media.
Json suiteDe(const std::vector<Json>& parties) {
    // Starting at 1 gives an empty list for zero or one part; callers write `suite` only when
    // there are at least two.
    Json suite = Json::array();
    for (std::size_t i = 1; i < parties.size(); ++i) suite.push_back(parties[i]);
    return suite;
}

}  // namespace

// Merges the chosen cards into one that takes the id and place of the first of them in the
// flattened list, whatever the order of `ids`. The note's list is replaced only in the last step,
// after all reads from the working copy.
std::optional<std::string> fusionner(
    Json& note, const std::vector<std::string>& ids,
    const std::function<std::string(const Json& carte)>& balisageRiche) {
    Json* blocsNote = blocsDe(note);
    if (!blocsNote) return std::nullopt;
    Json blocs = aplatir(*blocsNote, vueGroupes(*blocsNote));

    std::vector<std::size_t> choisies;
    for (std::size_t i = 0; i < blocs.size(); ++i) {
        if (!estEntete(blocs[i]) && contient(ids, blocs[i])) choisies.push_back(i);
    }
    // The loop runs over cards, not ids, so an id given twice counts once and cannot make a merge
    // by itself.
    if (choisies.size() < 2) return std::nullopt;

    const Json& premiere = blocs[choisies.front()];
    std::vector<Json> parties;
    std::vector<const Json*> avecTexte;
    bool riche = false;
    for (std::size_t i : choisies) {
        // Parts are gathered before the blank-text test, so a photo without a caption still brings
        // its media.
        for (Json& partie : partiesDe(blocs[i])) parties.push_back(std::move(partie));
        if (estBlanc(texteDe(blocs[i], "texte"))) continue;
        avecTexte.push_back(&blocs[i]);
        if (!texteDe(blocs[i], "html").empty()) riche = true;
    }

    Json fusion = Json::object();
    fusion["id"] = premiere["id"];
    if (parties.empty()) {
        fusion["type"] = "texte";
    } else {
        copierDescripteur(fusion, parties.front());
    }
    std::string texte;
    for (const Json* carte : avecTexte) {
        // The separator goes between texts only: "a", a blank card and "b" give "a\nb".
        if (carte != avecTexte.front()) texte.push_back('\n');
        texte += texteDe(*carte, "texte");
    }
    fusion["texte"] = texte;
    // One card with markup makes the whole result rich. Every card with text then goes through
    // `balisageRiche`, plain ones included, or their text would be missing from `html`. The pieces
    // are joined with no separator.
    if (riche) {
        std::string html;
        for (const Json* carte : avecTexte) html += balisageRiche(*carte);
        fusion["html"] = html;
    }
    if (const Json* groupe = champ(premiere, "groupe"); groupe && groupe->is_string()) {
        fusion["groupe"] = *groupe;
    }
    if (parties.size() > 1) fusion["suite"] = suiteDe(parties);

    const std::string id = premiere["id"].get<std::string>();
    Json resultat = Json::array();
    for (std::size_t i = 0; i < blocs.size(); ++i) {
        // With cards 1 and 3 chosen out of 0 to 4, the result is 0, merged, 2, 4. Only unchosen
        // cards are moved out.
        if (i == choisies.front()) {
            resultat.push_back(fusion);
        } else if (std::find(choisies.begin(), choisies.end(), i) == choisies.end()) {
            resultat.push_back(std::move(blocs[i]));
        }
    }
    *blocsNote = std::move(resultat);
    return id;
}

bool defusionner(Json& note, const std::vector<std::string>& ids) {
    Json* blocs = blocsDe(note);
    if (!blocs) return false;
    const auto aScinder = [&](const Json& carte) {
        return contient(ids, carte) && partiesBrutes(carte).size() > 1;
    };
    // Checked first so that a call with nothing to split leaves the list as it is and returns
    // false.
    if (std::none_of(blocs->begin(), blocs->end(), aScinder)) return false;

    Json resultat = Json::array();
    for (Json& carte : *blocs) {
        if (!aScinder(std::as_const(carte))) {
            resultat.push_back(std::move(carte));
            continue;
        }
        // The later parts and the group are copied out now: `suite` is erased and the card moved
        // away below, which would leave `groupe` pointing into a moved value.
        const Json suite = carte["suite"];
        const Json* groupe = champ(carte, "groupe");
        const Json groupeDeLaCarte = groupe && groupe->is_string() ? *groupe : Json();
        carte.erase("suite");
        // The first card keeps its id, text, markup and own media; it loses only `suite`.
        resultat.push_back(std::move(carte));
        for (const Json& entree : suite) {
            if (!entree.is_object()) continue;
            Json nouvelle = Json::object();
            // Each later part becomes a card under the id it already had as a part.
            nouvelle["id"] = entree.contains("id") ? entree["id"] : Json("");
            nouvelle["type"] =
                genrePartie(entree) == GenrePartie::Photo ? Json("photo") : entree["type"];
            for (const auto& [cle, valeur] : entree.items()) {
                if (cle != "id" && cle != "type") nouvelle[cle] = valeur;
            }
            // Set after the copy, so a split-off card starts with empty text even if its entry
            // held a `texte`; the merged text stays on the first card.
            nouvelle["texte"] = "";
            if (!groupeDeLaCarte.is_null()) nouvelle["groupe"] = groupeDeLaCarte;
            resultat.push_back(std::move(nouvelle));
        }
    }
    *blocs = std::move(resultat);
    return true;
}

// Positions count the card's own media as 0 and the entries of `suite` from 1. Out-of-range or
// equal positions change nothing and return false.
bool deplacerPartie(Json& note, const std::string& id, long de, long vers) {
    Json* carte = trouverCarte(note, id);
    if (!carte || !estCarteMedia(*carte)) return false;
    std::vector<Json> parties = partiesDe(*carte);
    const auto nombre = static_cast<long>(parties.size());
    if (de < 0 || vers < 0 || de >= nombre || vers >= nombre || de == vers) return false;

    Json deplacee = std::move(parties[static_cast<std::size_t>(de)]);
    parties.erase(parties.begin() + de);
    // `vers` is the final position, applied after the removal: moving 0 to 2 in A, B, C leaves B,
    // C, then gives B, C, A. It is at most the shortened size, so the insertion point is valid.
    parties.insert(parties.begin() + vers, std::move(deplacee));
    // The card keeps its id: the part that leaves the first place takes the id
    // of the part that now stands first.
    for (std::size_t i = 1; i < parties.size(); ++i) {
        // Example: with card id 1 and parts 1, 2, 3, moving the first to the end gives 2, 3, 1.
        // The last part becomes 2 and the front one is stored under the card's id 1, so ids stay
        // distinct.
        if (parties[i]["id"] == (*carte)["id"]) parties[i]["id"] = parties.front()["id"];
    }

    // The card is built anew rather than patched, so that no media field of the former first part
    // lingers beside the new one.
    Json nouvelle = Json::object();
    nouvelle["id"] = (*carte)["id"];
    copierDescripteur(nouvelle, parties.front());
    nouvelle["texte"] = carte->contains("texte") ? (*carte)["texte"] : Json("");
    for (const char* cle : {"html", "groupe"}) {
        if (const Json* valeur = champ(*carte, cle)) nouvelle[cle] = *valeur;
    }
    if (parties.size() > 1) nouvelle["suite"] = suiteDe(parties);
    *carte = std::move(nouvelle);
    return true;
}

}  // namespace fieldleaf::cartes
