/*
 * Splits JSON text by scanning for quotes, brackets and commas, without checking its grammar. Both
 * membresObjet and ParcoursListe hop from one value to the next with finValeur, which turns a
 * value's start into the offset just past it. Offsets count from the start of the whole text, so a
 * slice from membresObjet goes to ParcoursListe along with that same text.
 */
#include "core/base/decoupage_json.hpp"

namespace fieldleaf {

namespace {

bool blanc(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t sauterBlancs(std::string_view t, std::size_t p) {
    while (p < t.size() && blanc(t[p])) ++p;
    return p;
}

// Just past the string that opens at `p` (its quote).
std::size_t finChaine(std::string_view t, std::size_t p) {
    for (++p; p < t.size(); ++p) {
        // The character after a backslash is skipped unread, so the escaped quote in "a\"b" does
        // not end the string.
        if (t[p] == '\\')
            ++p;
        else if (t[p] == '"')
            return p + 1;
    }
    return t.size();
}

// Just past the value that starts at `p`.
std::size_t finValeur(std::string_view t, std::size_t p) {
    if (p >= t.size()) return p;
    if (t[p] == '"') return finChaine(t, p);
    if (t[p] == '[' || t[p] == '{') {
        std::size_t profondeur = 0;
        while (p < t.size()) {
            const char c = t[p];
            // Strings are jumped whole, since brackets inside them must not count: ["]"] ends
            // after its fifth character.
            if (c == '"') {
                p = finChaine(t, p);
                continue;
            }
            if (c == '[' || c == '{') ++profondeur;
            // One depth serves both kinds of bracket because accepted text nests them properly:
            // [{}] goes 1, 2, 1, 0.
            if ((c == ']' || c == '}') && --profondeur == 0) return p + 1;
            ++p;
        }
        return p;
    }
    while (p < t.size() && !blanc(t[p]) && t[p] != ',' && t[p] != ']' && t[p] != '}') ++p;
    return p;
}

Tranche tranche(std::size_t debut, std::size_t fin) {
    return {static_cast<std::uint32_t>(debut), static_cast<std::uint32_t>(fin - debut)};
}

}  // namespace

std::vector<std::pair<Tranche, Tranche>> membresObjet(std::string_view t) {
    std::vector<std::pair<Tranche, Tranche>> membres;
    std::size_t p = sauterBlancs(t, 0);
    if (p >= t.size() || t[p] != '{') return membres;
    p = sauterBlancs(t, p + 1);
    while (p < t.size() && t[p] == '"') {
        const std::size_t finCle = finChaine(t, p);
        const Tranche cle = tranche(p, finCle);
        p = sauterBlancs(t, finCle);
        p = sauterBlancs(t, p + 1);  // ':'
        const std::size_t fin = finValeur(t, p);
        // A repeated key gives one entry per occurrence.
        membres.emplace_back(cle, tranche(p, fin));
        p = sauterBlancs(t, fin);
        if (p < t.size() && t[p] == ',') p = sauterBlancs(t, p + 1);
    }
    return membres;
}

ParcoursListe::ParcoursListe(std::string_view texte, Tranche liste)
    : texte_(texte), bout_(std::size_t(liste.debut) + liste.longueur) {
    position_ = sauterBlancs(texte_, liste.debut);
    // Not a list: nothing to walk.
    position_ = position_ < bout_ && texte_[position_] == '[' ? position_ + 1 : bout_;
}

std::string_view ParcoursListe::suivant() {
    std::size_t p = sauterBlancs(texte_, position_);
    if (p >= bout_ || texte_[p] == ']') {
        // Staying at the end makes later calls return the empty view too; a real element has at
        // least one character.
        position_ = bout_;
        return {};
    }
    const std::size_t fin = finValeur(texte_, p);
    position_ = sauterBlancs(texte_, fin);
    if (position_ < bout_ && texte_[position_] == ',') ++position_;
    return texte_.substr(p, fin - p);
}

}  // namespace fieldleaf
