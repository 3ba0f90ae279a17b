/*
 * Reduces a note to a flat summary, from which titreAffiche can later name the note without its
 * record.
 */
#include "core/model/resume_note.hpp"

#include "core/model/derives.hpp"

#include <set>

namespace fieldleaf {

ResumeNote resumerNote(const Json& note) {
    ResumeNote r;
    r.id = texteDe(note, "id");
    r.hlc = texteDe(note, "hlc");
    r.supprime = boolDe(note, "supprime");
    r.statut = texteDe(note, "statut");
    // Null or any other non-text value leaves the folder unset, which stays distinct from an empty
    // text.
    if (const Json* dossier = champ(note, "dossier_id"); dossier && dossier->is_string()) {
        r.dossier = dossier->get<std::string>();
    }
    r.creeLe = texteDe(note, "cree_le");
    r.modifieLe = texteDe(note, "modifie_le");
    r.titre = titrePropre(note, r.aDesCartes);
    r.photo = premierePhoto(note);
    r.contenu = texteDe(note, "contenu");
    // The set yields sorted, unique names, so summaries with the same files compare equal.
    const std::set<std::string> fichiers = fichiersReferences(note);
    r.fichiers.assign(fichiers.begin(), fichiers.end());
    return r;
}

std::string titreAffiche(const ResumeNote& resume, std::string_view textePhotos,
                         std::string_view texteSansTitre) {
    // The caller's wording is used only when the note has no title of its own.
    if (resume.titre) return *resume.titre;
    return std::string(resume.aDesCartes ? textePhotos : texteSansTitre);
}

}  // namespace fieldleaf
