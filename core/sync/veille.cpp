#include "core/sync/veille.hpp"

#include "core/repository/depot.hpp"

namespace fieldleaf {

namespace {

bool memeGeneration(const Json& depuis, std::int64_t generation) {
    if (depuis.is_number_integer()) return depuis.get<std::int64_t>() == generation;
    if (depuis.is_number_float()) return depuis.get<double>() == static_cast<double>(generation);
    return false;
}

}  // namespace

Veille::Veille(boost::asio::io_context& contexte, Depot& depot, std::chrono::milliseconds calme)
    : contexte_(contexte),
      calme_(calme),
      generation_(depot.maintenantMs()),
      minuteurCalme_(contexte),
      soi_(std::make_shared<Veille*>(this)) {
    desabonner_ = depot.surChangement([this] { surChangement(); });
}

Veille::~Veille() {
    desabonner_();
    soi_.reset();
}

void Veille::surChangement() {
    // Each change restarts the calm delay: a burst of changes (a phone's
    // merge, typing) counts as one generation.
    // A handler whose timer already fired but has not run yet cannot be
    // cancelled: the arming number tells it that it is stale.
    const std::uint64_t armement = ++armement_;
    minuteurCalme_.expires_after(calme_);
    minuteurCalme_.async_wait(
        [faible = std::weak_ptr<Veille*>(soi_), armement](boost::system::error_code ec) {
            auto soi = faible.lock();
            if (!soi || ec || (*soi)->armement_ != armement) return;
            (*soi)->surCalme();
        });
}

void Veille::surCalme() {
    ++generation_;
    auto servies = std::move(attentes_);
    attentes_.clear();
    for (auto& [numero, attente] : servies) {
        attente.minuteur->cancel();
        try {
            attente.rappel(generation_);
        } catch (...) {
            // One waiter's failure must not keep the others waiting.
        }
    }
}

void Veille::attendre(const Json& depuis, Rappel rappel, std::chrono::milliseconds attenteMax) {
    if (!memeGeneration(depuis, generation_)) {
        rappel(generation_);
        return;
    }
    const std::uint64_t numero = prochaine_++;
    auto minuteur = std::make_unique<boost::asio::steady_timer>(contexte_, attenteMax);
    minuteur->async_wait(
        [faible = std::weak_ptr<Veille*>(soi_), numero](boost::system::error_code ec) {
            auto soi = faible.lock();
            if (!soi || ec) return;
            (*soi)->terminer(numero);
        });
    attentes_.emplace(numero, Attente{std::move(minuteur), std::move(rappel)});
}

void Veille::terminer(std::uint64_t numero) {
    auto it = attentes_.find(numero);
    if (it == attentes_.end()) return;
    Rappel rappel = std::move(it->second.rappel);
    attentes_.erase(it);
    rappel(generation_);
}

}  // namespace fieldleaf
