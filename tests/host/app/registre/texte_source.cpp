/*
 * Scans source text character by character, without a grammar. finChaine decides where a literal
 * ends, and the other scans jump over literals with it, so they agree on what is code.
 * sansCommentaires comes first: the mask, bracket and list functions do not know comments and
 * could take a quote in one for a literal. Returned views point into the text given, which must
 * outlive them.
 */
#include "texte_source.hpp"

#include <fstream>
#include <sstream>

namespace fieldleaf::registre {

std::string lireTexte(const std::filesystem::path& fichier) {
    // Binary mode keeps line ends as they are. A file that does not open gives an empty text.
    std::ifstream flux(fichier, std::ios::binary);
    std::ostringstream texte;
    texte << flux.rdbuf();
    return texte.str();
}

namespace {

// The end (one past the closing quote) of the literal opening at `i`.
std::size_t finChaine(std::string_view t, std::size_t i) {
    // A backslash skips the next character: in `"a\"b"` the quote at 3 is passed and the one at 5
    // gives 6. Backtick literals may span lines.
    const char guillemet = t[i];
    for (std::size_t j = i + 1; j < t.size(); ++j) {
        if (t[j] == '\\') {
            ++j;
        } else if (t[j] == guillemet) {
            return j + 1;
        } else if (t[j] == '\n' && guillemet != '`') {
            return j;  // an apostrophe in a comment-free line: not a literal
        }
    }
    return t.size();
}

bool estGuillemet(char c) {
    return c == '"' || c == '\'' || c == '`';
}

}  // namespace

bool estIdentifiant(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

std::string sansCommentaires(std::string_view t) {
    // The scan reads `t` and writes to the copy, one character for one. Literals are tested first,
    // so the `//` in `"a//b"` stays.
    std::string resultat(t);
    for (std::size_t i = 0; i < t.size();) {
        // A C++ digit separator (1'000) is no literal.
        if (estGuillemet(t[i]) && !(t[i] == '\'' && i > 0 && estIdentifiant(t[i - 1]))) {
            i = finChaine(t, i);
        } else if (t.substr(i, 2) == "//") {
            for (; i < t.size() && t[i] != '\n'; ++i) resultat[i] = ' ';
        } else if (t.substr(i, 2) == "/*") {
            const std::size_t fin = std::min(t.size(), t.find("*/", i + 2) + 2);
            for (; i < fin; ++i)
                if (resultat[i] != '\n') resultat[i] = ' ';
        } else {
            ++i;
        }
    }
    return resultat;
}

std::vector<bool> masqueChaines(std::string_view t) {
    std::vector<bool> masque(t.size(), false);
    for (std::size_t i = 0; i < t.size();) {
        if (estGuillemet(t[i]) && !(t[i] == '\'' && i > 0 && estIdentifiant(t[i - 1]))) {
            const std::size_t fin = finChaine(t, i);
            for (std::size_t j = i; j < fin; ++j) masque[j] = true;
            i = fin;
        } else {
            ++i;
        }
    }
    return masque;
}

std::size_t fermante(std::string_view t, std::size_t ouvrante) {
    // The three kinds of bracket share one depth, so good nesting is assumed. An `ouvrante` of
    // npos gives npos back.
    int profondeur = 0;
    for (std::size_t i = ouvrante; i < t.size(); ++i) {
        const char c = t[i];
        if (estGuillemet(c) && !(c == '\'' && i > 0 && estIdentifiant(t[i - 1]))) {
            i = finChaine(t, i) - 1;
        } else if (c == '(' || c == '[' || c == '{') {
            ++profondeur;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--profondeur == 0) return i;
        }
    }
    return std::string_view::npos;
}

std::vector<Partie> separer(std::string_view t, char separateur, bool chevrons) {
    // `a, f(b, c)` gives `a` at 0 and ` f(b, c)` at 2, untrimmed. Empty text gives one empty part,
    // so front() is valid.
    std::vector<Partie> parties;
    std::size_t debut = 0;
    int profondeur = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (estGuillemet(c) && !(c == '\'' && i > 0 && estIdentifiant(t[i - 1]))) {
            i = finChaine(t, i) - 1;
        } else if (c == '(' || c == '[' || c == '{' || (chevrons && c == '<')) {
            ++profondeur;
        } else if (c == ')' || c == ']' || c == '}' ||
                   (chevrons && c == '>' && (i == 0 || t[i - 1] != '='))) {
            --profondeur;
        } else if (c == separateur && profondeur == 0) {
            parties.push_back({t.substr(debut, i - debut), debut});
            debut = i + 1;
        }
    }
    parties.push_back({t.substr(debut), debut});
    return parties;
}

std::string_view rogner(std::string_view t) {
    const auto debut = t.find_first_not_of(" \t\r\n");
    if (debut == std::string_view::npos) return {};
    const auto fin = t.find_last_not_of(" \t\r\n");
    return t.substr(debut, fin - debut + 1);
}

std::optional<std::string> litteral(std::string_view t) {
    t = rogner(t);
    // The first literal must end with the text: `"a" + "b"` ends at 3 of 9 and is refused. Escapes
    // stay as written.
    if (t.size() < 2 || (t.front() != '"' && t.front() != '\'') || finChaine(t, 0) != t.size())
        return std::nullopt;
    return std::string(t.substr(1, t.size() - 2));
}

int ligneDe(std::string_view t, std::size_t position) {
    int ligne = 1;
    for (std::size_t i = 0; i < position && i < t.size(); ++i)
        if (t[i] == '\n') ++ligne;
    return ligne;
}

}  // namespace fieldleaf::registre
