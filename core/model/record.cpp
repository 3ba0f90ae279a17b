/*
 * Reads fields of JSON records by expected type and trims white space from UTF-8 text. The typed
 * readers all go through champ, then check the type before converting, so a bad field becomes a
 * default instead of an exception. Reading never adds a key to the record.
 */
#include "core/model/record.hpp"

#include <array>

namespace fieldleaf {

const Json* champ(const Json& objet, std::string_view cle) {
    if (!objet.is_object()) return nullptr;
    auto it = objet.find(std::string(cle));
    return it == objet.end() ? nullptr : &*it;
}

// find is used because `[]` on a mutable object would insert the missing key. ordered_json stores
// its fields in a vector, so adding or removing a field can invalidate the pointer returned here.
Json* champ(Json& objet, std::string_view cle) {
    if (!objet.is_object()) return nullptr;
    auto it = objet.find(std::string(cle));
    return it == objet.end() ? nullptr : &*it;
}

std::string texteDe(const Json& objet, std::string_view cle) {
    const Json* valeur = champ(objet, cle);
    return valeur && valeur->is_string() ? valeur->get<std::string>() : std::string();
}

std::optional<std::string> texteOpt(const Json& objet, std::string_view cle) {
    const Json* valeur = champ(objet, cle);
    if (!valeur || !valeur->is_string()) return std::nullopt;
    return valeur->get<std::string>();
}

// There is no conversion: the number 1 and the text "true" both give false.
bool boolDe(const Json& objet, std::string_view cle) {
    const Json* valeur = champ(objet, cle);
    return valeur && valeur->is_boolean() && valeur->get<bool>();
}

double nombreDe(const Json& objet, std::string_view cle, double defaut) {
    const Json* valeur = champ(objet, cle);
    return valeur && valeur->is_number() ? valeur->get<double>() : defaut;
}

// The result refers either into `objet` or to one static empty list, so it must not outlive the
// record, and `objet` should not be a temporary.
const Json& listeDe(const Json& objet, std::string_view cle) {
    static const Json vide = Json::array();
    const Json* valeur = champ(objet, cle);
    return valeur && valeur->is_array() ? *valeur : vide;
}

// Compares in place without copying the text. An absent field is not equal to "".
bool texteEgal(const Json& objet, std::string_view cle, std::string_view valeur) {
    const Json* present = champ(objet, cle);
    return present && present->is_string() && present->get_ref<const std::string&>() == valeur;
}

void retirerChamp(Json& objet, std::string_view cle) {
    if (objet.is_object()) objet.erase(std::string(cle));
}

namespace {

// Length in bytes of the white-space character at the start of `texte`, or 0.
std::size_t espaceEnTete(std::string_view texte) {
    if (texte.empty()) return 0;
    const auto c = static_cast<unsigned char>(texte[0]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    static constexpr std::array<std::string_view, 20> kEspaces = {
        "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
        "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87",
        "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
        "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80", "\xEF\xBB\xBF", "\xC2\x85"};
    for (std::string_view espace : kEspaces) {
        if (texte.starts_with(espace)) return espace.size();
    }
    return 0;
}

std::size_t espaceEnQueue(std::string_view texte) {
    if (texte.empty()) return 0;
    const auto c = static_cast<unsigned char>(texte.back());
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    // Multi-byte spaces are 2 or 3 bytes long.
    for (std::size_t taille : {std::size_t{2}, std::size_t{3}}) {
        // The match must fill the whole tail. For a no-break space followed by "x", the last three
        // bytes start with a 2-byte space; 2 is not 3, so the "x" is kept.
        if (texte.size() >= taille && espaceEnTete(texte.substr(texte.size() - taille)) == taille) {
            return taille;
        }
    }
    return 0;
}

}  // namespace

// Returns a view into the caller's text, which must stay alive. Each turn removes one whole
// character, so mixed ASCII and multi-byte spaces all go.
std::string_view rogner(std::string_view texte) {
    while (std::size_t n = espaceEnTete(texte)) texte.remove_prefix(n);
    while (std::size_t n = espaceEnQueue(texte)) texte.remove_suffix(n);
    return texte;
}

bool estBlanc(std::string_view texte) {
    return rogner(texte).empty();
}

}  // namespace fieldleaf
