/*
 * Turns a note summary into the key its title sorts by: the display title, with the language's
 * fallback texts, goes through that language's collator. Texts and collator come from a cache
 * filled on the first use of a language.
 */
#include "core/store/cle_titre.hpp"

#include <map>

#include "core/i18n/localisation.hpp"

namespace fieldleaf {
namespace {

struct TextesTitre {
    std::string photos;
    std::string sansTitre;
    i18n::Collation collation;
};

// Catalogues and collators are costly to build and every note write needs
// one: kept per language, per thread.
const TextesTitre& textes(std::string_view langue) {
    thread_local std::map<std::string, TextesTitre, std::less<>> cache;
    auto it = cache.find(langue);
    if (it == cache.end()) {
        const i18n::Localisation localisation{std::string(langue)};
        it = cache
                 .emplace(std::string(langue), TextesTitre{localisation.traduire("note.photos"),
                                                           localisation.traduire("note.sansTitre"),
                                                           i18n::Collation(langue, true)})
                 .first;
    }
    // The reference stays valid when other languages are added, since std::map does not move its
    // entries.
    return it->second;
}

}  // namespace

std::string cleTitreResume(const ResumeNote& resume, std::string_view langue) {
    const TextesTitre& t = textes(langue);
    return t.collation.cleTri(titreAffiche(resume, t.photos, t.sansTitre));
}

}  // namespace fieldleaf
