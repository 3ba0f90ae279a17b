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

void parLotsEnvoyes(std::string_view texte, Tranche liste,
                    const std::function<void(const Json& lot)>& fusionner) {
    ParcoursListe parcours(texte, liste);
    Json lot = Json::array();
    std::size_t taille = 0;
    std::uint64_t coutLot = 0;
    const auto envoyer = [&] {
        fusionner(lot);
        lot = Json::array();
    };
    for (std::string_view r = parcours.suivant(); !r.empty(); r = parcours.suivant()) {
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
            if (!lot.empty()) envoyer();
            taille = 0;
            coutLot = 0;
        }
    }
    if (!lot.empty()) envoyer();
}

}  // namespace fieldleaf
