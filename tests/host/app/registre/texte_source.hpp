#pragma once

// Small readers of source text for the registry test: comments blanked out,
// brackets matched and lists split at their own level, string literals
// skipped. Enough for the shapes of this project's C++ and TypeScript, not a
// parser; what they cannot read the callers report as a failure.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fieldleaf::registre {

std::string lireTexte(const std::filesystem::path& fichier);

// The text with its comments turned into spaces (line breaks kept, so
// positions and line numbers stay), string literals left as they are.
std::string sansCommentaires(std::string_view texte);

// Whether each position lies inside a string literal ('…', "…", `…`),
// quotes included.
std::vector<bool> masqueChaines(std::string_view texte);

// The position of the bracket closing the one at `ouvrante` ( [ {, or npos.
std::size_t fermante(std::string_view texte, std::size_t ouvrante);

// The parts of a list separated by `separateur` at its own level (outside
// brackets and strings), each with its position in `texte`. With `chevrons`,
// type arguments <…> count as brackets too (TypeScript types; `=>` is no
// bracket).
struct Partie {
    std::string_view texte;
    std::size_t debut;
};
std::vector<Partie> separer(std::string_view texte, char separateur = ',', bool chevrons = false);

std::string_view rogner(std::string_view texte);

// The text of a string literal that is the whole of `texte` ('…' or "…").
std::optional<std::string> litteral(std::string_view texte);

bool estIdentifiant(char c);

// 1-based line of a position.
int ligneDe(std::string_view texte, std::size_t position);

}  // namespace fieldleaf::registre
