/*
 * Parses the embedded JSON catalogues on the first request and answers language and key lookups
 * from the result. Nested groups become dotted keys, and lookups return pointers into a table that
 * never changes afterwards.
 */
#include "core/i18n/catalogues.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/i18n/catalogues_embarques.hpp"

namespace fieldleaf::i18n {
namespace {

// {"a": {"b": "x"}} yields "a.b" -> "x". If two paths flatten to the same key, emplace keeps the
// first.
void aplatir(const nlohmann::json& noeud, const std::string& prefixe, Catalogue& sortie) {
    for (const auto& [nom, valeur] : noeud.items()) {
        std::string cle = prefixe.empty() ? nom : prefixe + "." + nom;
        if (valeur.is_object()) {
            aplatir(valeur, cle, sortie);
        } else if (valeur.is_string()) {
            sortie.emplace(std::move(cle), valeur.get<std::string>());
        } else {
            throw std::runtime_error("catalogue: " + cle + " is neither a text nor a group");
        }
    }
}

using Catalogues = std::map<std::string, Catalogue, std::less<>>;

Catalogues lireCatalogues() {
    Catalogues catalogues;
    for (std::size_t i = 0; i < kNombreCatalogues; ++i) {
        const auto& [langue, json] = kCataloguesEmbarques[i];
        aplatir(nlohmann::json::parse(json), "", catalogues[langue]);
    }
    return catalogues;
}

}  // namespace

const Catalogue* catalogue(std::string_view langue) {
    // Initialised once even under concurrent calls; if parsing throws, the next call tries again.
    static const Catalogues catalogues = lireCatalogues();
    auto it = catalogues.find(langue);
    return it == catalogues.end() ? nullptr : &it->second;
}

const std::string* texte(const Catalogue* catalogue, std::string_view cle) {
    if (catalogue == nullptr) return nullptr;
    auto it = catalogue->find(cle);
    return it == catalogue->end() ? nullptr : &it->second;
}

}  // namespace fieldleaf::i18n
