/*
 * Keeps formatted text as one flat list of tokens, cut into lines by the index at which each line
 * starts, and renders it as markup or as plain text. The list is filled in reading order, and a
 * line must be opened before its tokens: those ahead of the first line start are never rendered.
 * Text is first normalised to what a parser would read back, then held as a view, either of the
 * caller's text or of a rewritten copy kept here. Collecting the plain text and comparing it with
 * an expected one share a single walk, so they can't disagree.
 */
#include "core/markup/forme_stockee.hpp"

#include <array>
#include <optional>

namespace fieldleaf::balisage::detail {

namespace {

struct Ecriture {
    std::string_view ouvre;
    std::string_view ferme;
};

// Indexed by Forme.
constexpr std::array<Ecriture, 12> kEcritures = {{
    {R"(<span class="ts-p">)", "</span>"},
    {R"(<span class="ts-g">)", "</span>"},
    {R"(<span class="ts-t">)", "</span>"},
    {R"(<span class="tc-r">)", "</span>"},
    {R"(<span class="tc-o">)", "</span>"},
    {R"(<span class="tc-v">)", "</span>"},
    {R"(<span class="tc-b">)", "</span>"},
    {R"(<span class="tc-m">)", "</span>"},
    {"<b>", "</b>"},
    {"<i>", "</i>"},
    {"<u>", "</u>"},
    {"<s>", "</s>"},
}};

const Ecriture& ecritureDe(Forme f) {
    return kEcritures[static_cast<std::size_t>(f)];
}

struct Accumulation {
    std::string texte;
    void ajouter(std::string_view t) { texte.append(t); }
    void ligne() { texte.push_back('\n'); }
};

// Compares with an expected text as it goes, with no copy.
struct ComparaisonForme {
    std::string_view attendu;
    std::size_t position = 0;
    bool egal = true;
    void ajouter(std::string_view t) {
        if (!egal) return;
        // substr cuts at the end of attendu, so a piece running past it compares unequal. After a
        // mismatch position may exceed the size, where substr would throw; the early return above
        // prevents that call.
        egal = attendu.substr(position, t.size()) == t;
        position += t.size();
    }
    void ligne() { ajouter("\n"); }
};

// Characters the parser does not read back as written: a carriage return
// (read as a line feed) and the code points it replaces with U+FFFD. A text
// node holds them only when they came from a character reference ("&#13;",
// "&#2;"); written as they are, the stored form would change when sanitised
// again, and its plain reading with it.
constexpr std::string_view kRemplacement = "\xEF\xBF\xBD";

// Tab, line feed and form feed (0x9, 0xA, 0xC) are left out on purpose of the ranges. The two
// masks catch the last two code points of every plane, such as 0x1FFFE.
bool pointRelu(std::uint32_t c) {
    return c == 0 || c == '\r' || (c >= 0x1 && c <= 0x8) || c == 0xB || (c >= 0xE && c <= 0x1F) ||
           (c >= 0x7F && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFF) == 0xFFFE ||
           (c & 0xFFFF) == 0xFFFF;
}

}  // namespace

// Returns nothing when t needs no change, so the usual text costs no copy. Otherwise copie marks
// the end of the input already handled, and each replacement first copies the untouched stretch
// before it.
std::optional<std::string> commeRelu(std::string_view t) {
    std::optional<std::string> relu;
    std::size_t copie = 0;
    const auto remplacer = [&](std::size_t debut, std::size_t fin, std::string_view par) {
        if (!relu) relu.emplace();
        relu->append(t.substr(copie, debut - copie));
        relu->append(par);
        copie = fin;
    };
    for (std::size_t i = 0; i < t.size();) {
        const auto c = static_cast<unsigned char>(t[i]);
        // The parser replaces a malformed sequence up to its first wrong
        // byte (a wrong first byte alone) by U+FFFD, as RFC 3629 decoding
        // fails; gumbo writes such bytes itself for an overlong reference.
        const std::size_t longueur = c < 0x80                 ? 1
                                     : c >= 0xC2 && c <= 0xDF ? 2
                                     : c >= 0xE0 && c <= 0xEF ? 3
                                     : c >= 0xF0 && c <= 0xF4 ? 4
                                                              : 0;
        // Length 0 covers stray continuation bytes, 0xC0 and 0xC1 (which could only begin overlong
        // forms) and bytes above 0xF4, beyond U+10FFFF.
        if (longueur == 0) {
            remplacer(i, i + 1, kRemplacement);
            i += 1;
            continue;
        }
        // The shift leaves the payload bits of the lead byte: for E2 82 AC the mask is 0x0F,
        // giving 2, then 0x82, then 0x20AC.
        std::uint32_t point = longueur == 1 ? c : c & (0x7F >> longueur);
        std::size_t k = 1;
        for (; k < longueur && i + k < t.size(); ++k) {
            const auto o = static_cast<unsigned char>(t[i + k]);
            // Only the second byte has a narrower range. The raised minimum after E0 and F0
            // refuses overlong forms; the lowered maximum refuses surrogates after ED and values
            // above U+10FFFF after F4.
            const unsigned char bas = k == 1 && c == 0xE0   ? 0xA0
                                      : k == 1 && c == 0xF0 ? 0x90
                                                            : 0x80;
            const unsigned char haut = k == 1 && c == 0xED   ? 0x9F
                                       : k == 1 && c == 0xF4 ? 0x8F
                                                             : 0xBF;
            if (o < bas || o > haut) break;
            point = (point << 6) | (o & 0x3F);
        }
        // k counts the good bytes, at least one. In E2 82 41 the first two become a single U+FFFD
        // and 41 is read again as "A".
        if (k < longueur) {
            remplacer(i, i + k, kRemplacement);
            i += k;
            continue;
        }
        if (pointRelu(point)) {
            // A carriage return and the line feed after it become one line feed, so "a\r\nb"
            // doesn't gain an empty line.
            const bool crlf = point == '\r' && i + 1 < t.size() && t[i + 1] == '\n';
            const std::size_t fin = i + longueur + (crlf ? 1 : 0);
            remplacer(i, fin, point == '\r' ? "\n" : kRemplacement);
            i = fin;
            continue;
        }
        i += longueur;
    }
    // The text after the last replacement is still to be copied.
    if (relu) relu->append(t.substr(copie));
    return relu;
}

void FormeStockee::nouvelleLigne() {
    debutsLignes_.push_back(jetons_.size());
}

void FormeStockee::texte(std::string_view t) {
    if (auto relu = commeRelu(t)) {
        // The token must view the stored string, as relu ends with this block. The strings in
        // reecrits_ must therefore stay where they are as long as the tokens are used.
        reecrits_.push_back(std::move(*relu));
        t = reecrits_.back();
    }
    jetons_.push_back({Genre::Texte, {}, t});
}

void FormeStockee::saut() {
    jetons_.push_back({Genre::Saut, {}, {}});
}

void FormeStockee::ouvrir(Forme f) {
    jetons_.push_back({Genre::Ouvre, f, {}});
}

void FormeStockee::fermer(Forme f) {
    jetons_.push_back({Genre::Ferme, f, {}});
}

std::string FormeStockee::ecrire() const {
    // Only a guess for reserve; a wrong one costs memory or a reallocation, never a wrong result.
    std::size_t estimation = debutsLignes_.size() * 16;
    for (const Jeton& j : jetons_) estimation += j.genre == Genre::Texte ? j.texte.size() : 20;
    std::string sortie;
    sortie.reserve(estimation);
    for (std::size_t l = 0; l < debutsLignes_.size(); ++l) {
        const std::size_t debut = debutsLignes_[l];
        const std::size_t fin =
            l + 1 < debutsLignes_.size() ? debutsLignes_[l + 1] : jetons_.size();
        sortie.append("<div>");
        // An empty line has no tokens, so its start equals the next line's start; a div with
        // nothing in it would show no line in a page.
        if (debut == fin) sortie.append("<br>");
        for (std::size_t k = debut; k < fin; ++k) {
            const Jeton& j = jetons_[k];
            switch (j.genre) {
                case Genre::Texte:
                    // Quotes stay as they are, since this is element text and not an attribute
                    // value.
                    echapper(sortie, j.texte, true, false);
                    break;
                case Genre::Saut:
                    sortie.append("<br>");
                    break;
                case Genre::Ouvre:
                    sortie.append(ecritureDe(j.forme).ouvre);
                    break;
                case Genre::Ferme:
                    sortie.append(ecritureDe(j.forme).ferme);
                    break;
            }
        }
        sortie.append("</div>");
    }
    return sortie;
}

// Sortie needs ajouter for text and ligne for a line feed. Rules on what counts as a line belong
// here, so that lire and lectureEgale both follow them.
template <typename Sortie>
void FormeStockee::parcourirLecture(Sortie& sortie) const {
    for (std::size_t l = 0; l < debutsLignes_.size(); ++l) {
        const std::size_t debut = debutsLignes_[l];
        const std::size_t fin =
            l + 1 < debutsLignes_.size() ? debutsLignes_[l + 1] : jetons_.size();
        // Line feeds separate lines and don't end them: lines "a" and "b" read "a\nb".
        if (l > 0) sortie.ligne();
        // Counts the formats open at this point. It restarts with each line, so a format has to be
        // closed in the line that opened it.
        int profondeur = 0;
        for (std::size_t k = debut; k < fin; ++k) {
            const Jeton& j = jetons_[k];
            switch (j.genre) {
                case Genre::Texte:
                    sortie.ajouter(j.texte);
                    break;
                // In one div, a then br reads "a", and a, br, b reads "a\nb". A br closing a bold
                // run still adds a line feed, because it is the last child of the b and not of the
                // div.
                case Genre::Saut:
                    // A br that is the div's last child adds no line.
                    if (profondeur > 0 || k + 1 < fin) sortie.ligne();
                    break;
                case Genre::Ouvre:
                    ++profondeur;
                    break;
                case Genre::Ferme:
                    --profondeur;
                    break;
            }
        }
    }
}

std::string FormeStockee::lire() const {
    Accumulation a;
    parcourirLecture(a);
    // Returning a member of a local would copy it without the move.
    return std::move(a.texte);
}

bool FormeStockee::lectureEgale(std::string_view texte) const {
    ComparaisonForme c{texte};
    parcourirLecture(c);
    // The position test catches an expected text that is longer: reading "ab" against "abc" leaves
    // egal true but stops at 2, not 3.
    return c.egal && c.position == texte.size();
}

// Appends to sortie without clearing it. Unchanged stretches are copied whole, with copie at the
// first byte not yet written.
void echapper(std::string& sortie, std::string_view texte, bool nbsp, bool guillemet) {
    std::size_t copie = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        std::string_view remplacement;
        std::size_t longueur = 1;
        switch (texte[i]) {
            case '&':
                remplacement = "&amp;";
                break;
            case '<':
                remplacement = "&lt;";
                break;
            case '>':
                remplacement = "&gt;";
                break;
            case '"':
                if (guillemet) remplacement = "&quot;";
                break;
            case '\xC2':
                // 0xC2 also begins other characters, such as "©", so the next byte decides.
                if (nbsp && i + 1 < texte.size() && texte[i + 1] == '\xA0') {
                    remplacement = "&nbsp;";
                    longueur = 2;
                }
                break;
            default:
                break;
        }
        if (remplacement.empty()) continue;
        sortie.append(texte.substr(copie, i - copie));
        sortie.append(remplacement);
        // The loop adds the last step itself: for a no-break space at 5, i becomes 6 and copie 7,
        // past both bytes.
        i += longueur - 1;
        copie = i + 1;
    }
    sortie.append(texte.substr(copie));
}

}  // namespace fieldleaf::balisage::detail
