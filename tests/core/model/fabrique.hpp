#pragma once

// Small note fixtures for the card tests, and a compact reading of a card
// list: "#g a@g b" is header g, card a in group g, then free card b.

#include <map>
#include <string>

#include "core/model/note.hpp"

namespace fieldleaf::essai {

// Group g holds a and b; c is free; group h holds d.
inline constexpr const char* kDeuxGroupes = R"([
    {"id":"g","type":"groupe","texte":"G"},
    {"id":"a","type":"texte","texte":"A","groupe":"g"},
    {"id":"b","type":"texte","texte":"B","groupe":"g"},
    {"id":"c","type":"texte","texte":"C"},
    {"id":"h","type":"groupe","texte":"H"},
    {"id":"d","type":"texte","texte":"D","groupe":"h"}
])";

inline Json noteDe(const char* blocs) {
    Json note = nouvelleNote("note", "app", "h", "i", nullptr);
    note["blocs"] = Json::parse(blocs);
    return note;
}

inline std::string resume(const Json& note, const std::map<std::string, std::string>& alias = {}) {
    auto nom = [&](const std::string& id) {
        auto trouve = alias.find(id);
        return trouve == alias.end() ? id : trouve->second;
    };
    std::string texte;
    for (const Json& carte : listeDe(note, "blocs")) {
        if (!texte.empty()) texte += ' ';
        if (!carte.is_object()) {
            texte += carte.dump();
            continue;
        }
        if (texteEgal(carte, "type", "groupe")) texte += '#';
        texte += nom(texteDe(carte, "id"));
        if (const Json* groupe = champ(carte, "groupe")) {
            texte += '@' + (groupe->is_string() ? nom(groupe->get<std::string>()) : groupe->dump());
        }
    }
    return texte;
}

}  // namespace fieldleaf::essai
