#pragma once

// The file-type filters and the titles of the native file dialogs
// (dialogue_fichiers, dialogue_enregistrer, dialogue_dossier), named in the
// interface's language: the labels come
// from the catalogues' `dialogues.*` texts (French when a language lacks
// one), the patterns from here. No Qt: the commands turn them into Qt's
// filter strings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fieldleaf {

// The open dialog's filters for `filtre` ("photos", "pdf", "ifc" or "tous"),
// "All files" last, e.g. "Images (*.jpg *.jpeg …)". An unknown filter throws
// ErreurCommande "filtre" ("filtre inconnu : <filtre>").
std::vector<std::string> filtresOuverture(std::string_view filtre, std::string_view langue);

// The save dialog's filter for a proposed name whose extension is one the
// program writes in its own format (.docx, .ifc, case ignored), with the
// suffix the dialog adds when the user drops it; none for other names.
struct FiltreEnregistrement {
    std::string filtre;
    std::string suffixe;
};
std::optional<FiltreEnregistrement> filtreEnregistrement(std::string_view nom,
                                                         std::string_view langue);

// The window title of the dialog `genre`: "enregistrer" (save), "dossier"
// (folder) or "ouvrir" (open files), the catalogues' `dialogues.<genre>`.
std::string titreDialogue(std::string_view genre, std::string_view langue);

}  // namespace fieldleaf
