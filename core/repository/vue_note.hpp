#pragma once

// Views of one note for the note screen, computed in the core so that the
// page holds no note rule.

#include <optional>
#include <string>
#include <string_view>

#include "core/model/record.hpp"

namespace fieldleaf {

class Depot;

// {note, titre (display title), items: [{groupe: header, membres: [cards]} or
// {carte: card}], formes: {card id: display-form markup}, plis: [ids]}, or
// null when the note does not exist. Throws std::invalid_argument for a
// language that is not an interface language.
Json vueNote(Depot& depot, std::string_view id, std::string_view langue);

// The note's display title in the language; nullopt when the note does not exist.
std::optional<std::string> titreAfficheNote(Depot& depot, std::string_view id,
                                            std::string_view langue);

}  // namespace fieldleaf
