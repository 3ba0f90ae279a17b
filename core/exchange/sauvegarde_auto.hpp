#pragma once

// The automatic backup into a folder the user chose (meta `sauvegarde_auto`
// {id, nom}) at most once a day, keeping the five newest backups there, and
// the reminder for users who never back up.
//
// An attempt is two steps: its rules and the archive's plan on the engine
// (preparerEssai), then the writing into the folder on the worker lane
// (ecrireEssai). `sauvegarde_derniere` moves only when the archive reached
// the folder whole.

#include <cstdint>
#include <optional>
#include <string>

#include "core/exchange/sauvegarde.hpp"

namespace fieldleaf::echange {

inline constexpr std::int64_t kJourMs = 86'400'000;
inline constexpr int kSauvegardesGardees = 5;

struct EssaiAuto {
    std::string resultat;  // "rien", "faite" or "erreur"
    std::string dossier;   // the chosen folder's `nom`, "" when none
    std::string dossierId;
    std::optional<PlanSauvegarde> plan;  // when the archive is to be written
    std::string message;                 // for "erreur"
};

// Engine: "rien" without a folder, within a day of the last attempt (unless
// forced) or without a live note; otherwise records the attempt and plans
// the archive ("erreur" when it cannot be built).
EssaiAuto preparerEssai(Depot& depot, bool force, std::int64_t maintenantMs);

// Worker: writes the planned archive into the folder under the day's name,
// then keeps the five greatest backup names. Turns `essai` into "faite" or
// "erreur" ("dossier introuvable" when the folder is gone).
void ecrireEssai(EssaiAuto& essai, SourceContenus& contenus, std::int64_t maintenantMs);

// The whole attempt on the calling thread: {resultat, dossier, derniere?, message?}.
Json tenterSauvegardeAuto(Depot& depot, bool force, std::int64_t maintenantMs);

// The answer of an attempt; `derniere` saved on the engine when it is "faite".
Json reponseEssai(const EssaiAuto& essai, std::int64_t maintenantMs);

// {afficher, derniere}: whether to show the reminder now (and then records it).
Json rappelSauvegarde(Depot& depot, std::int64_t maintenantMs);

}  // namespace fieldleaf::echange
