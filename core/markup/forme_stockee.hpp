#pragma once

// The stored form held as a flat list of tokens per line, so that writing
// it out and reading it as plain text need no recursion however deep the
// formatting nests. Internal to core/markup.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fieldleaf::balisage::detail {

// Formatting elements of the stored form.
enum class Forme : std::uint8_t {
    TaillePetit,
    TailleGrand,
    TailleTitre,
    CouleurRouge,
    CouleurOrange,
    CouleurVert,
    CouleurBleu,
    CouleurViolet,
    Gras,
    Italique,
    Souligne,
    Barre,
};

class FormeStockee {
  public:
    void nouvelleLigne();
    // The calls below add to the last line, which must exist. Text is kept
    // by reference: it must outlive this object (it lives in the parsed tree).
    void texte(std::string_view t);
    void saut();
    void ouvrir(Forme f);
    void fermer(Forme f);

    // Each line as a `div`, a line with nothing in it as `<div><br></div>`.
    std::string ecrire() const;

    // Plain reading of what ecrire() gives, without parsing it again: each
    // line is one line of text plus one more per `br`, except a `br` that
    // ends its `div`.
    std::string lire() const;
    bool lectureEgale(std::string_view texte) const;

  private:
    enum class Genre : std::uint8_t { Texte, Saut, Ouvre, Ferme };
    struct Jeton {
        Genre genre;
        Forme forme;
        std::string_view texte;
    };

    template <typename Sortie>
    void parcourirLecture(Sortie& sortie) const;

    std::vector<Jeton> jetons_;
    std::vector<std::size_t> debutsLignes_;
    // Text rewritten as the parser would read it back (a deque: its
    // elements stay where they are, so the tokens' views stay valid).
    std::deque<std::string> reecrits_;
};

// `texte` as the parser reads it back once written (a carriage return as a
// line feed, controls, non-characters and malformed UTF-8 as U+FFFD), or
// nothing when that is `texte` itself. Text that came from character
// references may differ.
std::optional<std::string> commeRelu(std::string_view texte);

// Appends `texte` to `sortie` with "&", "<", ">" escaped, and U+00A0 as
// "&nbsp;" when `nbsp` is set, or the double quote as "&quot;" when `guillemet` is.
void echapper(std::string& sortie, std::string_view texte, bool nbsp, bool guillemet);

}  // namespace fieldleaf::balisage::detail
