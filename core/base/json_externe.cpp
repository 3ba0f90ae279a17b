#include "core/base/json_externe.hpp"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "core/base/erreur.hpp"

namespace fieldleaf {

namespace {

using Json = nlohmann::ordered_json;
// An object's entries as the vector they are (the ordered map's own
// operator[] and emplace look keys up by scanning).
using Entrees = Json::object_t::Container;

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

// The position of each key of an object being built, once it holds more keys
// than a short scan finds quickly: open addressing over the object's own
// entries (slots hold position + 1, 0 is empty), at most half full, so a new
// key costs O(1) instead of the ordered map's scan of every key before it
// (80,000 keys took seconds). Bodies are bounded far below 4 G keys.
class IndexCles {
  public:
    static constexpr std::size_t kSeuil = 16;  // below, scanning is as quick

    // The position of `cle` among `entrees`, or entrees.size() when new.
    std::size_t chercher(const Entrees& entrees, const std::string& cle) {
        if (entrees.size() < kSeuil) {
            for (std::size_t i = 0; i < entrees.size(); ++i)
                if (entrees[i].first == cle) return i;
            return entrees.size();
        }
        if (cases_.empty()) reconstruire(entrees, kSeuil * 4);
        for (std::size_t c = caseDe(cle);; c = (c + 1) & (cases_.size() - 1)) {
            if (cases_[c] == 0) return entrees.size();
            if (entrees[cases_[c] - 1].first == cle) return cases_[c] - 1;
        }
    }

    // Records the entry just added at the end of `entrees`.
    void ajouter(const Entrees& entrees) {
        if (cases_.empty()) return;  // still scanned
        if (entrees.size() * 2 > cases_.size()) {
            reconstruire(entrees, cases_.size() * 2);
            return;
        }
        placer(entrees.back().first, static_cast<std::uint32_t>(entrees.size()));
    }

  private:
    std::size_t caseDe(const std::string& cle) const {
        return std::hash<std::string>{}(cle) & (cases_.size() - 1);
    }
    void placer(const std::string& cle, std::uint32_t valeur) {
        std::size_t c = caseDe(cle);
        while (cases_[c] != 0) c = (c + 1) & (cases_.size() - 1);
        cases_[c] = valeur;
    }
    void reconstruire(const Entrees& entrees, std::size_t taille) {
        cases_.assign(taille, 0);
        for (std::size_t i = 0; i < entrees.size(); ++i)
            placer(entrees[i].first, static_cast<std::uint32_t>(i + 1));
    }
    std::vector<std::uint32_t> cases_;  // a power of two
};

// Builds the tree the library's own builder would (the last of duplicate keys
// wins, in the place of the first), in time linear in the text, and stops as
// soon as a container opens deeper than allowed: the deep part is never built.
class Constructeur {
  public:
    explicit Constructeur(Json& racine) : racine_(racine) {}

    bool null() { return poser(nullptr); }
    bool boolean(bool v) { return poser(v); }
    bool number_integer(Json::number_integer_t v) { return poser(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return poser(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return poser(v); }
    bool string(Json::string_t& v) { return poser(std::move(v)); }
    bool binary(Json::binary_t& v) { return poser(std::move(v)); }
    bool start_object(std::size_t) { return ouvrir(Json::value_t::object); }
    bool start_array(std::size_t) { return ouvrir(Json::value_t::array); }
    bool key(Json::string_t& cle) {
        Ouvert& objet = ouverts_.back();
        Entrees& entrees = objet.valeur->get_ref<Json::object_t&>();
        const std::size_t position = objet.index.chercher(entrees, cle);
        if (position < entrees.size()) {
            element_ = &entrees[position].second;
        } else {
            entrees.emplace_back(std::move(cle), nullptr);
            objet.index.ajouter(entrees);
            element_ = &entrees.back().second;
        }
        return true;
    }
    bool end_object() { return fermer(); }
    bool end_array() { return fermer(); }
    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        throw e;  // as the library's own builder does
    }
    bool tropProfond() const { return tropProfond_; }

  private:
    struct Ouvert {
        Json* valeur;
        IndexCles index;  // objects only
    };

    // Where the next value goes: the root, the end of the open list, or the
    // open object's last key.
    template <typename Valeur>
    Json* placer(Valeur&& v) {
        if (ouverts_.empty()) {
            racine_ = Json(std::forward<Valeur>(v));
            return &racine_;
        }
        Json& parent = *ouverts_.back().valeur;
        if (parent.is_array()) {
            auto& elements = parent.get_ref<Json::array_t&>();
            elements.emplace_back(std::forward<Valeur>(v));
            return &elements.back();
        }
        *element_ = Json(std::forward<Valeur>(v));
        return element_;
    }
    template <typename Valeur>
    bool poser(Valeur&& v) {
        placer(std::forward<Valeur>(v));
        return true;
    }
    bool ouvrir(Json::value_t sorte) {
        if (ouverts_.size() >= kProfondeurMaxJson) {
            tropProfond_ = true;
            return false;
        }
        Json* valeur = placer(sorte);
        ouverts_.push_back(Ouvert{valeur, {}});
        return true;
    }
    bool fermer() {
        ouverts_.pop_back();
        return true;
    }

    Json& racine_;
    std::vector<Ouvert> ouverts_;
    Json* element_ = nullptr;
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
    remplacerSurrogatsIsoles(texte);
    Json racine;
    Constructeur constructeur(racine);
    bool lu = false;
    try {
        lu = Json::sax_parse(texte, &constructeur);
    } catch (const Json::exception& e) {
        throw Erreur(std::string(kCodeIllisible), std::string("JSON illisible : ") + e.what());
    }
    if (constructeur.tropProfond()) {
        throw Erreur(std::string(kCodeIllisible),
                     "JSON imbriqué au-delà de " + std::to_string(kProfondeurMaxJson) + " niveaux");
    }
    if (!lu) throw Erreur(std::string(kCodeIllisible), "JSON illisible");
    return racine;
}

}  // namespace fieldleaf
