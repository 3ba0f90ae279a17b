#pragma once

// An HTML fragment parsed as the content of a `div`, the way the web view
// parses an editor's markup. Internal to core/markup.

#include <gumbo.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fieldleaf::balisage::detail {

// Bump allocator handed to gumbo. Freeing the whole tree at once avoids
// gumbo's own recursive destruction, which overflows the stack on deeply
// nested input, and is much cheaper than one free per node. Its memory is
// zeroed: gumbo 0.10 never sets the document's quirks mode when it parses a
// fragment, yet reads it at a `table` start tag, so a `p` holding a table was
// closed or not depending on what the memory held before. Zero is no-quirks,
// the mode of the page (it starts with <!doctype html>).
class Arene {
  public:
    Arene() = default;
    Arene(const Arene&) = delete;
    Arene& operator=(const Arene&) = delete;

    void* allouer(std::size_t taille);

  private:
    static constexpr std::size_t kTailleBloc = 32 * 1024;

    alignas(std::max_align_t) std::byte local_[8 * 1024] = {};
    std::byte* position_ = local_;
    std::size_t reste_ = sizeof(local_);
    std::vector<std::unique_ptr<std::byte[]>> blocs_;
};

// Tags nested deeper than this are dropped before parsing (their text is
// kept). The parser's cost grows with the square of the depth for block
// elements; the browser engine applies the same kind of bound.
inline constexpr int kProfondeurMax = 512;

class FragmentHtml {
  public:
    explicit FragmentHtml(std::string_view html);
    FragmentHtml(const FragmentHtml&) = delete;
    FragmentHtml& operator=(const FragmentHtml&) = delete;

    // The element whose children are the fragment's top-level nodes.
    const GumboNode& racine() const { return *sortie_->root; }

  private:
    Arene arene_;
    std::string borne_;  // input with over-deep tags removed, when needed
    GumboOutput* sortie_ = nullptr;
};

// The input with every tag nested deeper than `profondeurMax` removed, or
// nothing when no tag goes that deep. Tags are found with a light scan, so
// the count is an upper bound of the tree depth.
std::optional<std::string> bornerProfondeur(std::string_view html, int profondeurMax);

// Children as the DOM sees them: a template's content is not among its
// children.
inline std::span<GumboNode* const> enfants(const GumboNode& noeud) {
    if (noeud.type != GUMBO_NODE_ELEMENT) return {};
    const GumboVector& v = noeud.v.element.children;
    return {reinterpret_cast<GumboNode* const*>(v.data), v.length};
}

// Tag of an HTML element; GUMBO_TAG_UNKNOWN for anything else, so that
// foreign (SVG, MathML) elements are never taken for their HTML namesakes.
inline GumboTag baliseHtml(const GumboNode& noeud) {
    if (noeud.type != GUMBO_NODE_ELEMENT && noeud.type != GUMBO_NODE_TEMPLATE) {
        return GUMBO_TAG_UNKNOWN;
    }
    if (noeud.v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return GUMBO_TAG_UNKNOWN;
    return noeud.v.element.tag;
}

inline bool estElement(const GumboNode& noeud) {
    return noeud.type == GUMBO_NODE_ELEMENT || noeud.type == GUMBO_NODE_TEMPLATE;
}

inline bool estTexte(const GumboNode& noeud) {
    return noeud.type == GUMBO_NODE_TEXT || noeud.type == GUMBO_NODE_WHITESPACE ||
           noeud.type == GUMBO_NODE_CDATA;
}

inline std::string_view texteDe(const GumboNode& noeud) {
    return noeud.v.text.text;
}

inline bool estBloc(GumboTag balise) {
    switch (balise) {
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_P:
        case GUMBO_TAG_LI:
        case GUMBO_TAG_UL:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
        case GUMBO_TAG_BLOCKQUOTE:
            return true;
        default:
            return false;
    }
}

inline std::optional<std::string_view> attribut(const GumboNode& noeud, const char* nom) {
    if (!estElement(noeud)) return std::nullopt;
    const GumboAttribute* a = gumbo_get_attribute(&noeud.v.element.attributes, nom);
    if (a == nullptr) return std::nullopt;
    return std::string_view(a->value);
}

}  // namespace fieldleaf::balisage::detail
