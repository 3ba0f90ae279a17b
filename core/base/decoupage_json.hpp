#pragma once

// The parts of a JSON text found without building them: the members of its
// top-level object as slices of the text, and the elements of a list walked
// one at a time.
// A backup's description and a phone's "envoyer" body keep their records as
// slices and read them one at a time, so their memory stays near the text
// instead of its tree (several
// times the text, and dozens of times for empty lists). Only for text the
// reader already accepted (estJsonExterneLisible): a slice of other text is
// whatever the scan found. Any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fieldleaf {

// A slice of a text of at most 4 GiB (the description's limit is 512 MiB).
struct Tranche {
    std::uint32_t debut = 0;
    std::uint32_t longueur = 0;
    std::string_view dans(std::string_view texte) const { return texte.substr(debut, longueur); }
};

// The members of the top-level object, in order, each as its raw key (with
// its quotes) and the slice of its value; empty when the text is no object.
std::vector<std::pair<Tranche, Tranche>> membresObjet(std::string_view texte);

// The elements of the list that `liste` slices, one at a time and nothing
// kept: a list of millions of "[]" costs no memory to walk.
class ParcoursListe {
  public:
    ParcoursListe(std::string_view texte, Tranche liste);
    // The next element's text, or an empty view past the last.
    std::string_view suivant();

  private:
    std::string_view texte_;
    std::size_t position_;
    std::size_t bout_;
};

}  // namespace fieldleaf
