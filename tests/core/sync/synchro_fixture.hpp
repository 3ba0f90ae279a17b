#pragma once

// The sync handler over a repository on a fresh SQLite file in a temporary
// folder, with a watcher whose delays are short; the io_context is run by the
// test itself, so time-outs are real but brief.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include <boost/asio/io_context.hpp>

#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"
#include "core/sync/gestionnaire_synchro.hpp"
#include "core/sync/veille.hpp"

namespace fieldleaf::test {

using namespace std::chrono_literals;

inline constexpr std::int64_t kDebut = 1'740'816'930'123;
inline const std::string kCode = "ABCD2345";
// What a handled request answers.
inline const Json kOk = {{"ok", true}};

class Temporaire {
  public:
    Temporaire() {
        // A new id per object keeps tests that run at the same time out of each other's folders.
        chemin_ = std::filesystem::temp_directory_path() / ("fieldleaf-synchro-" + nouvelId());
        std::filesystem::create_directories(chemin_);
    }
    ~Temporaire() {
        std::error_code ignore;
        // The overload with an error code does not throw on a file system error, which matters in
        // a destructor.
        std::filesystem::remove_all(chemin_, ignore);
    }
    const std::filesystem::path& chemin() const { return chemin_; }

  private:
    std::filesystem::path chemin_;
};

// "000001740816930123:00000:<device>" shapes, ordered by `ms`.
inline std::string tampon(std::int64_t ms, std::string_view appareil = "telephone") {
    // Zero padding makes text order follow number order: tampon(10) gives
    // "000000000000010:00000:telephone", which sorts after tampon(5).
    char t[32];
    std::snprintf(t, sizeof t, "%015lld:%05d:", static_cast<long long>(ms), 0);
    return t + std::string(appareil);
}

// The dates are the same for each note, so in a merge test the stamp is what tells two versions
// apart.
inline Json note(std::string id, std::string hlc, std::string titre = "", bool supprime = false) {
    return Json{{"id", std::move(id)},
                {"titre", std::move(titre)},
                {"blocs", Json::array()},
                {"contenu", ""},
                {"statut", "a_traiter"},
                {"dossier_id", nullptr},
                {"cree_le", "2025-03-01T08:15:30.123Z"},
                {"modifie_le", "2025-03-01T08:15:30.123Z"},
                {"supprime", supprime},
                {"hlc", std::move(hlc)},
                {"appareil", "telephone"}};
}

inline Json dossier(std::string id, std::string hlc, std::string nom = "Chantier") {
    return Json{{"id", std::move(id)},
                {"nom", std::move(nom)},
                {"ordre", 0},
                {"supprime", false},
                {"hlc", std::move(hlc)}};
}

class SynchroTest : public ::testing::Test {
  protected:
    // The order of the members matters. They are destroyed in reverse, so the handler and the
    // watcher go before the io_context and the repository they were given, and the folder is
    // deleted last, once the store has let go of its database.
    Temporaire dossierDonnees;
    HorlogeReglable horloge{kDebut};
    Stockage stockage{dossierDonnees.chemin()};
    Depot depot{stockage, horloge};
    boost::asio::io_context contexte;
    std::unique_ptr<Veille> veille;
    std::unique_ptr<GestionnaireSynchro> gestionnaire;

    void SetUp() override {
        depot.ouvrir();
        // The calm delay must stay shorter than the handler's 300 ms longest wait, or a change
        // would be announced after the waiting request had timed out.
        veille = std::make_unique<Veille>(contexte, depot, 100ms);
        gestionnaire = std::make_unique<GestionnaireSynchro>(depot, *veille, kCode, 300ms);
    }

    // The raw answer text; the io_context runs until it comes (at most 5 s).
    std::string brut(std::string_view corps) {
        std::optional<std::string> reponse;
        int appels = 0;
        gestionnaire->traiter(corps, [&](std::string r) {
            ++appels;
            reponse = std::move(r);
        });
        const auto limite = std::chrono::steady_clock::now() + 5s;
        // An io_context that has run out of work stays stopped, and run_for would then return at
        // once; restart makes it usable for this request.
        contexte.restart();
        while (!reponse && std::chrono::steady_clock::now() < limite) contexte.run_for(10ms);
        // Also catches a handler that answers twice.
        EXPECT_EQ(appels, 1);
        // The placeholder is not JSON, so appel fails loudly when no answer came.
        return reponse.value_or("<aucune réponse>");
    }

    // A request with the right envelope unless it already has one.
    Json appel(Json requete) {
        if (!requete.contains("code")) requete["code"] = kCode;
        if (!requete.contains("version")) requete["version"] = 2;
        return Json::parse(brut(requete.dump()));
    }
};

}  // namespace fieldleaf::test
