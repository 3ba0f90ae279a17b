#pragma once

// What the note list asks of the store and what it gets back. The rules
// (which tab, which folder filter, which words) are the list's; the store only
// answers them from its indexes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/model/resume_note.hpp"

namespace fieldleaf {

// Sort columns; ties go to the most recently modified, then to the smaller id.
enum class TriListe { modifRecent, modifAncien, creeRecent, creeAncien, titreAz, titreZa };

// Which notes pass the folder filter: all, those whose `dossier_id` names no
// live folder, or those of one live folder.
enum class FiltreListe { tous, sans, dossier };

struct DemandeListe {
    // Rows shown: notes whose `statut` is this one; every note when nullopt.
    std::optional<std::string> statut;
    // Search words (search keys, no white space): a note passes when its
    // search text's key holds each of them.
    std::vector<std::string> mots;
    FiltreListe filtre = FiltreListe::tous;
    std::string dossier;                       // for FiltreListe::dossier
    std::vector<std::string> dossiersVivants;  // for FiltreListe::sans
    TriListe tri = TriListe::modifRecent;
    std::size_t debut = 0;
    std::size_t nombre = SIZE_MAX;
};

struct ReponseListe {
    std::vector<ResumeNote> lignes;  // the window asked for, in order
    std::size_t nbLignes = 0;        // rows of the tab in all
    // Notes passing the search and the folder filter, per `statut`, whatever
    // the tab.
    std::map<std::string, int> parStatut;
};

struct CompteNotes {
    std::optional<std::string> dossier;
    std::string statut;
    int nombre = 0;
};

}  // namespace fieldleaf
