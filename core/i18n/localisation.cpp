/*
 * Finds the text of a message key and writes the given values into it. traduire takes a numeric
 * count from the values, chercher picks the plural or plain entry of one language, and remplir
 * fills the placeholders; French is searched only when the current language yields nothing. The
 * language code and its plural rules must match, so changerLangue replaces them together.
 */
#include "core/i18n/localisation.hpp"

#include <cmath>
#include <cstdint>

#include "core/i18n/catalogues.hpp"
#include "core/i18n/pluriels.hpp"

namespace fieldleaf::i18n {
namespace {

constexpr std::string_view kLangueDeSecours = "fr";

// A value as i18next writes it into a text: strings as they are, numbers
// plainly (3, not 3.0).
std::string enTexte(const nlohmann::ordered_json& valeur) {
    // Strings go first because dump() would put quotes around them.
    if (valeur.is_string()) return valeur.get<std::string>();
    if (valeur.is_number_float()) {
        double nombre = valeur.get<double>();
        // The bound keeps the cast within int64: 3.0 gives "3", while 2.5 and 1e15 go on to
        // dump().
        if (std::isfinite(nombre) && std::trunc(nombre) == nombre && std::fabs(nombre) < 1e15) {
            return std::to_string(static_cast<std::int64_t>(nombre));
        }
    }
    return valeur.dump();
}

// Replaces each {{nom}} whose name is among the values; other placeholders
// stay as written.
std::string remplir(std::string_view modele, const nlohmann::ordered_json& valeurs) {
    if (!valeurs.is_object() || valeurs.empty()) return std::string(modele);
    std::string sortie;
    sortie.reserve(modele.size());
    std::size_t position = 0;
    while (position < modele.size()) {
        std::size_t debut = modele.find("{{", position);
        std::size_t fin = debut == std::string_view::npos ? debut : modele.find("}}", debut + 2);
        // A missing "{{" also leaves fin at npos, so one test covers both cases; the append after
        // the loop copies the rest.
        if (fin == std::string_view::npos) break;
        sortie.append(modele.substr(position, debut - position));
        std::string_view nom = modele.substr(debut + 2, fin - debut - 2);
        nom.remove_prefix(std::min(nom.find_first_not_of(' '), nom.size()));
        // For a name made only of spaces, npos + 1 wraps to 0 on the emptied view and nothing more
        // is cut.
        nom.remove_suffix(nom.size() - std::min(nom.find_last_not_of(' ') + 1, nom.size()));
        auto valeur = valeurs.find(nom);
        if (valeur != valeurs.end()) {
            sortie.append(enTexte(*valeur));
        } else {
            sortie.append(modele.substr(debut, fin + 2 - debut));
        }
        // The search resumes after the braces in the template, so a "{{" inside an inserted value
        // is not expanded.
        position = fin + 2;
    }
    sortie.append(modele.substr(position));
    return sortie;
}

// The entry of `cle` in one language: for a count, the plural entry of that
// language's rule (or _other when the rule names a form the catalogue lacks),
// then the key itself.
const std::string* chercher(std::string_view langue, const icu::PluralRules* regles,
                            std::string_view cle, const nlohmann::ordered_json* compte) {
    const Catalogue* cat = catalogue(langue);
    if (cat == nullptr) return nullptr;
    if (compte != nullptr && regles != nullptr) {
        std::string categorie = categoriePluriel(*regles, compte->get<double>());
        std::string cleCategorie = std::string(cle) + "_" + categorie;
        if (const std::string* trouve = texte(cat, cleCategorie)) return trouve;
        if (categorie != "other") {
            if (const std::string* trouve = texte(cat, std::string(cle) + "_other")) return trouve;
        }
    }
    return texte(cat, cle);
}

}  // namespace

Localisation::Localisation(std::string langue) {
    changerLangue(std::move(langue));
}

void Localisation::changerLangue(std::string langue) {
    // The rules come first: if reglesPluriel throws, the former language and rules both stay, and
    // langue is still unmoved here.
    pluriels_ = reglesPluriel(langue);
    langue_ = std::move(langue);
}

std::string Localisation::traduire(std::string_view cle,
                                   const nlohmann::ordered_json& valeurs) const {
    const nlohmann::ordered_json* compte = nullptr;
    if (valeurs.is_object()) {
        auto it = valeurs.find("count");
        if (it != valeurs.end() && it->is_number()) compte = &*it;
    }
    const std::string* modele = chercher(langue_, pluriels_.get(), cle, compte);
    if (modele == nullptr && langue_ != kLangueDeSecours) {
        // The French text needs the French rule: 0 is "one" in French but "other" in English.
        auto regles = compte != nullptr ? reglesPluriel(kLangueDeSecours) : nullptr;
        modele = chercher(kLangueDeSecours, regles.get(), cle, compte);
    }
    if (modele == nullptr) return std::string(cle);
    return remplir(*modele, valeurs);
}

}  // namespace fieldleaf::i18n
