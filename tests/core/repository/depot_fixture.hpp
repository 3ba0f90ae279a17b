#pragma once

// A repository on a fresh database in a temporary folder, with a clock that
// only moves when told, and a count of change notifications.

#include <gtest/gtest.h>

#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"
#include "tests/support/dossier_temporaire.hpp"

namespace fieldleaf::test {

// 2025-03-01T08:15:30.123Z
inline constexpr std::int64_t kDebut = 1'740'816'930'123;
inline constexpr std::int64_t kJourMs = 86'400'000;

class DepotTest : public ::testing::Test {
  protected:
    DossierTemporaire dossier;
    HorlogeReglable horloge{kDebut};
    Stockage stockage{dossier.chemin()};
    Depot depot{stockage, horloge};
    int notifications = 0;

    void SetUp() override {
        depot.ouvrir();
        depot.surChangement([this] { ++notifications; });
    }

    Json stockee(std::string_view id) {
        auto note = stockage.lireNote(id);
        EXPECT_TRUE(note) << id;
        return note ? *note : Json();
    }

    // A file stored directly, as another device would have sent it.
    std::string fichier(std::string_view octets, std::string type = "pdf") {
        std::string hash = sha256Hex(octets);
        stockage.ecrireFichier(Json{{"hash", hash}, {"type", type}, {"taille", octets.size()}},
                               octets);
        return hash;
    }
};

}  // namespace fieldleaf::test
