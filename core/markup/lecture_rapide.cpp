/*
 * Reads stored markup in one forward pass and compares its plain text with an expected string,
 * without building a tree or a copy of the text. The outer loop takes one div at a time; the inner
 * loop takes a closing div, a br, a known tag, a known entity or a run of plain characters, and
 * feeds the resulting text to a running comparison. Anything else gives up with nullopt, meaning
 * undecided, whereas false means the markup was read to its end and the texts differ.
 */
#include "core/markup/lecture_rapide.hpp"

#include <array>
#include <cstdint>

namespace fieldleaf::balisage::detail {

namespace {

// Deeper formatting is left to the full parser, which bounds nesting.
constexpr std::size_t kProfondeurRapide = 64;

// Names the closing tag an open element waits for; the eight span classes share one value because
// the same closing tag ends them.
enum class Fermeture : std::uint8_t { B, I, U, S, Span };

struct Balise {
    std::string_view texte;
    bool ouvrante;
    Fermeture fermeture;
};

// Entries are matched as literal prefixes, so another attribute, quote style or letter case is not
// found and ends the fast path. The class names repeat those of palette.cpp: one added there needs
// an entry here to be read by this path.
constexpr std::array<Balise, 17> kBalises = {{
    {"<b>", true, Fermeture::B},
    {"<i>", true, Fermeture::I},
    {"<u>", true, Fermeture::U},
    {"<s>", true, Fermeture::S},
    {"</b>", false, Fermeture::B},
    {"</i>", false, Fermeture::I},
    {"</u>", false, Fermeture::U},
    {"</s>", false, Fermeture::S},
    {"</span>", false, Fermeture::Span},
    {R"(<span class="ts-p">)", true, Fermeture::Span},
    {R"(<span class="ts-g">)", true, Fermeture::Span},
    {R"(<span class="ts-t">)", true, Fermeture::Span},
    {R"(<span class="tc-r">)", true, Fermeture::Span},
    {R"(<span class="tc-o">)", true, Fermeture::Span},
    {R"(<span class="tc-v">)", true, Fermeture::Span},
    {R"(<span class="tc-b">)", true, Fermeture::Span},
    {R"(<span class="tc-m">)", true, Fermeture::Span},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kEntites = {{
    {"&amp;", "&"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&nbsp;", "\xC2\xA0"},
}};

// Length of a run of plain text characters that the parser keeps exactly
// as written, or 0 at a character that needs the parser's judgement
// (controls, CR, NUL, invalid UTF-8, surrogates, non-characters) or that
// the stored form would escape (">", U+00A0).
std::size_t texteSimple(std::string_view s, std::size_t i) {
    const std::size_t debut = i;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '<' || c == '&' || c == '>') break;
        if (c < 0x80) {
            if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) break;
            ++i;
            continue;
        }
        const int suite = (c & 0xE0) == 0xC0   ? 1
                          : (c & 0xF0) == 0xE0 ? 2
                          : (c & 0xF8) == 0xF0 ? 3
                                               : -1;
        // The whole sequence must be present: with suite at 2, three bytes must remain, or s[i +
        // k] would read past the end.
        if (suite < 0 || s.size() - i <= static_cast<std::size_t>(suite)) break;
        // Keeps the payload bits of the lead byte. For C3 A9, suite is 1 and the mask 0x1F, so
        // point starts at 3 and becomes (3 << 6) | 0x29 = 0xE9.
        std::uint32_t point = c & (0x3F >> suite);
        bool valide = true;
        for (int k = 1; k <= suite; ++k) {
            const auto o = static_cast<unsigned char>(s[i + k]);
            valide = valide && (o & 0xC0) == 0x80;
            point = (point << 6) | (o & 0x3F);
        }
        // Smallest code point for each sequence length, indexed by suite. It refuses overlong
        // forms: C0 80 decodes to 0, below 0x80.
        constexpr std::array<std::uint32_t, 4> kMinimum = {0, 0x80, 0x800, 0x10000};
        if (!valide || point < kMinimum[suite] || point > 0x10FFFF) break;
        if ((point >= 0xD800 && point <= 0xDFFF) || point <= 0x9F || point == 0xA0) break;
        // The mask ignores the plane, so U+1FFFE is caught like U+FFFE.
        if ((point >= 0xFDD0 && point <= 0xFDEF) || (point & 0xFFFE) == 0xFFFE) break;
        i += suite + 1;
    }
    return i - debut;
}

// Compares a reading with the expected text as it goes.
class Comparaison {
  public:
    explicit Comparaison(std::string_view attendu) : attendu_(attendu) {}
    void ajouter(std::string_view t) {
        // substr throws when position_ lies beyond the end, so egal_ must be tested first: while
        // it holds, position_ is at most attendu_.size().
        egal_ = egal_ && attendu_.substr(position_, t.size()) == t;
        position_ += t.size();
    }
    bool egal() const { return egal_ && position_ == attendu_.size(); }

