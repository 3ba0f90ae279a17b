#pragma once

// Media cards ("photo", "pdf", "maquette") hold parts: the card's own media
// first (its id is the card's id), then the entries of `suite`. Entries of a
// `suite` that are not objects, or a `suite` that is not a list, hold no part.

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/model/record.hpp"

namespace fieldleaf {

enum class GenrePartie { Photo, Pdf, Maquette };

// A part is a PDF or a model by its `type`; anything else is a photo.
GenrePartie genrePartie(const Json& partie);

bool estCarteMedia(const Json& carte);

// The parts as they stand: the card itself, then the object entries of `suite`.
std::vector<const Json*> partiesBrutes(const Json& carte);
std::vector<Json*> partiesBrutes(Json& carte);

// The part's descriptor: the fields of its kind in their fixed order, nothing else.
Json descripteurPartie(const Json& partie);

// The descriptors of a card's parts, in order; empty for a card that is not media.
std::vector<Json> partiesDe(const Json& carte);

// Where a part id was found: the top-level card holding it and the part itself
// (the card when the id is the card's own media). Both null when not found.
struct PartieTrouvee {
    Json* carte = nullptr;
    Json* partie = nullptr;
    std::size_t indexCarte = 0;
    explicit operator bool() const { return partie != nullptr; }
};

struct PartieTrouveeConst {
    const Json* carte = nullptr;
    const Json* partie = nullptr;
    std::size_t indexCarte = 0;
    explicit operator bool() const { return partie != nullptr; }
};

// Searches the parts of every media card of the note, in card order.
PartieTrouvee trouverPartie(Json& note, std::string_view partId);
PartieTrouveeConst trouverPartie(const Json& note, std::string_view partId);

// The top-level card with this id, or null.
Json* trouverCarte(Json& note, std::string_view carteId);
const Json* trouverCarte(const Json& note, std::string_view carteId);

}  // namespace fieldleaf
