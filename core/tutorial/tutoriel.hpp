// The tutorial note: a ready-made note with a fixed id that shows a new user
// groups, formatting, checklists, a drawn photo, a merged card, the display
// modes, a PDF, a 3D model, folders, backup and sync. Its texts are the
// `exemple.*` messages of one language; its pictures, PDF and model are
// embedded in the library.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/i18n/localisation.hpp"
#include "core/model/record.hpp"

namespace fieldleaf {
class Depot;
}

namespace fieldleaf::tutoriel {

struct FichierExemple {
    Json fichier;         // descriptor: hash, type, taille, nom
    std::string donnees;  // the stored bytes
};

struct Exemple {
    Json note;
    std::vector<FichierExemple> fichiers;
};

// The card fields of a message that may hold simple markup: `texte` is the
// message with every tag removed; `html` (absent when the message has no b,
// i, u, s or span tag) wraps each line in a div, an empty line as <div><br></div>.
Json champsMessage(std::string_view message);

// The note in the language of `textes`, stamped `hlc`, dated `instant`
// (ISO-8601), with the files its cards name. New card ids at every call.
Exemple construire(const i18n::Localisation& textes, std::string_view appareil,
                   std::string_view hlc, std::string_view instant);

// Given the device id and a stamp, the note and its files.
using Constructeur = std::function<Exemple(std::string_view appareil, std::string_view hlc)>;

// Does nothing while a note with the tutorial id exists and is not deleted.
// Otherwise builds it with the fixed stamp (premierDemarrage) or a fresh one,
// stores its files and the note (over a tombstone of the same id), removes
// unreferenced files and tells the subscribers. Returns whether it stored.
bool ajouterExemple(Depot& depot, const Constructeur& constructeur, bool premierDemarrage);

// The entry of the start-up and of the settings: the tutorial in `langue`
// (an interface language; another code falls back to French texts), added
// when missing; returns its id.
std::string afficherExemple(Depot& depot, bool premierDemarrage, std::string_view langue);

// The language of a tutorial made without the page: the setting `langue`
// ("auto" when unset) resolved against the system's preferred languages.
std::string langueExemple(Depot& depot, const std::vector<std::string>& languesSysteme);

// At start-up: the tutorial with the fixed stamp when this opening created a
// brand-new store; nothing otherwise, or when the environment variable
// FIELDLEAF_SANS_EXEMPLE is set and not empty (tests of other features that
// expect an empty new store). Returns whether it stored.
bool exempleAuDemarrage(Depot& depot, const std::vector<std::string>& languesSysteme);

}  // namespace fieldleaf::tutoriel
