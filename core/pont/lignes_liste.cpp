/*
 * Turns the answer of the liste operation into lines for a terminal or a script. lignesListe first
 * indexes the folders by id, then walks the notes once, in the view's own order, and writes each
 * as tab-separated text or as a JSON object. Input of the wrong shape gives empty output or a
 * skipped entry, not an error.
 */
#include "core/pont/lignes_liste.hpp"

#include <unordered_map>

#include "core/model/record.hpp"

namespace fieldleaf {
namespace {

// An empty field becomes null, so a JSON reader can test for absence without comparing text.
Json texteOuNul(const std::string& texte) {
    return texte.empty() ? Json(nullptr) : Json(texte);
}

}  // namespace

std::string champListe(std::string_view texte) {
    std::string sortie;
    sortie.reserve(texte.size());
    for (char c : texte) {
        switch (c) {
            // Doubled so that the escaping can be undone: a real tab becomes \t, while a typed
            // backslash followed by t becomes \\t.
            case '\\':
                sortie += "\\\\";
                break;
            case '\t':
                sortie += "\\t";
                break;
            case '\n':
                sortie += "\\n";
                break;
            case '\r':
                sortie += "\\r";
                break;
            default:
                sortie += c;
        }
    }
    return sortie;
}

std::string lignesListe(const Json& vue, bool enJson) {
    std::unordered_map<std::string, std::string> noms;
    if (vue.is_object() && vue.contains("dossiers") && vue["dossiers"].is_array())
        for (const Json& d : vue["dossiers"])
            if (d.is_object()) noms[texteDe(d, "id")] = texteDe(d, "nom");
    // Folders are optional, notes are not: without dossiers the notes are still listed, with no
    // folder name.
    if (!vue.is_object() || !vue.contains("notes") || !vue["notes"].is_array()) return {};

    std::string sortie;
    for (const Json& note : vue["notes"]) {
        if (!note.is_object()) continue;
        const std::string dossierId = texteDe(note, "dossier");
        // A folder id missing from the view leaves the name empty; the JSON form still gives
        // dossier_id.
        const auto nom = noms.find(dossierId);
        const std::string dossier = nom != noms.end() ? nom->second : std::string();
        std::string statut = texteDe(note, "statut");
        if (statut.empty()) statut = "a_traiter";
        // The break goes before each line but the first, so the output ends without one.
        if (!sortie.empty()) sortie += '\n';
        if (enJson) {
            const Json ligne{{"id", texteDe(note, "id")},
                             {"statut", statut},
                             {"dossier", texteOuNul(dossier)},
                             {"dossier_id", texteOuNul(dossierId)},
                             {"cree_le", texteOuNul(texteDe(note, "cree_le"))},
                             {"modifie_le", texteOuNul(texteDe(note, "modifie_le"))},
                             {"titre", texteDe(note, "titre")}};
            // A stray byte from another program's file must not stop the list.
            sortie += ligne.dump(-1, ' ', false, Json::error_handler_t::replace);
        } else {
            sortie += champListe(texteDe(note, "id")) + '\t' + statut + '\t' + champListe(dossier) +
                      '\t' + champListe(texteDe(note, "modifie_le")) + '\t' +
                      champListe(texteDe(note, "titre"));
        }
    }
    return sortie;
}

}  // namespace fieldleaf
