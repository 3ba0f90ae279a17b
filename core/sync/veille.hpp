#pragma once

// The change watcher behind the phones' long-poll: a generation number that
// rises once the repository has been calm for a while after a change. Waits
// hold a timer on the engine's io_context, never a thread.
//
// Engine thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "core/model/record.hpp"

namespace fieldleaf {

class Depot;

inline constexpr std::chrono::milliseconds kCalmeVeille{2000};
inline constexpr std::chrono::milliseconds kAttenteMaxVeille{25000};

class Veille {
  public:
    using Rappel = std::function<void(std::int64_t generation)>;

    // Subscribes to the repository; the generation starts at its clock's
    // current milliseconds, so a phone remembering an earlier run differs.
    Veille(boost::asio::io_context& contexte, Depot& depot,
           std::chrono::milliseconds calme = kCalmeVeille);
    // Unsubscribes; pending waits are dropped without being called.
    ~Veille();
    Veille(const Veille&) = delete;
    Veille& operator=(const Veille&) = delete;

    std::int64_t generation() const { return generation_; }
    std::size_t nombreAttentes() const { return attentes_.size(); }

    // Calls `rappel` at once when `depuis` differs from the generation (null
    // included); otherwise at the next generation or after `attenteMax` with
    // the unchanged one, whichever comes first.
    void attendre(const Json& depuis, Rappel rappel,
                  std::chrono::milliseconds attenteMax = kAttenteMaxVeille);

  private:
    struct Attente {
        std::unique_ptr<boost::asio::steady_timer> minuteur;
        Rappel rappel;
    };

    void surChangement();
    void surCalme();
    void terminer(std::uint64_t numero);

    boost::asio::io_context& contexte_;
    std::chrono::milliseconds calme_;
    std::int64_t generation_;
    boost::asio::steady_timer minuteurCalme_;
    std::map<std::uint64_t, Attente> attentes_;
    std::uint64_t prochaine_ = 0;
    std::uint64_t armement_ = 0;
    std::function<void()> desabonner_;
    // Timer handlers check this before touching the watcher: a handler already
    // queued when the watcher goes must find it gone.
    std::shared_ptr<Veille*> soi_;
};

}  // namespace fieldleaf
