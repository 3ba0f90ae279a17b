#include "core/sync/lots_envoyes.hpp"

#include <string>

#include "core/base/cout_json.hpp"
#include "core/base/json_externe.hpp"

namespace fieldleaf {

bool recordLisible(const Json& r) {
    const Json* id = champ(r, "id");
    const Json* hlc = champ(r, "hlc");
    return id && id->is_string() && !id->get_ref<const std::string&>().empty() && hlc &&
           hlc->is_string();
}

std::optional<Json> LotsEnvoyes::suivant() {
    Json lot = Json::array();
    std::size_t taille = 0;
    std::uint64_t coutLot = 0;
    for (std::string_view r = parcours_.suivant(); !r.empty(); r = parcours_.suivant()) {
        // Not an object: skipped unbuilt, so a million tiny non-records cost
        // no tree. The text is counted all the same, so batches stay short.
        taille += r.size();
        if (r.front() == '{') {
            // A record whose tree would cost far more than its text (a note
            // of a million empty lists) is skipped like a broken one, unbuilt.
            const std::uint64_t coutRecord = coutArbreJson(r);
            if (coutRecord <= kFacteurCoutJson * r.size() + kCoutFixeJson) {
                Json record = lireJsonExterne(std::string(r));
                if (recordLisible(record)) lot.push_back(std::move(record));
                coutLot += coutRecord;
            }
        }
        if (taille >= kTexteParLotEnvoye || coutLot >= kCoutParLotEnvoye ||
            lot.size() >= kRecordsParLotEnvoye) {
            // Empty when the batch held only skipped records: the caller's
            // task still ends there, so a scan is never longer than a batch.
            return lot;
        }
    }
    if (!lot.empty()) return lot;
    return std::nullopt;
}

void parLotsEnvoyes(std::string_view texte, Tranche liste,
                    const std::function<void(const Json& lot)>& fusionner) {
    LotsEnvoyes lots(texte, liste);
    while (auto lot = lots.suivant()) {
        if (!lot->empty()) fusionner(*lot);
    }
}

}  // namespace fieldleaf
