#pragma once

// Operations on the cards of one note held in memory. They touch no storage
// and no clock: the repository runs them, then normalises the layout,
// recomputes the search text, stamps and stores the note. Each one reports
// whether it changed anything (false / nullopt leaves the note as it was), so
// that a no-op causes no write.
//
// Card ids name top-level cards; part ids may also name an entry of a card's
// `suite`. Operations that must add a card throw std::invalid_argument when
// the note or its `blocs` is not of the right kind, rather than overwrite it;
// the others answer "no change" on such a note.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/model/record.hpp"
#include "core/model/vue_groupes.hpp"

namespace fieldleaf::cartes {

// Adding cards: appended at the end (then to the end of the group when one is
// given); the new card is returned.
Json ajouterTexte(Json& note, const std::optional<std::string>& groupe);
Json ajouterPhoto(Json& note, const std::string& cle, const std::optional<std::string>& groupe);
Json ajouterPdf(Json& note, const std::string& cle, const std::string& nom,
                const std::optional<std::string>& groupe);
Json ajouterMaquette(Json& note, const std::string& cle, const std::string& nom,
                     std::int64_t taille, const std::optional<std::string>& groupe);

// Inserted directly after the card that has or holds `id` (in its group), or
// at the end when there is none.
Json ajouterTexteApres(Json& note, const std::string& id, const std::string& texte);
Json ajouterImageApres(Json& note, const std::string& cle, const std::string& id,
                       const std::string& commentaire);

// Plain text: drops the formatted twin.
bool texte(Json& note, const std::string& id, const std::string& texte);
// Text with its formatted twin; an empty or absent markup removes `html`.
bool texteRiche(Json& note, const std::string& id, const std::string& texte,
                const std::optional<std::string>& html);

// Removes a top-level card; a removed header frees its members in place.
std::optional<Json> supprimerBloc(Json& note, const std::string& id);

// Moves a card to `index` (clamped) within its container: its group's members
// for a member, the top-level items otherwise (a header moves its group).
bool placer(Json& note, const std::string& id, long index);

struct OptionsGroupe {
    std::optional<std::string> groupe;  // an existing group to add to
    std::optional<std::string> titre;   // title of a new group
};

// Moves the cards into a group (existing or new) and returns its id.
std::string grouper(Json& note, const std::vector<std::string>& ids, const OptionsGroupe& options);

// Takes the cards out of their groups, right after the group they left.
bool sortirDuGroupe(Json& note, const std::vector<std::string>& ids);

// Merges the cards into one card with several parts, in place of the first;
// `balisageRiche` gives a card's display-form markup.
std::optional<std::string> fusionner(
    Json& note, const std::vector<std::string>& ids,
    const std::function<std::string(const Json& carte)>& balisageRiche);

// Splits each listed media card into one card per part.
bool defusionner(Json& note, const std::vector<std::string>& ids);

// Reorders the parts of a media card; the card keeps its id.
bool deplacerPartie(Json& note, const std::string& id, long de, long vers);

struct Dessin {
    std::string cle;  // the drawn picture
    Json traits;      // its strokes
};

// Applies (or, without strokes, removes) a drawing on a photo part. The
// undrawn picture stays in `origine` however many times it is drawn on.
// Throws std::invalid_argument when the strokes are neither a list nor null.
bool enregistrerDessin(Json& note, const std::string& partId, const std::optional<Dessin>& dessin);

// Replaces the wire list of a model part; throws std::invalid_argument when
// `fils` is not a list.
bool definirFils(Json& note, const std::string& partId, const Json& fils);

// Writes the wire summary of a model part into its text card, creating the
// card after the model card when needed; returns that card's id.
std::optional<std::string> definirRecap(Json& note, const std::string& partId,
                                        const std::string& texte);

// Rewrites the summary card of a model part when it exists (never creates
// one), so that it follows every change of the wires; whether it changed.
bool majRecap(Json& note, const std::string& partId, const std::string& texte);

}  // namespace fieldleaf::cartes
