/*
 * Reads JSON text through the library's SAX interface so that nesting can be bounded while
 * parsing. The reading path first rewrites lone surrogate escapes in its own copy of the text,
 * then feeds a tree builder that counts open containers, and reports refusals as Erreur. The
 * checking path runs the same grammar and depth bound through a handler that keeps nothing but the
 * depth.
 */
#include "core/base/json_externe.hpp"

#include <cstring>

#include "core/base/erreur.hpp"

namespace fieldleaf {

namespace {

using Json = nlohmann::ordered_json;

int chiffreHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of "\uXXXX" at `p`, or -1 when there is none.
long uniteEn(const std::string& texte, std::size_t p) {
    // The length is tested first, so the caller may ask about a position at or past the end and
    // get -1.
    if (p + 6 > texte.size() || texte[p] != '\\' || texte[p + 1] != 'u') return -1;
    long valeur = 0;
    for (std::size_t i = p + 2; i < p + 6; ++i) {
        const int c = chiffreHexa(texte[i]);
        if (c < 0) return -1;
        valeur = valeur * 16 + c;
    }
    return valeur;
}

bool haut(long u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool bas(long u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The library's own tree builder, stopped as soon as a container opens
// deeper than allowed: the deep part is never built.
class ConstructeurBorne : public nlohmann::detail::json_sax_dom_parser<Json> {
  public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    // The true lets the base parser throw on errors; lireJsonExterne catches those exceptions.
    explicit ConstructeurBorne(Json& racine) : Base(racine, true) {}

    // The depth is counted before the base builds anything, and returning false makes the parser
    // stop there.
    bool start_object(std::size_t n) { return entrer() && Base::start_object(n); }
    bool start_array(std::size_t n) { return entrer() && Base::start_array(n); }
    bool end_object() {
        --profondeur_;
        return Base::end_object();
    }
    bool end_array() {
        --profondeur_;
        return Base::end_array();
    }
    bool tropProfond() const { return tropProfond_; }

  private:
    bool entrer() {
        // Depth 512 is still accepted; the 513th open container sets the flag, which stays set to
        // tell this stop from a syntax error.
        if (++profondeur_ > kProfondeurMaxJson) tropProfond_ = true;
        return !tropProfond_;
    }
    std::size_t profondeur_ = 0;
    bool tropProfond_ = false;
};

// Reads and forgets, with the same bound on nesting.
struct Verificateur {
    std::size_t profondeur = 0;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return ++profondeur <= kProfondeurMaxJson; }
    bool key(Json::string_t&) { return true; }
    bool end_object() {
        --profondeur;
        return true;
    }
    bool start_array(std::size_t) { return ++profondeur <= kProfondeurMaxJson; }
    bool end_array() {
        --profondeur;
        return true;
    }
    // Returning false makes sax_parse answer false instead of throwing.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }
};

}  // namespace

bool estJsonExterneLisible(std::string_view texte) {
    Verificateur verificateur;
    return Json::sax_parse(texte.begin(), texte.end(), &verificateur);
}

std::size_t remplacerSurrogatsIsoles(std::string& texte) {
    std::size_t remplaces = 0;
    // Backslashes only appear inside strings in valid JSON, and each one opens
    // exactly one escape, so walking from one to the next reads every escape.
    for (std::size_t p = texte.find('\\'); p != std::string::npos; p = texte.find('\\', p)) {
        const long u = uniteEn(texte, p);
        if (u < 0) {
            // Both characters are skipped, so in an escaped backslash followed by "ud800" the
            // second backslash isn't taken for the start of an escape.
            p += 2;  // "\n", "\\", "\"", or something the parser refuses anyway
            continue;
        }
        // A high unit counts as paired only if a low one follows at once; at the end of the text
        // uniteEn gives -1, which is not low.
        if (haut(u) && bas(uniteEn(texte, p + 6))) {
            p += 12;
            continue;
        }
        if (haut(u) || bas(u)) {
            // Overwrites just the four digits, so the length and later positions hold.
            std::memcpy(&texte[p + 2], "fffd", 4);
            ++remplaces;
        }
        p += 6;
    }
    return remplaces;
}

Json lireJsonExterne(std::string texte) {
    // Has to come before parsing, because the library rejects a lone surrogate.
    remplacerSurrogatsIsoles(texte);
    Json racine;
    ConstructeurBorne constructeur(racine);
    bool lu = false;
    try {
        lu = Json::sax_parse(texte, &constructeur);
    } catch (const Json::exception& e) {
        throw Erreur(std::string(kCodeIllisible), std::string("JSON illisible : ") + e.what());
    }
    // Tested before lu, which is false in this case too, so that the message names the depth.
    if (constructeur.tropProfond()) {
        throw Erreur(std::string(kCodeIllisible),
                     "JSON imbriqué au-delà de " + std::to_string(kProfondeurMaxJson) + " niveaux");
    }
    if (!lu) throw Erreur(std::string(kCodeIllisible), "JSON illisible");
    return racine;
}

}  // namespace fieldleaf
