#pragma once

// The guard on stamps that come from outside: a phone's records, a backup's
// records and group names. A record whose stamp is not in the written shape
// is skipped like any broken record (silently: the phone sends it again at
// every pass); one stamped more than a day ahead of the wall clock is skipped
// too and never moves the clock, and the devices that sent such stamps are
// named once per batch on stderr, so that a wrong phone clock can be found.
//
// One guard per batch, on the engine thread; it holds only counts.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/model/record.hpp"

namespace fieldleaf {

class GardeTampons {
  public:
    explicit GardeTampons(std::int64_t maintenantMs) : maintenant_(maintenantMs) {}
    GardeTampons(const GardeTampons&) = delete;
    GardeTampons& operator=(const GardeTampons&) = delete;
    // Tells the devices of the stamps refused for being ahead, if any.
    ~GardeTampons();

    // Whether `hlc` may be merged (see jugerTampon).
    bool admettreTampon(std::string_view hlc);
    // The same for a record's `hlc` field; a missing or non-text one is malformed.
    bool admettre(const Json& record);

    std::size_t enAvance() const { return enAvance_; }

  private:
    std::int64_t maintenant_;
    std::size_t enAvance_ = 0;
    // Count by device, the first few devices only: a batch of many devices
    // must not make a line without end.
    std::map<std::string, std::size_t, std::less<>> appareils_;
};

}  // namespace fieldleaf
