/*
 * Finds the parts of media cards inside a note's JSON and turns them into descriptors.
 * partiesBrutes decides what counts as a part; partiesDe and both trouverPartie go through it, so
 * listing and searching agree. The raw functions and the searches return pointers into the
 * caller's note, which adding or removing entries in `blocs` or `suite` can leave dangling.
 * Descriptors are copies and outlive the note.
 */
#include "core/model/parties.hpp"

namespace fieldleaf {

// A `suite` entry without a type therefore counts as a photo, and so does one with an unknown
// type.
GenrePartie genrePartie(const Json& partie) {
    if (texteEgal(partie, "type", "pdf")) return GenrePartie::Pdf;
    if (texteEgal(partie, "type", "maquette")) return GenrePartie::Maquette;
    return GenrePartie::Photo;
}

// Stricter than genrePartie: the type must be written out. A card without one is not media, and
// partiesBrutes then ignores its `suite`.
bool estCarteMedia(const Json& carte) {
    return texteEgal(carte, "type", "photo") || texteEgal(carte, "type", "pdf") ||
           texteEgal(carte, "type", "maquette");
}

std::vector<const Json*> partiesBrutes(const Json& carte) {
    std::vector<const Json*> parties;
    if (!estCarteMedia(carte)) return parties;
    parties.push_back(&carte);
    // Only one level is read: a `suite` inside an entry is not followed.
    for (const Json& entree : listeDe(carte, "suite")) {
        if (entree.is_object()) parties.push_back(&entree);
    }
    return parties;
}

std::vector<Json*> partiesBrutes(Json& carte) {
    std::vector<Json*> parties;
    if (!estCarteMedia(carte)) return parties;
    parties.push_back(&carte);
    // listeDe would give a const list, possibly its shared empty one, so the writable version
    // looks up the field itself.
    if (Json* suite = champ(carte, "suite"); suite && suite->is_array()) {
        for (Json& entree : *suite) {
            if (entree.is_object()) parties.push_back(&entree);
        }
    }
    return parties;
}

namespace {

// Copies a field as it stands, or "" when absent, so a descriptor always has
// its fixed fields.
void copier(Json& vers, const Json& de, const char* cle) {
    // A field present as null is copied as null; only an absent one becomes "".
    const Json* valeur = champ(de, cle);
    vers[cle] = valeur ? *valeur : Json("");
}

bool estRenseigne(const Json& partie, const char* cle) {
    const Json* valeur = champ(partie, cle);
    return valeur && valeur->is_string() && !valeur->get_ref<const std::string&>().empty();
}

}  // namespace

// Json keeps insertion order, so the order of the statements here is the field order of the
// result. A photo descriptor carries no `type`.
Json descripteurPartie(const Json& partie) {
    Json descripteur = Json::object();
    copier(descripteur, partie, "id");
    switch (genrePartie(partie)) {
        case GenrePartie::Pdf:
            descripteur["type"] = "pdf";
            copier(descripteur, partie, "cle");
            copier(descripteur, partie, "nom");
            break;
        case GenrePartie::Maquette:
            descripteur["type"] = "maquette";
            copier(descripteur, partie, "cle");
            copier(descripteur, partie, "nom");
            // nombreDe gives 0 for a missing or non-numeric size, so the const `[]` is reached
            // only when the key exists, as it requires. The stored value is copied, not the
            // double: an integer 1200 stays an integer.
            if (nombreDe(partie, "taille") != 0) descripteur["taille"] = partie["taille"];
            if (!listeDe(partie, "fils").empty()) descripteur["fils"] = partie["fils"];
            if (estRenseigne(partie, "recap")) descripteur["recap"] = partie["recap"];
            break;
        case GenrePartie::Photo:
            copier(descripteur, partie, "cle");
            // `traits` goes out only together with `origine`: without an origin, stored strokes
            // are left out; with one, a missing list becomes an empty list.
            if (estRenseigne(partie, "origine")) {
                descripteur["origine"] = partie["origine"];
                const Json* traits = champ(partie, "traits");
                descripteur["traits"] = traits && traits->is_array() ? *traits : Json::array();
            }
            if (const Json* ocr = champ(partie, "ocr"); ocr && !ocr->is_null()) {
                descripteur["ocr"] = *ocr;
            }
            break;
    }
    return descripteur;
}

std::vector<Json> partiesDe(const Json& carte) {
    std::vector<Json> descripteurs;
    for (const Json* partie : partiesBrutes(carte)) {
        descripteurs.push_back(descripteurPartie(*partie));
    }
    return descripteurs;
}

// With blocs = [text, photo P with suite [Q]], looking for Q gives card P, part Q and index 1;
// looking for P gives the same card as both card and part. When an id is repeated, the first match
// wins.
PartieTrouvee trouverPartie(Json& note, std::string_view partId) {
    Json* blocs = champ(note, "blocs");
    if (!blocs || !blocs->is_array()) return {};
    for (std::size_t i = 0; i < blocs->size(); ++i) {
        Json& carte = (*blocs)[i];
        for (Json* partie : partiesBrutes(carte)) {
            if (texteEgal(*partie, "id", partId)) return {&carte, partie, i};
        }
    }
    return {};
}

PartieTrouveeConst trouverPartie(const Json& note, std::string_view partId) {
    const Json& blocs = listeDe(note, "blocs");
    for (std::size_t i = 0; i < blocs.size(); ++i) {
        const Json& carte = blocs[i];
        for (const Json* partie : partiesBrutes(carte)) {
            if (texteEgal(*partie, "id", partId)) return {&carte, partie, i};
        }
    }
    return {};
}

// Compares cards of every type, but not `suite` entries: an id that belongs to one is found by
// trouverPartie alone.
Json* trouverCarte(Json& note, std::string_view carteId) {
    Json* blocs = champ(note, "blocs");
    if (!blocs || !blocs->is_array()) return nullptr;
    for (Json& carte : *blocs) {
        if (texteEgal(carte, "id", carteId)) return &carte;
    }
    return nullptr;
}

const Json* trouverCarte(const Json& note, std::string_view carteId) {
    for (const Json& carte : listeDe(note, "blocs")) {
        if (texteEgal(carte, "id", carteId)) return &carte;
    }
    return nullptr;
}

}  // namespace fieldleaf
