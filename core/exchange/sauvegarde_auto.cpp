/*
 * Backs the store up into a chosen folder when an attempt is due, and decides when to remind the
 * user to back up. One EssaiAuto carries an attempt along: preparerEssai fills its plan,
 * ecrireEssai acts on that plan and sets the result, and reponseEssai turns it into JSON. A plan
 * being present is the signal that there is something to write. Attempts, backups and reminders
 * are remembered between calls only as instants in the Depot's settings.
 */
#include "core/exchange/sauvegarde_auto.hpp"

#include <system_error>

#include "core/base/fichiers.hpp"
#include "core/model/horloge.hpp"
#include "core/model/instants.hpp"
#include "core/repository/depot.hpp"

namespace fs = std::filesystem;

namespace fieldleaf::echange {

namespace {

constexpr std::int64_t kDelaiRappelMs = 30 * kJourMs;
constexpr std::int64_t kRepetitionRappelMs = 7 * kJourMs;

// A setting that is missing or not text gives nullopt, which callers take as "never happened".
std::optional<std::int64_t> instantMeta(Depot& depot, std::string_view cle) {
    Json valeur = depot.lireReglage(cle, nullptr);
    if (!valeur.is_string()) return std::nullopt;
    return lireInstant(valeur.get<std::string>());
}

}  // namespace

EssaiAuto preparerEssai(Depot& depot, bool force, std::int64_t maintenantMs) {
    EssaiAuto essai{"rien", "", "", std::nullopt, ""};
    Json choix = depot.lireReglage("sauvegarde_auto", nullptr);
    if (!choix.is_object() || !texteOpt(choix, "id")) return essai;
    essai.dossierId = texteDe(choix, "id");
    essai.dossier = texteDe(choix, "nom");
    // Forcing skips only the daily wait; a folder and a live note are still required.
    if (!force) {
        auto dernierEssai = instantMeta(depot, "sauvegarde_auto_essai");
        if (dernierEssai && maintenantMs - *dernierEssai < kJourMs) return essai;
    }
    if (!depot.aDesNotes()) return essai;
    // Recorded before it can fail: a failing folder is tried again a day later.
    depot.ecrireReglage("sauvegarde_auto_essai", instantIso(maintenantMs));
    // When planning throws, the plan stays empty, so the writing step leaves this "erreur" as it
    // is.
    try {
        essai.plan = planifierSauvegarde(depot, maintenantMs);
    } catch (const std::exception& e) {
        essai.resultat = "erreur";
        essai.message = e.what();
    }
    return essai;
}

void ecrireEssai(EssaiAuto& essai, SourceContenus& contenus, std::int64_t maintenantMs) {
    if (!essai.plan) return;
    try {
        const fs::path dossier = cheminUtf8(essai.dossierId);
        std::error_code erreur;
        if (essai.dossierId.empty() || !fs::is_directory(dossier, erreur))
            throw std::runtime_error("dossier introuvable");
        // Two backups on the same UTC day share a name, so the later one replaces the earlier and
        // they take one of the five places.
        ecrireSauvegarde(*essai.plan, contenus, dossier / nomSauvegarde(maintenantMs),
                         maintenantMs);
        essai.resultat = "faite";
        // A try of its own keeps a failed cleanup from reaching the outer catch and turning
        // "faite" into "erreur".
        try {
            garderLesPlusGrands(dossier, kSauvegardesGardees, estNomSauvegarde);
        } catch (const std::exception&) {
            // The backup is written; a folder that cannot be listed keeps more.
        }
    } catch (const std::exception& e) {
        essai.resultat = "erreur";
        essai.message = e.what();
    }
    essai.plan.reset();
}

Json reponseEssai(const EssaiAuto& essai, std::int64_t maintenantMs) {
    Json r = Json::object();
    r["resultat"] = essai.resultat;
    r["dossier"] = essai.dossier;
    if (essai.resultat == "faite") r["derniere"] = instantIso(maintenantMs);
    if (essai.resultat == "erreur") r["message"] = essai.message;
    return r;
}

Json tenterSauvegardeAuto(Depot& depot, bool force, std::int64_t maintenantMs) {
    EssaiAuto essai = preparerEssai(depot, force, maintenantMs);
    if (essai.plan) {
        ContenusStockes contenus(essai.plan->base);
        ecrireEssai(essai, contenus, maintenantMs);
    }
    if (essai.resultat == "faite")
        depot.ecrireReglage("sauvegarde_derniere", instantIso(maintenantMs));
    return reponseEssai(essai, maintenantMs);
}

Json rappelSauvegarde(Depot& depot, std::int64_t maintenantMs) {
    Json derniere = depot.lireReglage("sauvegarde_derniere", nullptr);
    Json reponse = Json::object();
    reponse["afficher"] = false;
    reponse["derniere"] = derniere.is_string() ? derniere : Json(nullptr);
    // The first call only starts the count, so a new user is not reminded at once.
    auto depuis = instantMeta(depot, "sauvegarde_depuis");
    if (!depuis) {
        depot.ecrireReglage("sauvegarde_depuis", instantIso(maintenantMs));
        return reponse;
    }
    // The 30 days run from the last backup, or from the first call without one. Never backed up:
    // quiet on day 29, shown on day 30, then again from day 37.
    auto reference = instantMeta(depot, "sauvegarde_derniere");
    if (!reference) reference = depuis;
    if (maintenantMs - *reference < kDelaiRappelMs) return reponse;
    auto rappel = instantMeta(depot, "sauvegarde_rappel");
    if (rappel && maintenantMs - *rappel < kRepetitionRappelMs) return reponse;
    // Checked before the reminder is recorded, so an empty store does not use up the week's
    // reminder.
    if (!depot.aDesNotes()) return reponse;
    depot.ecrireReglage("sauvegarde_rappel", instantIso(maintenantMs));
    reponse["afficher"] = true;
    return reponse;
}

}  // namespace fieldleaf::echange
