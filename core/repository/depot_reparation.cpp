// The repair at opening of stamps stored before received ones were judged
// (see Depot::reparerTampons). A store without such stamps costs one reading
// of the stamps, which the summaries hold, and writes nothing.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/repository/depot.hpp"
#include "core/store/erreur_stockage.hpp"

namespace fieldleaf {

namespace {

// The record as stored, or nullopt when it cannot be read: a row spoilt on
// disk keeps its stamp, the others are still repaired.
template <typename Lecture>
std::optional<Json> lisible(Lecture&& lecture) {
    try {
        return lecture();
    } catch (const ErreurStockage& e) {
        if (e.codeSqlite() != 0) throw;  // the database failed, not the record
        return std::nullopt;
    }
}

}  // namespace

void Depot::reparerTampons() {
    const std::int64_t maintenant = mur_.maintenantMs();
    const auto sain = [maintenant](std::string_view hlc) {
        return jugerTampon(hlc, maintenant) == JugementTampon::admis;
    };
    // The greatest sound stamp stored: a clock brought back must not fall
    // behind a record it has seen.
    std::optional<std::string> plusGrand;
    const auto trier = [&](const Tampons& tampons, std::vector<std::string>& mauvais) {
        for (const auto& [id, hlc] : tampons) {
            if (!sain(hlc))
                mauvais.push_back(id);
            else if (!plusGrand || hlc > *plusGrand)
                plusGrand = hlc;
        }
    };
    std::vector<std::string> notes, dossiers;
    trier(stockage_.listerTamponsNotes(), notes);
    trier(stockage_.listerTamponsDossiers(), dossiers);
    const Json noms = stockage_.lireMeta("nomsGroupes_hlc", nullptr);
    bool nomsMauvais = false;
    if (noms.is_string()) {
        const std::string& hlc = noms.get_ref<const std::string&>();
        nomsMauvais = !sain(hlc);
        if (!nomsMauvais && (!plusGrand || hlc > *plusGrand)) plusGrand = hlc;
    }
    const bool horlogeMauvaise = horloge_ && !sain(*horloge_);
    if (notes.empty() && dossiers.empty() && !nomsMauvais && !horlogeMauvaise) return;

    Transaction transaction(stockage_);
    if (horlogeMauvaise) {
        horloge_.reset();
        if (plusGrand) horloge_ = avancer(std::nullopt, *plusGrand, appareil_, maintenant);
        stockage_.ecrireMeta("horloge", horloge_ ? Json(*horloge_) : Json(nullptr));
    }
    std::size_t refaites = 0;
    for (const std::string& id : notes) {
        auto note = lisible([&] { return stockage_.lireNote(id); });
        if (!note || !note->is_object()) continue;
        (*note)["hlc"] = tic();
        (*note)["appareil"] = appareil_;
        stockage_.enregistrerNote(*note);
        ++refaites;
    }
    for (const std::string& id : dossiers) {
        auto dossier = lisible([&] { return stockage_.lireDossier(id); });
        if (!dossier || !dossier->is_object()) continue;
        (*dossier)["hlc"] = tic();
        stockage_.enregistrerDossier(*dossier);
        ++refaites;
    }
    if (nomsMauvais) stockage_.ecrireMeta("nomsGroupes_hlc", tic());
    transaction.valider();
    std::cerr << "fieldleaf: tampons hors norme ou à plus de 24 h en avance réparés : " << refaites
              << " enregistrement(s)" << (nomsMauvais ? ", noms de groupes" : "")
              << (horlogeMauvaise ? ", horloge" : "") << '\n';
}

}  // namespace fieldleaf
