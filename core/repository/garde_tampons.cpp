/*
 * Sorts incoming stamps into kept and refused, and tallies those refused for running ahead. Both
 * entry points end in admettreTampon, which judges against the time given at construction, so a
 * whole batch is measured against one instant. The tally stays in memory until the destructor
 * writes it out as a single line.
 */
#include "core/repository/garde_tampons.hpp"

#include <iostream>

#include "core/model/horloge.hpp"

namespace fieldleaf {

namespace {

constexpr std::size_t kAppareilsNommes = 8;

}  // namespace

bool GardeTampons::admettreTampon(std::string_view hlc) {
    switch (jugerTampon(hlc, maintenant_)) {
        case JugementTampon::admis:
            return true;
        case JugementTampon::malforme:
            return false;
        case JugementTampon::enAvance:
            break;
    }
    // Counted before the device look-up, so the total also covers devices that get no entry in the
    // map.
    ++enAvance_;
    // Well formed: the device is everything after the second ":", short and printable.
    const std::string_view appareil = hlc.substr(22);
    auto trouve = appareils_.find(appareil);
    if (trouve != appareils_.end()) {
        ++trouve->second;
    } else if (appareils_.size() < kAppareilsNommes) {
        appareils_.emplace(appareil, 1);
    }
    return false;
}

bool GardeTampons::admettre(const Json& record) {
    const Json* hlc = champ(record, "hlc");
    if (!hlc || !hlc->is_string()) return false;
    return admettreTampon(hlc->get_ref<const std::string&>());
}

GardeTampons::~GardeTampons() {
    if (enAvance_ == 0) return;
    try {
        std::string ligne = "fieldleaf: " + std::to_string(enAvance_) +
                            " enregistrement(s) ignoré(s), tampon à plus de 24 h en avance sur "
                            "l'horloge :";
        std::size_t nommes = 0;
        for (const auto& [appareil, nombre] : appareils_) {
            ligne += " appareil " + appareil + " (" + std::to_string(nombre) + ")";
            nommes += nombre;
        }
        // The rest is a number of stamps, not of devices: with nine devices sending 2 each, the
        // eight named cover 16 of 18 and this adds "(2)".
        if (nommes < enAvance_)
            ligne += " et d'autres (" + std::to_string(enAvance_ - nommes) + ")";
        std::cerr << ligne << '\n';
    } catch (...) {
        // Only a log line: a failing allocation here must not end the program.
    }
}

}  // namespace fieldleaf
