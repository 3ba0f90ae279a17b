#pragma once

// What the note list, the sync summary and the store's upkeep read of a note,
// small enough to be kept beside every record and read without parsing it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/record.hpp"

namespace fieldleaf {

struct ResumeNote {
    std::string id;
    std::string hlc;  // "" when missing or not text
    bool supprime = false;
    std::string statut;                  // as stored, "" when missing
    std::optional<std::string> dossier;  // `dossier_id` when it is text
    std::string creeLe;
    std::string modifieLe;
    // The title the note names itself by, language aside: the trimmed title or
    // the first line of the first card text; nullopt when it has neither.
    std::optional<std::string> titre;
    bool aDesCartes = false;
    std::optional<std::string> photo;   // hash of the first picture
    std::string contenu;                // the search text as stored
    std::vector<std::string> fichiers;  // fichiersReferences(), ascending

    bool operator==(const ResumeNote&) const = default;
};

ResumeNote resumerNote(const Json& note);

// titreAffiche() of the note the summary was made from.
std::string titreAffiche(const ResumeNote& resume, std::string_view textePhotos,
                         std::string_view texteSansTitre);

}  // namespace fieldleaf
