// Plain reading of any markup, following the line rules of the editing
// engine so that a card's `texte` matches what the user sees.

#include <span>
#include <string>
#include <vector>

#include "core/markup/balisage.hpp"
#include "core/markup/forme_stockee.hpp"
#include "core/markup/fragment_html.hpp"

namespace fieldleaf::balisage {

namespace {

using namespace detail;

class Lecture {
  public:
    std::string lire(const GumboNode& racine) {
        pile_.push_back({enfants(racine), 0, Parent::Racine});
        while (!pile_.empty()) {
            Cadre& cadre = pile_.back();
            if (cadre.suivant == cadre.noeuds.size()) {
                if (cadre.parent == Parent::Bloc) {
                    ouvert_ = false;
                    ferme_ = true;
                }
                pile_.pop_back();
                continue;
            }
            const bool dernier = cadre.suivant + 1 == cadre.noeuds.size();
            const Parent parent = cadre.parent;
            const GumboNode& noeud = *cadre.noeuds[cadre.suivant++];
            if (estTexte(noeud)) {
                if (!aLigne_ || ferme_) nouvelleLigne();
                ouvert_ = false;
                ferme_ = false;
                // As the sanitiser writes it, so that both readings agree.
                const std::string_view t = texteDe(noeud);
                if (const auto relu = commeRelu(t)) {
                    sortie_.append(*relu);
                } else {
                    sortie_.append(t);
                }
                continue;
            }
            const GumboTag balise = baliseHtml(noeud);
            if (balise == GUMBO_TAG_BR) {
                if (!aLigne_ || ferme_) {
                    nouvelleLigne();
                    ferme_ = false;
                }
                // A break that ends a block only closes the line it is on.
                if (!(dernier && parent != Parent::Autre)) nouvelleLigne();
                ouvert_ = false;
            } else if (estBloc(balise)) {
                // Nested blocks share the line their parent opened.
                if (!(aLigne_ && ouvert_)) nouvelleLigne();
                ouvert_ = true;
                ferme_ = false;
                pile_.push_back({enfants(noeud), 0, Parent::Bloc});
            } else if (estElement(noeud)) {
                pile_.push_back({enfants(noeud), 0, Parent::Autre});
            }
        }
        return std::move(sortie_);
    }

  private:
    enum class Parent : unsigned char { Racine, Bloc, Autre };
    struct Cadre {
        std::span<GumboNode* const> noeuds;
        std::size_t suivant;
        Parent parent;
    };

    void nouvelleLigne() {
        if (aLigne_) sortie_.push_back('\n');
        aLigne_ = true;
    }

    std::vector<Cadre> pile_;
    std::string sortie_;
    bool aLigne_ = false;
    bool ouvert_ = false;  // a block has just started a line with nothing in it yet
    bool ferme_ = false;   // a block has just ended
};

}  // namespace

std::string lectureTexte(std::string_view balisage) {
    const FragmentHtml fragment(balisage);
    return Lecture().lire(fragment.racine());
}

}  // namespace fieldleaf::balisage
