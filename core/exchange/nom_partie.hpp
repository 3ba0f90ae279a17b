#pragma once

// The name a media part shows, or the kind's default when it has none:
// the note file's members and the print layout name parts alike.

#include <string>
#include <string_view>

#include "core/model/record.hpp"

namespace fieldleaf::echange {

inline std::string nomPartieOu(const Json& partie, std::string_view defaut) {
    std::string nom = texteDe(partie, "nom");
    return nom.empty() ? std::string(defaut) : nom;
}

}  // namespace fieldleaf::echange
