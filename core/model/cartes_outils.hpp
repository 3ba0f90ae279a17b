#pragma once

// Helpers shared by the card operations.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/record.hpp"

namespace fieldleaf::cartes::detail {

// The note's card list, or null when the note has none of the right kind.
Json* blocsDe(Json& note);

// The card list to add to; created when absent, an error when it is something
// else (overwriting it would lose what it holds).
Json& blocsPourAjout(Json& note);

std::optional<std::size_t> indexCarte(const Json& blocs, std::string_view id);

bool contient(const std::vector<std::string>& ids, const Json& carte);

// Card built from a part descriptor: `type` "photo" unless the descriptor is a
// PDF or a model, then the descriptor's fields except its id.
void copierDescripteur(Json& carte, const Json& descripteur);

}  // namespace fieldleaf::cartes::detail
