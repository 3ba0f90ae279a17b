/*
 * Orders texts by the rules of a language through an ICU collator, configured once in the
 * constructor. comparer() compares two texts directly, while cleTri() yields bytes whose plain
 * comparison gives the same order.
 */
#include <stdexcept>
#include <string>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include "core/i18n/icu_texte.hpp"
#include "core/i18n/localisation.hpp"

namespace fieldleaf::i18n {

Collation::Collation(std::string_view langue, bool ignorerCasseEtAccents) {
    UErrorCode etat = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collateur(
        icu::Collator::createInstance(icu::Locale(std::string(langue).c_str()), etat));
    if (U_FAILURE(etat) || !collateur) {
        throw std::runtime_error("no collator for language " + std::string(langue));
    }
    // Digit runs compare by value, so "2" sorts before "10".
    collateur->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, etat);
    // Primary strength compares base letters only: "Été" equals "ete" in French.
    if (ignorerCasseEtAccents) collateur->setStrength(icu::Collator::PRIMARY);
    if (U_FAILURE(etat)) throw std::runtime_error("collator settings refused");
    collateur_ = std::move(collateur);
}

int Collation::comparer(std::string_view a, std::string_view b) const {
    UErrorCode etat = U_ZERO_ERROR;
    const UCollationResult resultat =
        collateur_->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), etat);
    // Byte order is the fallback, so a caller that sorts still gets an answer.
    if (U_FAILURE(etat)) return a < b ? -1 : (a == b ? 0 : 1);
    return static_cast<int>(resultat);
}

std::string Collation::cleTri(std::string_view texte) const {
    const icu::UnicodeString source = versIcu(texte);
    std::string cle(texte.size() * 2 + 16, '\0');
    int32_t longueur = collateur_->getSortKey(source, reinterpret_cast<uint8_t*>(cle.data()),
                                              static_cast<int32_t>(cle.size()));
    // getSortKey returns the length it needs even when the buffer is too small, so a second call
    // with that size completes the key.
    if (longueur > static_cast<int32_t>(cle.size())) {
        cle.resize(static_cast<std::size_t>(longueur));
        longueur = collateur_->getSortKey(source, reinterpret_cast<uint8_t*>(cle.data()),
                                          static_cast<int32_t>(cle.size()));
    }
    // The length counts the final zero byte, which adds nothing to the order.
    cle.resize(static_cast<std::size_t>(longueur > 0 ? longueur - 1 : 0));
    return cle;
}

}  // namespace fieldleaf::i18n
