// Adding, editing and removing cards.

#include "core/model/cartes.hpp"
#include "core/model/cartes_outils.hpp"
#include "core/model/identifiants.hpp"
#include "core/model/parties.hpp"

namespace fieldleaf::cartes {

using detail::blocsDe;
using detail::blocsPourAjout;
using detail::indexCarte;

namespace {

// Gives the card an empty text whatever its type, so a caller that needs a text of its own goes
// through insererApres instead. The card returned is a copy; editing it does not change the note.
Json ajouterALaFin(Json& note, Json carte, const std::optional<std::string>& groupe) {
    Json& blocs = blocsPourAjout(note);
    carte["texte"] = "";
    if (groupe) carte["groupe"] = *groupe;
    blocs.push_back(carte);
    if (!groupe) return carte;
    // A grouped card belongs at the end of its group, not of the note; naming a
    // group the note lacks leaves it free.
    normaliserDisposition(note);
    // Normalising may have moved the card or changed its group, so it is looked up by id and
    // returned as it now stands, not as it was built.
    return *trouverCarte(note, carte["id"].get<std::string>());
}

Json carteDeType(const char* type) {
    Json carte = Json::object();
    carte["id"] = nouvelId();
    carte["type"] = type;
    return carte;
}

Json insererApres(Json& note, Json carte, const std::string& id) {
    Json& blocs = blocsPourAjout(note);
    // `id` is first tried as a top-level card, then as a part, in which case the card holding that
    // part gives the position. An id found neither way puts the new card at the end.
    std::optional<std::size_t> index = indexCarte(blocs, id);
    if (!index) {
        if (auto trouvee = trouverPartie(note, id)) index = trouvee.indexCarte;
    }
    if (!index) {
        blocs.push_back(carte);
        return carte;
    }
    // Taking over the neighbour's group keeps the new card inside it; without this a card inserted
    // between two members would be a free one. The pointer must not be used after the insertion
    // below, which can move the cards in memory.
    if (const Json* groupe = champ(blocs[*index], "groupe"); groupe && groupe->is_string()) {
        carte["groupe"] = *groupe;
    }
    // With the last card as neighbour, index + 1 equals the size and the insertion is an append.
    blocs.insert(blocs.begin() + static_cast<std::ptrdiff_t>(*index + 1), carte);
    return carte;
}

}  // namespace

Json ajouterTexte(Json& note, const std::optional<std::string>& groupe) {
    return ajouterALaFin(note, carteDeType("texte"), groupe);
}

Json ajouterPhoto(Json& note, const std::string& cle, const std::optional<std::string>& groupe) {
    Json carte = carteDeType("photo");
    carte["cle"] = cle;
    return ajouterALaFin(note, std::move(carte), groupe);
}

Json ajouterPdf(Json& note, const std::string& cle, const std::string& nom,
                const std::optional<std::string>& groupe) {
    Json carte = carteDeType("pdf");
    carte["cle"] = cle;
    carte["nom"] = nom;
    return ajouterALaFin(note, std::move(carte), groupe);
}

Json ajouterMaquette(Json& note, const std::string& cle, const std::string& nom,
                     std::int64_t taille, const std::optional<std::string>& groupe) {
    Json carte = carteDeType("maquette");
    carte["cle"] = cle;
    carte["nom"] = nom;
    carte["taille"] = taille;
    return ajouterALaFin(note, std::move(carte), groupe);
}

Json ajouterTexteApres(Json& note, const std::string& id, const std::string& texte) {
    Json carte = carteDeType("texte");
    // Set here because insererApres leaves the text alone, unlike ajouterALaFin, which empties it.
    carte["texte"] = texte;
    return insererApres(note, std::move(carte), id);
}

Json ajouterImageApres(Json& note, const std::string& cle, const std::string& id,
                       const std::string& commentaire) {
    Json carte = carteDeType("photo");
    carte["cle"] = cle;
    carte["texte"] = commentaire;
    return insererApres(note, std::move(carte), id);
}

bool texte(Json& note, const std::string& id, const std::string& texte) {
    Json* carte = trouverCarte(note, id);
    if (!carte || !carte->is_object() || texteEgal(*carte, "texte", texte)) return false;
    (*carte)["texte"] = texte;
    // The markup was made for the previous text and would contradict the new one.
    carte->erase("html");
    return true;
}

bool texteRiche(Json& note, const std::string& id, const std::string& texte,
                const std::optional<std::string>& html) {
    Json* carte = trouverCarte(note, id);
    if (!carte || !carte->is_object()) return false;
    // An empty markup stores as no markup, so asking for it again changes nothing.
    const bool avecHtml = html && !html->empty();
    const Json* actuel = champ(*carte, "html");
    // With a markup asked for, the stored one must be a string equal to it; with none asked for,
    // there must be none stored. Both this and the text have to match for the call to count as no
    // change.
    const bool memeHtml = avecHtml ? actuel && actuel->is_string() && *actuel == *html : !actuel;
    if (texteEgal(*carte, "texte", texte) && memeHtml) return false;
    (*carte)["texte"] = texte;
    if (avecHtml) {
        (*carte)["html"] = *html;
    } else {
        carte->erase("html");
    }
    return true;
}

std::optional<Json> supprimerBloc(Json& note, const std::string& id) {
    Json* blocs = blocsDe(note);
    // The lookup comes before any rewriting, so an unknown id leaves the note exactly as it was.
    if (!blocs || !indexCarte(*blocs, id)) return std::nullopt;
    *blocs = aplatir(*blocs, vueGroupes(*blocs));
    // Flattening puts the cards in displayed order, which can shift them, so an index taken before
    // it could point at another card.
    const std::size_t index = *indexCarte(*blocs, id);
    // Copied before the erase below, since the removed card is the return value.
    Json carte = (*blocs)[index];
    if (estEntete(carte)) {
        // Members must lose their reference along with the header, or they would name a group that
        // no longer exists. They keep their positions in the list.
        for (Json& autre : *blocs) {
            if (texteEgal(autre, "groupe", id)) autre.erase("groupe");
        }
    }
    blocs->erase(blocs->begin() + static_cast<std::ptrdiff_t>(index));
    return carte;
}

}  // namespace fieldleaf::cartes
