#pragma once

// The records of a phone's "envoyer" body, read by batches from its text.
// Building the whole body would cost four to six times its text for real
// notes and twenty times for lists of empty lists; a batch of about 2 MiB of
// record text, 8 MiB of tree or 10,000 records is built, merged and dropped
// before the next, so the body costs its text plus one batch (and at most one
// record of 4x its text + 16 MiB) whatever its shape.
// Only for text the whole-body check accepted (estJsonExterneLisible): the
// slices are cut by a scan that trusts it. Engine thread (the merge needs the
// store), one batch per engine task; throws Erreur "illisible" only on text
// that check would refuse.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/base/decoupage_json.hpp"
#include "core/model/record.hpp"

namespace fieldleaf {

inline constexpr std::size_t kTexteParLotEnvoye = 2u << 20;
inline constexpr std::size_t kRecordsParLotEnvoye = 10'000;
inline constexpr std::uint64_t kCoutParLotEnvoye = 8u << 20;

// A note or folder as records carry them: an object with a text id and stamp.
bool recordLisible(const Json& r);

// The batches (JSON lists) of the readable records of the list
// that `liste` slices in `texte`, in order, one per call. A broken record is
// left out rather than refusing the list: the phone sends the same list at
// every pass, so one bad record would otherwise keep all its others from this
// PC. So is a record whose tree would cost more than kFacteurCoutJson × its
// text + kCoutFixeJson: no real note comes near it. `texte` must outlive it.
class LotsEnvoyes {
  public:
    LotsEnvoyes(std::string_view texte, Tranche liste) : parcours_(texte, liste) {}
    // The next batch, or nullopt past the last; empty when its text held only
    // skipped records.
    std::optional<Json> suivant();

  private:
    ParcoursListe parcours_;
};

// Every non-empty batch of the list, each handed to `fusionner` in turn.
void parLotsEnvoyes(std::string_view texte, Tranche liste,
                    const std::function<void(const Json& lot)>& fusionner);

}  // namespace fieldleaf
