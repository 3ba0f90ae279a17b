// The phones' sync handler (preparation and the engine's step) on any body,
// over one store on disk shared by many inputs, as the hub keeps one store
// for all phones; it starts again empty every kEntreesParStock inputs, or the
// notes and folders earlier inputs left would make every later one slower (a
// received batch reads all the store's folders). The first byte chooses how
// the body is sent: as it is, or with the right pairing code and version
// appended to its top level (the body is then the start of an object, as in
// the seeds), so that most runs get past the envelope.
//
// Checked: exactly one answer, and it is a JSON object; after an accepted
// "envoyer", each readable note and folder sent is stored with a stamp at
// least as great as the one sent.

#include <unistd.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>

#include "core/base/erreur.hpp"
#include "core/base/json_externe.hpp"
#include "core/model/horloge.hpp"
#include "core/repository/depot.hpp"
#include "core/store/stockage.hpp"
#include "core/sync/gestionnaire_synchro.hpp"
#include "core/sync/veille.hpp"

namespace {

using namespace fieldleaf;
using namespace std::chrono_literals;

constexpr std::string_view kCode = "ABCD2345";
constexpr int kEntreesParStock = 20'000;

void exiger(bool condition, const char* quoi, std::string_view detail) {
    if (condition) return;
    std::fprintf(stderr, "property broken: %s\n%.*s\n", quoi, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

std::filesystem::path dossierTemporaire() {
    // tmpfs when there is one: the store syncs every transaction.
    std::filesystem::path base = "/dev/shm";
    std::error_code ec;
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    return base / ("fieldleaf-fuzz-synchro-" + std::to_string(::getpid()));
}

struct Banc {
    std::filesystem::path dossier = dossierTemporaire();
    HorlogeReglable horloge{1'740'816'930'123};
    Stockage stockage{dossier};
    Depot depot{stockage, horloge};
    boost::asio::io_context contexte;
    std::unique_ptr<Veille> veille;
    std::unique_ptr<GestionnaireSynchro> gestionnaire;

    Banc() {
        depot.ouvrir();
        veille = std::make_unique<Veille>(contexte, depot, 1ms);
        gestionnaire =
            std::make_unique<GestionnaireSynchro>(depot, *veille, std::string(kCode), 1ms);
    }

    std::string appeler(std::string corps) {
        std::optional<std::string> reponse;
        int appels = 0;
        gestionnaire->traiter(preparerRequete(std::move(corps), kCode), [&](std::string r) {
            ++appels;
            reponse = std::move(r);
        });
        const auto limite = std::chrono::steady_clock::now() + 5s;
        contexte.restart();
        while (!reponse && std::chrono::steady_clock::now() < limite) contexte.run_for(2ms);
        contexte.restart();
        contexte.poll();  // a second answer would come now
        exiger(appels == 1, "not exactly one answer", reponse.value_or(""));
        return *reponse;
    }
};

Banc* banc = nullptr;
int entreesDuStock = 0;

void nettoyer() {
    if (!banc) return;
    const auto dossier = banc->dossier;
    delete banc;
    banc = nullptr;
    std::error_code ignore;
    std::filesystem::remove_all(dossier, ignore);
}

Json lireObjet(const std::string& texte) {
    try {
        Json j = lireJsonExterne(texte);
        exiger(j.is_object(), "answer is not an object", texte);
        return j;
    } catch (const Erreur&) {
        exiger(false, "answer is not JSON", texte);
    }
    return {};
}

// A note or folder the handler must merge: an object with a text id and a
// stamp the guard admits (of the right shape, at most a day ahead of the
// bench's clock); the others are skipped like broken records.
bool lisible(const Json& r) {
    const Json* id = champ(r, "id");
    const Json* hlc = champ(r, "hlc");
    return id && id->is_string() && !id->get_ref<const std::string&>().empty() && hlc &&
           hlc->is_string() &&
           jugerTampon(hlc->get_ref<const std::string&>(), banc->horloge.maintenantMs()) ==
               JugementTampon::admis;
}

// After an accepted "envoyer": each record is stored, with a stamp at least as great.
void verifierEnvoi(const std::string& corps) {
    Json requete;
    try {
        requete = lireJsonExterne(corps);
    } catch (const Erreur&) {
        return;
    }
    if (texteDe(requete, "type") != "envoyer") return;
    for (const char* sorte : {"notes", "dossiers"}) {
        const Json& envoyes = listeDe(requete, sorte);
        Json ids = Json::array();
        for (const Json& r : envoyes) {
            if (lisible(r)) ids.push_back(r["id"]);
        }
        if (ids.empty()) continue;
        Json demande{{"type", "demander"},
                     {"notes", std::string_view(sorte) == "notes" ? ids : Json::array()},
                     {"dossiers", std::string_view(sorte) == "notes" ? Json::array() : ids},
                     {"code", kCode},
                     {"version", 2}};
        const std::string texte = banc->appeler(demande.dump());
        const Json reponse = lireObjet(texte);
        for (const Json& r : envoyes) {
            if (!lisible(r)) continue;
            bool trouve = false;
            for (const Json& stocke : listeDe(reponse, sorte)) {
                if (texteDe(stocke, "id") != texteDe(r, "id")) continue;
                trouve = true;
                exiger(texteDe(stocke, "hlc") >= texteDe(r, "hlc"),
                       "a record was stored with an older stamp than sent", texte);
            }
            exiger(trouve, "a record sent was not stored", corps);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    if (taille == 0) return 0;
    if (banc && ++entreesDuStock >= kEntreesParStock) {
        nettoyer();
        entreesDuStock = 0;
    }
    if (!banc) {
        static const bool inscrit = std::atexit(nettoyer) == 0;
        (void)inscrit;
        banc = new Banc();
    }
    const bool enveloppe = (donnees[0] & 1) != 0;
    std::string corps(reinterpret_cast<const char*>(donnees) + 1, taille - 1);
    if (enveloppe) corps += R"(,"code":"ABCD2345","version":2})";

    const std::string reponse = banc->appeler(corps);
    const Json lu = lireObjet(reponse);
    if (lu == Json{{"ok", true}} && enveloppe) verifierEnvoi(corps);
    return 0;
}
