/*
 * Computes what can be read off a note without changing it: search text, display name, emptiness,
 * referenced files and thumbnail. The functions walk the cards in order and then the parts of each
 * card, reading fields through tolerant accessors. The display name and the emptiness test build
 * on the title and text walks, and the file set over several notes is the union of the sets of
 * single notes.
 */
#include "core/model/derives.hpp"

#include "core/model/horloge.hpp"
#include "core/model/identifiants.hpp"
#include "core/model/parties.hpp"

namespace fieldleaf {
namespace {

void ajouterSiNonBlanc(std::string& sortie, const std::string& texte) {
    if (estBlanc(texte)) return;
    // The newline is added only when something precedes it, so skipped blanks leave no empty
    // lines.
    if (!sortie.empty()) sortie.push_back('\n');
    sortie += texte;
}

std::string_view premiereLigne(std::string_view texte) {
    std::string_view ligne = texte.substr(0, texte.find('\n'));
    // Drops the carriage return left by a "\r\n" line ending.
    if (ligne.ends_with('\r')) ligne.remove_suffix(1);
    return ligne;
}

}  // namespace

std::string texteRecherche(const Json& note) {
    std::string texte;
    ajouterSiNonBlanc(texte, texteDe(note, "titre"));
    for (const Json& carte : listeDe(note, "blocs")) {
        if (!carte.is_object()) continue;
        for (const Json* partie : partiesBrutes(carte)) {
            const char* cle = genrePartie(*partie) == GenrePartie::Photo ? "ocr" : "nom";
            ajouterSiNonBlanc(texte, texteDe(*partie, cle));
        }
        ajouterSiNonBlanc(texte, texteDe(carte, "texte"));
    }
    return texte;
}

std::optional<std::string> titrePropre(const Json& note, bool& aDesCartes) {
    aDesCartes = false;
    const std::string titre = texteDe(note, "titre");
    if (!estBlanc(titre)) return std::string(rogner(titre));
    for (const Json& carte : listeDe(note, "blocs")) {
        if (!carte.is_object()) continue;
        // Set before the group test, so a note holding only group headers still counts as having
        // cards. When a title is found the flag stays false, so it means something only with
        // nullopt.
        aDesCartes = true;
        if (texteEgal(carte, "type", "groupe")) continue;
        const std::string texte = texteDe(carte, "texte");
        // Trimmed before the cut so that leading blank lines do not give an empty name, and again
        // after it for spaces at the end of the line.
        if (!estBlanc(texte)) return std::string(rogner(premiereLigne(rogner(texte))));
    }
    return std::nullopt;
}

std::string titreAffiche(const Json& note, std::string_view textePhotos,
                         std::string_view texteSansTitre) {
    bool aDesCartes = false;
    if (auto titre = titrePropre(note, aDesCartes)) return std::move(*titre);
    return std::string(aDesCartes ? textePhotos : texteSansTitre);
}

bool estVide(const Json& note) {
    // With no cards the search text comes down to the title, so a titled note without cards is not
    // empty.
    return listeDe(note, "blocs").empty() && estBlanc(texteRecherche(note));
}

std::set<std::string> fichiersReferences(const Json& note) {
    std::set<std::string> fichiers;
    for (const Json& carte : listeDe(note, "blocs")) {
        for (const Json* partie : partiesBrutes(carte)) {
            if (auto cle = texteDe(*partie, "cle"); !cle.empty()) fichiers.insert(cle);
            if (genrePartie(*partie) != GenrePartie::Photo) continue;
            // A photo with a drawing refers to two files, the drawn picture and the one
            // underneath. Leaving out the second would make it look unused although removing the
            // drawing needs it.
            if (auto origine = texteDe(*partie, "origine"); !origine.empty()) {
                fichiers.insert(origine);
            }
        }
    }
    return fichiers;
}

std::set<std::string> fichiersReferences(const std::vector<Json>& notes, bool compterSupprimees) {
    std::set<std::string> fichiers;
    for (const Json& note : notes) {
        if (!compterSupprimees && boolDe(note, "supprime")) continue;
        // Merging moves the new entries across; hashes already present stay behind in the
        // temporary set.
        fichiers.merge(fichiersReferences(note));
    }
    return fichiers;
}

std::optional<std::string> premierePhoto(const Json& note) {
    for (const Json& carte : listeDe(note, "blocs")) {
        for (const Json* partie : partiesBrutes(carte)) {
            if (genrePartie(*partie) != GenrePartie::Photo) continue;
            // A photo without a key is passed over and the search goes on to the next one.
            if (auto cle = texteDe(*partie, "cle"); !cle.empty()) return cle;
        }
    }
    return std::nullopt;
}

bool tutorielIntact(const Json& note) {
    // Edits are detected by the stamp alone; the note's contents are not compared.
    return texteEgal(note, "id", kIdExemple) && texteEgal(note, "hlc", kTamponExemple) &&
           !boolDe(note, "supprime");
}

}  // namespace fieldleaf
