/*
 * Turns a parsed HTML tree into the stored form's lines by two nested walks. The outer walk,
 * assainirFragment, splits the tree into lines at block elements; for each line it hands the
 * inline nodes to Placement, which emits text, breaks and formatting tokens into the shared
 * FormeStockee. A tag that is not recognised emits nothing of its own, so only the known
 * formatting survives. Both walks keep their own stack in a vector, so a deep tree does not use up
 * the call stack.
 */
#include "core/markup/assainisseur.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "core/markup/fragment_html.hpp"
#include "core/markup/palette.hpp"
#include "core/markup/style_en_ligne.hpp"

namespace fieldleaf::balisage::detail {

namespace {

using Noeuds = std::span<GumboNode* const>;

// The formatting elements one source element calls for, outermost first.
struct Enveloppes {
    // Six slots are enough without a bounds check: at most one size, one colour and the four flags
    // are added per element. A new kind of formatting needs a larger array.
    std::array<Forme, 6> formes{};
    std::size_t nombre = 0;
    void ajouter(Forme f) { formes[nombre++] = f; }
};

// Reduces each spelling of a format to the same few flags, so that "strong" and "b", or a "font"
// colour and a class colour, come out as the same stored element.
Enveloppes enveloppesDe(const GumboNode& element) {
    Taille taille = Taille::Aucune;
    Couleur couleur = Couleur::Aucune;
    bool gras = false, italique = false, souligne = false, barre = false;
    switch (baliseHtml(element)) {
        case GUMBO_TAG_FONT:
            taille = tailleFont(attribut(element, "size").value_or(""));
            if (const auto c = attribut(element, "color")) couleur = couleurPalette(*c);
            break;
        case GUMBO_TAG_SPAN: {
            const std::string_view classes = attribut(element, "class").value_or("");
            taille = tailleDeClasses(classes);
            couleur = couleurDeClasses(classes);
            if (const auto style = attribut(element, "style")) {
                const StyleEnLigne s = lireStyle(*style);
                // A colour class wins; the inline style only fills in when the classes gave none.
                if (couleur == Couleur::Aucune) couleur = s.couleur;
                gras = s.gras;
                italique = s.italique;
                souligne = s.souligne;
                barre = s.barre;
            }
            break;
        }
        case GUMBO_TAG_B:
        case GUMBO_TAG_STRONG:
            gras = true;
            break;
        case GUMBO_TAG_I:
        case GUMBO_TAG_EM:
            italique = true;
            break;
        case GUMBO_TAG_U:
            souligne = true;
            break;
        case GUMBO_TAG_S:
        case GUMBO_TAG_STRIKE:
        case GUMBO_TAG_DEL:
            barre = true;
            break;
        default:
            break;
    }
    Enveloppes e;
    if (taille != Taille::Aucune) {
        // Relies on Taille listing its values in the order of Forme: 1 gives TaillePetit, 2
        // TailleGrand, 3 TailleTitre. Reordering either enum alone would silently change sizes.
        e.ajouter(static_cast<Forme>(static_cast<int>(Forme::TaillePetit) +
                                     static_cast<int>(taille) - 1));
    }
    if (couleur != Couleur::Aucune) {
        // Same mapping for colours: 1 gives CouleurRouge and 5 CouleurViolet.
        e.ajouter(static_cast<Forme>(static_cast<int>(Forme::CouleurRouge) +
                                     static_cast<int>(couleur) - 1));
    }
    if (gras) e.ajouter(Forme::Gras);
    if (italique) e.ajouter(Forme::Italique);
    if (souligne) e.ajouter(Forme::Souligne);
    if (barre) e.ajouter(Forme::Barre);
    return e;
}

// Puts nodes into the current line: text, line breaks and the formatting
// the elements call for; other elements pass their children through.
class Placement {
  public:
    explicit Placement(FormeStockee& forme) : forme_(forme) {}

