/*
 * Builds the dialogs' texts by joining a translated label to patterns fixed here, in the form
 * "label (*.pdf)". Each call loads the texts of the language it is given, so nothing is kept
 * between calls.
 */
#include "host/app/filtres_dialogue.hpp"

#include "core/base/ascii.hpp"
#include "core/i18n/localisation.hpp"
#include "host/app/fichiers_hote.hpp"

namespace fieldleaf {

namespace {

std::string filtre(const i18n::Localisation& textes, std::string_view cle,
                   std::string_view motifs) {
    return textes.traduire(cle) + " (" + std::string(motifs) + ")";
}

}  // namespace

std::vector<std::string> filtresOuverture(std::string_view choix, std::string_view langue) {
    const i18n::Localisation textes{std::string(langue)};
    std::vector<std::string> filtres;
    if (choix == "photos")
        filtres.push_back(
            filtre(textes, "dialogues.images",
                   "*.jpg *.jpeg *.png *.gif *.webp *.bmp *.heic *.heif *.tif *.tiff"));
    else if (choix == "pdf")
        filtres.push_back(filtre(textes, "dialogues.pdf", "*.pdf"));
    else if (choix == "ifc")
        filtres.push_back(filtre(textes, "dialogues.ifc", "*.ifc"));
    else if (choix != "tous")
        throw ErreurCommande("filtre", "filtre inconnu : " + std::string(choix));
    // Added after whichever branch matched: "pdf" gives two filters, "tous" this one alone.
    filtres.push_back(filtre(textes, "dialogues.tous", "*"));
    return filtres;
}

std::optional<FiltreEnregistrement> filtreEnregistrement(std::string_view nom,
                                                         std::string_view langue) {
    struct Genre {
        std::string_view suffixe, cle;
    };
    // A Word document, and a shared model (application/x-step).
    static constexpr Genre kGenres[] = {{"docx", "dialogues.word"}, {"ifc", "dialogues.maquette"}};
    for (const Genre& g : kGenres) {
        // The dot is part of the comparison: "plan.IFC" matches and yields the suffix "ifc", while
        // a name ending in "docx" without a dot does not.
        if (!ascii::finitParSansCasse(nom, "." + std::string(g.suffixe))) continue;
        const i18n::Localisation textes{std::string(langue)};
        return FiltreEnregistrement{filtre(textes, g.cle, "*." + std::string(g.suffixe)),
                                    std::string(g.suffixe)};
    }
    return std::nullopt;
}

std::string titreDialogue(std::string_view genre, std::string_view langue) {
    // `genre` goes into the key unchecked, so it has to name an existing `dialogues.*` text.
    return i18n::Localisation{std::string(langue)}.traduire("dialogues." + std::string(genre));
}

}  // namespace fieldleaf
