/*
 * Parses an HTML fragment with gumbo after limiting how deeply its tags nest. A light scan first
 * counts the depth and, only if the limit is passed, a second run of the same scan builds a copy
 * without the excess tags. The parser then draws all its memory from the Arene owned by the same
 * object, so the tree lives exactly as long as the FragmentHtml and needs no separate release.
 */
#include "core/markup/fragment_html.hpp"

#include <algorithm>
#include <array>
#include <new>

namespace fieldleaf::balisage::detail {

void* Arene::allouer(std::size_t taille) {
    constexpr std::size_t kAlignement = alignof(std::max_align_t);
    // Rounds up to a multiple of the alignment, so that the next position stays aligned too: with
    // 16, a request for 13 takes 16. This works because alignments are powers of two.
    taille = (taille + kAlignement - 1) & ~(kAlignement - 1);
    if (taille > reste_) {
        // Large requests get a block of their own so the current one stays usable.
        if (taille > kTailleBloc / 4) {
            // make_unique zeroes the array, which the class promises for its memory; an allocation
            // that skips this would break it.
            blocs_.push_back(std::make_unique<std::byte[]>(taille));
            return blocs_.back().get();
        }
        // Gives up what is left of the current block, which is less than the request and so under
        // a quarter block.
        blocs_.push_back(std::make_unique<std::byte[]>(kTailleBloc));
        position_ = blocs_.back().get();
        reste_ = kTailleBloc;
    }
    void* p = position_;
    position_ += taille;
    reste_ -= taille;
    return p;
}

namespace {

void* allouerPourGumbo(void* arene, std::size_t taille) {
    return static_cast<Arene*>(arene)->allouer(taille);
}

// Does nothing, since the Arene releases everything at once. Buffers that gumbo outgrows stay
// allocated until then.
void libererPourGumbo(void*, void*) {}

bool estLettre(char c) {
    const char m = static_cast<char>(c | 0x20);
    return m >= 'a' && m <= 'z';
}

bool estEspace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// These elements have no closing tag, so counting them would make a long run of "br" look like
// deep nesting.
bool estVide(std::string_view nom) {
    static constexpr std::array<std::string_view, 16> kVides = {
        "area", "base", "br",    "col",    "embed", "hr",  "img",    "input",
        "link", "meta", "param", "source", "track", "wbr", "keygen", "basefont"};
    // The longest listed name has eight letters; this test also keeps the copy below within `bas`.
    if (nom.size() > 8) return false;
    char bas[8];
    std::transform(nom.begin(), nom.end(), bas,
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; });
    const std::string_view n(bas, nom.size());
    return std::find(kVides.begin(), kVides.end(), n) != kVides.end();
}

// End of a tag whose name ends at `i`: one past its closing ">",
// honouring quoted attribute values, or the end of the input.
std::size_t finDeBalise(std::string_view html, std::size_t i) {
    while (i < html.size()) {
        const char c = html[i];
        if (c == '>') return i + 1;
        if (c == '=') {
            ++i;
            while (i < html.size() && estEspace(html[i])) ++i;
            // A quote only counts right after "=", so the ">" in title="a>b" does not end the tag.
            // An unclosed quote runs to the end of the input.
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const std::size_t fin = html.find(html[i], i + 1);
                if (fin == std::string_view::npos) return html.size();
                i = fin + 1;
            }
            continue;
        }
        ++i;
    }
    return html.size();
}

std::size_t finJusqua(std::string_view html, std::size_t depuis, std::string_view marque) {
    const std::size_t fin = html.find(marque, depuis);
    return fin == std::string_view::npos ? html.size() : fin + marque.size();
}

// Walks the tags with a depth counter. Without `sortie`, only tells whether
// some tag goes deeper than allowed; with it, copies everything but those tags.
bool parcourir(std::string_view html, int profondeurMax, std::string* sortie) {
    int profondeur = 0;
    bool depasse = false;
    std::size_t copie = 0;  // start of the part not yet copied
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        const std::size_t debut = i;
        if (i + 1 >= html.size()) break;
        const char suivant = html[i + 1];
        if (suivant == '!') {
            // Comments are skipped whole, so tags written inside them do not change the depth.
            i = html.substr(i, 4) == "<!--" ? finJusqua(html, i + 4, "-->")
                                            : finJusqua(html, i + 2, ">");
            continue;
        }
        if (suivant == '?') {
            i = finJusqua(html, i + 2, ">");
            continue;
        }
        const bool fermante = suivant == '/';
        std::size_t nom = i + (fermante ? 2 : 1);
        if (nom >= html.size() || !estLettre(html[nom])) {
            // A "<" that starts no tag, as in "a < b", is plain text and only that character is
            // passed over.
            i = fermante ? finJusqua(html, nom, ">") : i + 1;
            continue;
        }
        std::size_t finNom = nom;
        while (finNom < html.size() && !estEspace(html[finNom]) && html[finNom] != '/' &&
               html[finNom] != '>') {
            ++finNom;
        }
        i = finDeBalise(html, finNom);
        bool retiree = false;
        if (fermante) {
            // Tested before the decrement, so a dropped opening tag loses its closing tag as well.
            // With a limit of 2 and three nested divs, the third opening reaches 3 and goes, the
            // first closing still sees 3 and goes, and the next sees 2 and stays.
            retiree = profondeur > profondeurMax;
            // Stops at zero so that stray closing tags do not buy extra depth for later ones.
            profondeur = std::max(0, profondeur - 1);
        } else if (!estVide(html.substr(nom, finNom - nom))) {
            ++profondeur;
            retiree = profondeur > profondeurMax;
        }
        if (!retiree) continue;
        depasse = true;
        if (sortie == nullptr) return true;
        sortie->append(html.substr(copie, debut - copie));
        // Resumes copying after the removed tag, so the text around it is kept.
        copie = i;
    }
    if (sortie != nullptr) sortie->append(html.substr(copie));
    return depasse;
}

}  // namespace

std::optional<std::string> bornerProfondeur(std::string_view html, int profondeurMax) {
    // A first run without output spares the usual shallow input any copy.
    if (!parcourir(html, profondeurMax, nullptr)) return std::nullopt;
    std::string sortie;
    sortie.reserve(html.size());
    parcourir(html, profondeurMax, &sortie);
    return sortie;
}

FragmentHtml::FragmentHtml(std::string_view html) {
    if (auto borne = bornerProfondeur(html, kProfondeurMax)) {
        // Kept in a member because the tree's source positions point into the buffer that was
        // parsed.
        borne_ = std::move(*borne);
        html = borne_;
    }
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = allouerPourGumbo;
    options.deallocator = libererPourGumbo;
    options.userdata = &arene_;
    options.max_errors = 0;
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    static constexpr char kVide[] = "";
    // The data of an empty view may be null, so gumbo is given a real pointer with length zero.
    sortie_ = gumbo_parse_with_options(&options, html.empty() ? kVide : html.data(), html.size());
    if (sortie_ == nullptr) throw std::bad_alloc();
}

}  // namespace fieldleaf::balisage::detail
