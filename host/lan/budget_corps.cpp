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

std::size_t BudgetCorps::prisPar(std::uint32_t adresse) const {
    const auto it = parAdresse_.find(adresse);
    return it == parAdresse_.end() ? 0 : it->second;
}

std::size_t BudgetCorps::plafond(const Attente& a) const {
    return a.qui.prouve || petit(a.octets) ? total_ : total_ - total_ / 8;
}

bool BudgetCorps::loge(const Attente& a) const {
    if (pris_ + a.octets > plafond(a)) return false;
    return petit(a.octets) || prisPar(a.qui.adresse) + a.octets <= part();
}

void BudgetCorps::prendre(const Attente& a) {
    pris_ += a.octets;
    if (!petit(a.octets)) parAdresse_[a.qui.adresse] += a.octets;
}

std::uint64_t BudgetCorps::demander(std::size_t octets, Demandeur qui, Accorde accorde) {
    const std::uint64_t ticket = prochainTicket_++;
    Attente attente{ticket, compte(octets), qui, std::move(accorde)};
    // Proven addresses' waiters ahead of the others', each in arrival order.
    auto place = attentes_.end();
    if (qui.prouve)
        place = std::find_if(attentes_.begin(), attentes_.end(),
                             [](const Attente& a) { return !a.qui.prouve; });
    attentes_.insert(place, std::move(attente));
    bool servi = false;
    auto accordes = servir(ticket, &servi);
    for (auto& a : accordes) a();
    return servi ? 0 : ticket;
}

void BudgetCorps::abandonner(std::uint64_t ticket) {
    const auto avant = attentes_.size();
    attentes_.remove_if([ticket](const Attente& a) { return a.ticket == ticket; });
    // A large waiter that left may have been holding smaller ones back.
    if (attentes_.size() == avant) return;
    for (auto& a : servir()) a();
}

void BudgetCorps::rendre(std::size_t octets, std::uint32_t adresse) {
    octets = std::min(octets, pris_);
    pris_ -= octets;
    if (!petit(octets)) {
        if (const auto it = parAdresse_.find(adresse); it != parAdresse_.end()) {
            it->second -= std::min(octets, it->second);
            if (it->second == 0) parAdresse_.erase(it);
        }
    }
    for (auto& a : servir()) a();
}

std::vector<BudgetCorps::Accorde> BudgetCorps::servir(std::uint64_t sansRappel, bool* servi) {
    std::vector<Accorde> accordes;
    bool grandBloque = false;
    for (auto it = attentes_.begin(); it != attentes_.end();) {
        const bool estPetit = petit(it->octets);
        if ((estPetit || !grandBloque) && loge(*it)) {
            prendre(*it);
            if (it->ticket == sansRappel) {
                *servi = true;
            } else {
                accordes.push_back(std::move(it->accorde));
            }
            it = attentes_.erase(it);
            continue;
        }
        // A large one short of room keeps its turn before later large ones;
        // one held back only by its own address's share does not.
        if (!estPetit && pris_ + it->octets > plafond(*it)) grandBloque = true;
        ++it;
    }
    // Called by the caller once the table is consistent: a callback may ask
    // or give back.
    return accordes;
}

}  // namespace fieldleaf
