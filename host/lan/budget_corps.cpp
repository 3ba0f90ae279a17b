#include "host/lan/budget_corps.hpp"

#include <algorithm>
#include <vector>

namespace fieldleaf {

namespace {
// Below this a body may pass a large one that waits.
constexpr std::size_t kCorpsPetit = 1024 * 1024;
}  // namespace

bool BudgetCorps::petit(std::size_t octets) const {
    return octets <= std::min(kCorpsPetit, total_ / 16);
}

std::uint64_t BudgetCorps::demander(std::size_t octets, Accorde accorde) {
    octets = std::min(octets, total_);
    // Nobody waiting ahead that this one would pass, unless it is small.
    const bool devant = std::any_of(attentes_.begin(), attentes_.end(),
                                    [this](const Attente& a) { return !petit(a.octets); });
    if (pris_ + octets <= total_ && (petit(octets) || !devant)) {
        pris_ += octets;
        return 0;
    }
    const std::uint64_t ticket = prochainTicket_++;
    attentes_.push_back({ticket, octets, std::move(accorde)});
    return ticket;
}

void BudgetCorps::abandonner(std::uint64_t ticket) {
    const auto avant = attentes_.size();
    attentes_.remove_if([ticket](const Attente& a) { return a.ticket == ticket; });
    // A large waiter that left may have been holding smaller ones back.
    if (attentes_.size() != avant) servir();
}

void BudgetCorps::rendre(std::size_t octets) {
    pris_ -= std::min(octets, pris_);
    servir();
}

void BudgetCorps::servir() {
    std::vector<Accorde> accordes;
    bool grandBloque = false;
    for (auto it = attentes_.begin(); it != attentes_.end();) {
        const bool estPetit = petit(it->octets);
        if ((estPetit || !grandBloque) && pris_ + it->octets <= total_) {
            pris_ += it->octets;
            accordes.push_back(std::move(it->accorde));
            it = attentes_.erase(it);
            continue;
        }
        if (!estPetit) grandBloque = true;  // later large ones keep their turn
        ++it;
    }
    // Called once the table is consistent: a callback may ask or give back.
    for (auto& accorde : accordes) accorde();
}

}  // namespace fieldleaf
