#pragma once

// Hybrid logical clock stamps ("hlc"): "ms:n:appareil" with ms padded to 15
// digits and n to 5, compared as plain text.
//
// Unreadable stamps never stop the clock: a last stamp that cannot be read
// counts as no last stamp (ms 0, n 0), and a received stamp that cannot be
// read is left out of the receive rule, which then moves the clock like a tick.
// So is one whose ms does not fit 15 digits. A counter that would reach 100000
// carries into the next millisecond instead (ms + 1, counter 0), so that stamps
// keep their widths and their text order.
//
// Stamps from outside (phones, backups) are judged before they are taken: a
// record whose stamp is not in the exact written shape, or that stands more
// than a day ahead of the wall clock, would order after every honest edit
// made here for as long as that day lasts, or for ever.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fieldleaf {

// The tutorial note's stamp, older than any real one.
inline constexpr std::string_view kTamponExemple = "000000000000000:00000:exemple";

struct Tampon {
    std::int64_t ms = 0;
    std::int64_t n = 0;
    std::string appareil;

    bool operator==(const Tampon&) const = default;
};

// Reads "ms:n:device"; the device is everything after the second ":" (it may
// hold ":" itself). ms and n must be decimal digits. nullopt when unreadable.
std::optional<Tampon> lireTampon(std::string_view texte);

std::string ecrireTampon(const Tampon& tampon);

// How far ahead of the wall clock a received stamp may stand: a phone whose
// clock is a few hours off still merges; exactly a day ahead is taken.
inline constexpr std::int64_t kAvanceMaxMs = 86'400'000;

enum class JugementTampon { admis, malforme, enAvance };

// Exactly 15 digits, ":", 5 digits, ":" and a device id: 1 to 64 printable
// ASCII characters, no space (a UUID, the tutorial's "exemple"; ":" allowed).
bool tamponBienForme(std::string_view texte);

// malforme when not well formed, enAvance when its ms is more than
// kAvanceMaxMs past `maintenantMs`, else admis.
JugementTampon jugerTampon(std::string_view texte, std::int64_t maintenantMs);

// A local event: the new stamp after `dernier` at wall-clock `maintenantMs`.
std::string tic(const std::optional<std::string>& dernier, std::string_view appareil,
                std::int64_t maintenantMs);

// A record stamped `recu` arrived: the device's new last stamp.
std::string avancer(const std::optional<std::string>& dernier, std::string_view recu,
                    std::string_view appareil, std::int64_t maintenantMs);

// The wall clock, injected so that tests are deterministic.
class HorlogeMurale {
  public:
    virtual ~HorlogeMurale() = default;
    virtual std::int64_t maintenantMs() const = 0;
};

class HorlogeSysteme final : public HorlogeMurale {
  public:
    std::int64_t maintenantMs() const override;
};

// A clock that only moves when told; safe to read and set from several threads.
class HorlogeReglable final : public HorlogeMurale {
  public:
    explicit HorlogeReglable(std::int64_t depart = 0) : ms_(depart) {}
    std::int64_t maintenantMs() const override { return ms_.load(); }
    void regler(std::int64_t ms) { ms_.store(ms); }
    void avancerDe(std::int64_t ms) { ms_.fetch_add(ms); }

  private:
    std::atomic<std::int64_t> ms_;
};

// "2025-03-01T08:15:30.123Z" (UTC, milliseconds, 24 characters for years 0-9999).
std::string instantIso(std::int64_t ms);

}  // namespace fieldleaf
