#pragma once

// The file work behind the host commands, with no Qt: written and tested on
// plain folders. Failures throw ErreurCommande (an Erreur with its code)
// whose text is what the bridge documents.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/erreur.hpp"
#include "core/base/octets.hpp"

namespace fieldleaf {

class Recus;

class ErreurCommande : public Erreur {
  public:
    using Erreur::Erreur;
};

// Takes paths from the front of the queue until one names a readable regular
// file; none when the queue runs out. Other paths are dropped. The file is
// read later, by whoever imports it.
std::optional<std::filesystem::path> prochainFichierRecu(Recus& recus);

}  // namespace fieldleaf
