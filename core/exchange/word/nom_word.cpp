/*
 * Derives the Word file name from nomFichierNote by swapping the extension; the name returned
 * there must end with kExtensionNote.
 */
#include "core/exchange/word/nom_word.hpp"

#include "core/exchange/fichier_note.hpp"

namespace fieldleaf::echange {

std::string nomFichierWord(std::string_view titre, std::string_view repli) {
    std::string nom = nomFichierNote(titre, repli);
    constexpr std::string_view kExtensionNote = ".brivane";
    nom.resize(nom.size() - kExtensionNote.size());
    return nom + ".docx";
}

}  // namespace fieldleaf::echange