    // The stack is empty on entry and again on return, so one Placement serves all lines and
    // reuses the vector's capacity.
    void placer(Noeuds noeuds) {
        pile_.push_back({noeuds, 0, {}});
        while (!pile_.empty()) {
            Cadre& cadre = pile_.back();
            if (cadre.suivant == cadre.noeuds.size()) {
                // Closes in reverse order of opening, so the written tags nest: size then bold
                // opened means bold then size closed.
                for (std::size_t k = cadre.fermer.nombre; k > 0; --k) {
                    forme_.fermer(cadre.fermer.formes[k - 1]);
                }
                pile_.pop_back();
                continue;
            }
            // Refers to the tree and not to the stack, so it stays valid after the push_back
            // below.
            const GumboNode& noeud = *cadre.noeuds[cadre.suivant++];
            if (estTexte(noeud)) {
                if (const std::string_view t = texteDe(noeud); !t.empty()) forme_.texte(t);
                continue;
            }
            if (!estElement(noeud)) continue;
            if (baliseHtml(noeud) == GUMBO_TAG_BR) {
                forme_.saut();
                continue;
            }
            const Enveloppes e = enveloppesDe(noeud);
            for (std::size_t k = 0; k < e.nombre; ++k) forme_.ouvrir(e.formes[k]);
            pile_.push_back({enfants(noeud), 0, e});  // `cadre` is not used past this point
        }
    }

  private:
    struct Cadre {
        Noeuds noeuds;
        std::size_t suivant;
        Enveloppes fermer;
    };
    FormeStockee& forme_;
    std::vector<Cadre> pile_;
};

// Looks at direct children only: a block inside a "b" does not count, and its content then stays
// on the line of the surrounding block.
bool contientBloc(Noeuds noeuds) {
    return std::any_of(noeuds.begin(), noeuds.end(),
                       [](const GumboNode* n) { return estBloc(baliseHtml(*n)); });
}

}  // namespace

FormeStockee assainirFragment(const GumboNode& racine) {
    FormeStockee forme;
    Placement placement(forme);
    // True while the last line was started by loose inline nodes, so that the next inline sibling
    // joins it. Each block boundary clears it.
    bool ligneCourante = false;
    struct Cadre {
        Noeuds noeuds;
        std::size_t suivant;
    };
    std::vector<Cadre> pile{{enfants(racine), 0}};
    while (!pile.empty()) {
        Cadre& cadre = pile.back();
        if (cadre.suivant == cadre.noeuds.size()) {
            pile.pop_back();
            // What follows a closed block starts afresh: "<div>a<div>b</div>c</div>" gives the
            // three lines a, b and c.
            ligneCourante = false;
            continue;
        }
        GumboNode* const* noeud = &cadre.noeuds[cadre.suivant++];
        const GumboTag balise = baliseHtml(**noeud);
        if (estBloc(balise)) {
            const Noeuds contenu = enfants(**noeud);
            if (contientBloc(contenu)) {
                // Nested blocks: each inner block makes its own lines.
                ligneCourante = false;
                // This may move the stack's elements, so `cadre` must not be used afterwards.
                pile.push_back({contenu, 0});
                continue;
            }
            // The line is started even when the block is empty, which keeps blank lines.
            forme.nouvelleLigne();
            placement.placer(contenu);
            ligneCourante = false;
            continue;
        }
        // Only a break after loose content is absorbed. In "a<br><br>b" the first ends the line of
        // "a"; the second opens a new line that holds the break and then "b", read as "a", an
        // empty line, "b".
        if (balise == GUMBO_TAG_BR && ligneCourante) {
            ligneCourante = false;  // the break ends the line and adds nothing
            continue;
        }
        if (!ligneCourante) {
            forme.nouvelleLigne();
            ligneCourante = true;
        }
        placement.placer(Noeuds(noeud, 1));
    }
    return forme;
}

}  // namespace fieldleaf::balisage::detail