  private:
    std::string_view attendu_;
    std::size_t position_ = 0;
    bool egal_ = true;
};

}  // namespace

// Two divs holding "a" and "b" read as "a\nb"; empty html equals only an empty texte. A mismatch
// does not stop the reading, because later markup may still call for nullopt.
std::optional<bool> lectureStockeeEgale(std::string_view html, std::string_view texte) {
    Comparaison lecture(texte);
    std::array<Fermeture, kProfondeurRapide> ouvertes{};
    std::size_t i = 0;
    bool premiereLigne = true;
    while (i < html.size()) {
        if (!html.substr(i).starts_with("<div>")) return std::nullopt;
        i += 5;
        if (!premiereLigne) lecture.ajouter("\n");
        premiereLigne = false;
        std::size_t profondeur = 0;
        bool vide = true;
        while (true) {
            const std::string_view reste = html.substr(i);
            if (reste.starts_with("</div>")) {
                // An empty div would be written with a br by the sanitiser.
                if (profondeur != 0 || vide) return std::nullopt;
                i += 6;
                break;
            }
            vide = false;
            // A div holding "a" and two br reads as "a\n": the first br adds the line feed, the
            // second ends the div. Inside open formatting a br counts even when it comes last.
            if (reste.starts_with("<br>")) {
                i += 4;
                // A br that ends its div adds no line.
                if (profondeur > 0 || !html.substr(i).starts_with("</div>")) lecture.ajouter("\n");
                continue;
            }
            if (reste.starts_with('<')) {
                const Balise* trouvee = nullptr;
                for (const Balise& b : kBalises) {
                    if (reste.starts_with(b.texte)) {
                        trouvee = &b;
                        break;
                    }
                }
                if (trouvee == nullptr) return std::nullopt;
                if (trouvee->ouvrante) {
                    if (profondeur == kProfondeurRapide) return std::nullopt;
                    ouvertes[profondeur++] = trouvee->fermeture;
                } else {
                    // Tags must close in the reverse order of their opening, so a b closed while
                    // an i is still open inside it is left to the full parser.
                    if (profondeur == 0 || ouvertes[profondeur - 1] != trouvee->fermeture) {
                        return std::nullopt;
                    }
                    --profondeur;
                }
                i += trouvee->texte.size();
                continue;
            }
            if (reste.starts_with('&')) {
                const auto* entite = [&]() -> const std::pair<std::string_view, std::string_view>* {
                    for (const auto& e : kEntites) {
                        if (reste.starts_with(e.first)) return &e;
                    }
                    return nullptr;
                }();
                if (entite == nullptr) return std::nullopt;
                lecture.ajouter(entite->second);
                i += entite->first.size();
                continue;
            }
            const std::size_t n = texteSimple(html, i);
            if (n == 0) return std::nullopt;  // also covers the end of the input
            lecture.ajouter(html.substr(i, n));
            i += n;
        }
    }
    return lecture.egal();
}

}  // namespace fieldleaf::balisage::detail
