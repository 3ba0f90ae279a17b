/*
 * Keeps one entry per peer address and turns its connections and code results into admission
 * answers. A connection that entrer() accepted must be matched by one sortir(), while codeFaux()
 * and codeJuste() move the deadlines that ralentie(), finRalenti() and prouvee() read. Deadlines
 * lapse by comparison with the steady clock, without a timer, so stale entries go only when a
 * connection closes or a sweep runs.
 */
#include "host/lan/registre_adresses.hpp"

#include <algorithm>

namespace fieldleaf {

namespace {
// Past this many entries every new connection sweeps the table first: the
// entries kept are those still connected, slowed, proven or counting.
constexpr std::size_t kTailleAvantBalayage = 4096;
}  // namespace

// A count still below the tolerance also keeps the entry, otherwise reconnecting between guesses
// would reset it.
bool RegistreAdresses::inutile(const Pair& p, Horloge::time_point maintenant) const {
    const bool compte = p.codesFaux > 0 && maintenant - p.dernierCodeFaux < options_.oubliCodesFaux;
    return p.connexions == 0 && !compte && maintenant >= p.ralentieJusqua &&
           maintenant >= p.prouveeJusqua;
}

void RegistreAdresses::oublierSiInutile(Adresse adresse) {
    const auto it = pairs_.find(adresse);
    if (it != pairs_.end() && inutile(it->second, Horloge::now())) pairs_.erase(it);
}

void RegistreAdresses::balayer() {
    const auto maintenant = Horloge::now();
    std::erase_if(pairs_, [&](const auto& e) { return inutile(e.second, maintenant); });
}

bool RegistreAdresses::entrer(Adresse adresse) {
    // Sweeps before the lookup: a fresh entry, still at zero connections, would be erased and
    // leave `p` dangling.
    if (pairs_.size() >= kTailleAvantBalayage) balayer();
    auto& p = pairs_[adresse];
    if (p.connexions >= options_.connexionsParAdresse) return false;
    ++p.connexions;
    return true;
}

void RegistreAdresses::sortir(Adresse adresse) {
    const auto it = pairs_.find(adresse);
    if (it == pairs_.end()) return;
    if (it->second.connexions > 0) --it->second.connexions;
    oublierSiInutile(adresse);
}

bool RegistreAdresses::ralentie(Adresse adresse) const {
    const auto it = pairs_.find(adresse);
    return it != pairs_.end() && Horloge::now() < it->second.ralentieJusqua;
}

// May return a moment already past; an unknown address gives the clock's epoch.
RegistreAdresses::Horloge::time_point RegistreAdresses::finRalenti(Adresse adresse) const {
    const auto it = pairs_.find(adresse);
    return it == pairs_.end() ? Horloge::time_point{} : it->second.ralentieJusqua;
}

bool RegistreAdresses::prouvee(Adresse adresse) const {
    const auto it = pairs_.find(adresse);
    return it != pairs_.end() && Horloge::now() < it->second.prouveeJusqua;
}

void RegistreAdresses::codeFaux(Adresse adresse) {
    const auto maintenant = Horloge::now();
    auto& p = pairs_[adresse];
    if (p.codesFaux > 0 && maintenant - p.dernierCodeFaux >= options_.oubliCodesFaux)
        p.codesFaux = 0;
    // The ceiling keeps the count from wrapping to zero, which would lift the back-off.
    p.codesFaux = std::min(p.codesFaux + 1, 1000u);
    p.dernierCodeFaux = maintenant;
    p.prouveeJusqua = {};
    if (p.codesFaux < options_.codesFauxTolere) return;
    // 1, 2, 4… times the first wait from the last tolerated one on.
    const unsigned doublements = std::min(p.codesFaux - options_.codesFauxTolere, 30u);
    auto retard = options_.premierRetard;
    // With the defaults, the 5th wrong code waits 1 s, the 6th 2 s, and the 11th reaches 64 s, cut
    // to 60 below.
    for (unsigned i = 0; i < doublements && retard < options_.retardMax; ++i) retard *= 2;
    p.ralentieJusqua = maintenant + std::min(retard, options_.retardMax);
}

void RegistreAdresses::codeJuste(Adresse adresse) {
    auto& p = pairs_[adresse];
    p.codesFaux = 0;
    p.ralentieJusqua = {};
    p.prouveeJusqua = Horloge::now() + options_.dureePreuve;
}

}  // namespace fieldleaf
