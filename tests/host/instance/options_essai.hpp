#pragma once

// The instance the instance tests start: the hub's owner, `fils` workers.

#include <filesystem>

#include "host/instance/instance.hpp"

namespace fieldleaf::test {

inline OptionsInstance optionsEssai(const std::filesystem::path& donnees,
                                    Proprietaire p = Proprietaire::relais, std::size_t fils = 1) {
    OptionsInstance o;
    o.donnees = donnees;
    o.proprietaire = p;
    o.filsTravail = fils;
    return o;
}

}  // namespace fieldleaf::test
