/*
 * Filters launch arguments down to note files by their suffix alone, without touching the disk,
 * and holds paths in a mutex-guarded queue. One thread may append while another takes: prendre
 * checks and removes under a single lock, so two takers cannot receive the same entry.
 */
#include "host/app/recus.hpp"

#include "core/base/ascii.hpp"

namespace fieldleaf {

namespace {

bool finitParBrivane(const std::string& argument) {
    return ascii::finitParSansCasse(argument, ".brivane");
}

}  // namespace

std::vector<std::filesystem::path> fichiersRecus(const std::vector<std::string>& arguments,
                                                 const std::optional<std::filesystem::path>& base) {
    std::vector<std::filesystem::path> chemins;
    // Index 0 is the program path; an empty list yields no paths.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (!finitParBrivane(arguments[i])) continue;
        std::filesystem::path argument(arguments[i]);
        // operator/ already lets an absolute argument replace the base.
        chemins.push_back(base ? *base / argument : argument);
    }
    return chemins;
}

void Recus::ajouter(const std::vector<std::filesystem::path>& chemins) {
    std::lock_guard garde(verrou_);
    file_.insert(file_.end(), chemins.begin(), chemins.end());
}

std::optional<std::filesystem::path> Recus::prendre() {
    std::lock_guard garde(verrou_);
    if (file_.empty()) return std::nullopt;
    std::filesystem::path chemin = std::move(file_.front());
    file_.pop_front();
    return chemin;
}

// A snapshot: another thread may change the queue before the caller uses it.
std::size_t Recus::taille() const {
    std::lock_guard garde(verrou_);
    return file_.size();
}

}  // namespace fieldleaf
