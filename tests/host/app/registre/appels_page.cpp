/*
 * Finds, by text matching rather than parsing, the `.a(…)` and `.appeler(…)` calls of a source
 * file whose first argument is a literal, and gathers the keys their second argument can hold.
 * Comments are stripped first; a regular expression then proposes the calls, and Lecteur follows
 * the argument through ternaries, object literals, spreads, local names, function results and
 * declared types. These steps call each other recursively and add to the same AppelPage: a
 * resolved key goes to `cles`, an expression that can't be followed goes to `inconnus`.
 */
#include "appels_page.hpp"

#include <optional>
#include <regex>

#include "texte_source.hpp"

namespace fieldleaf::registre {

namespace {

constexpr auto npos = std::string::npos;

bool estEspace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A whole identifier.
bool estNomSimple(std::string_view t) {
    // A leading digit is refused, so `12` ends up among the unknown expressions instead of being
    // looked up as a name.
    if (t.empty() || (t[0] >= '0' && t[0] <= '9')) return false;
    for (char c : t)
        if (!estIdentifiant(c)) return false;
    return true;
}

// Outer parentheses around the whole expression dropped.
std::string_view sansParentheses(std::string_view t) {
    t = rogner(t);
    // The first parenthesis must close on the last character: `((x))` becomes `x`, but `(a) + (b)`
    // stays whole.
    while (t.size() >= 2 && t.front() == '(' && fermante(t, 0) == t.size() - 1)
        t = rogner(t.substr(1, t.size() - 2));
    return t;
}

// The two branches of `c ? x : y` at the expression's own level.
bool branches(std::string_view t, std::string_view& oui, std::string_view& non) {
    std::size_t question = npos;
    // `enAttente` counts the `?` still waiting for their `:`. In `a ? b ? 1 : 2 : 3` it rises to
    // 2, the first `:` lowers it to 1 and the second to 0, so the branches are `b ? 1 : 2` and
    // `3`.
    int profondeur = 0, enAttente = 0;
    const std::vector<bool> chaines = masqueChaines(t);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (chaines[i]) continue;
        const char c = t[i];
        if (c == '(' || c == '[' || c == '{') ++profondeur;
        if (c == ')' || c == ']' || c == '}') --profondeur;
        if (profondeur != 0) continue;
        if (c == '?' && i + 1 < t.size() && t[i + 1] != '.' && t[i + 1] != '?' &&
            (i == 0 || t[i - 1] != '?')) {
            if (question == npos) question = i;
            ++enAttente;
        } else if (c == ':' && question != npos && --enAttente == 0) {
            oui = t.substr(question + 1, i - question - 1);
            non = t.substr(i + 1);
            return true;
        }
    }
    return false;
}

// Resolves expressions against one source text and the texts of the type files. `tours` grows with
// each name, branch, spread or type followed and is what bounds the recursion.
class Lecteur {
  public:
    Lecteur(std::string texte, std::vector<std::string> types)
        : texte_(std::move(texte)), types_(std::move(types)) {}

    const std::string& texte() const { return texte_; }

    // Keys of an expression met at `position` (for finding what its names mean).
    void cles(std::string_view expression, std::size_t position, AppelPage& appel, int tours = 0) {
        std::string_view t = sansParentheses(expression);
        if (t.empty()) return;
        // Stops circular definitions: with `const f = () => f();` the call `f()` resolves to
        // itself, until the ninth round trip records it as unknown.
        if (tours > 8) {
            appel.inconnus.emplace_back(t);
            return;
        }
        std::string_view oui, non;
        // Both branches count, since either may be sent. This comes before the call test below, or
        // `f(x) ? a : b(y)`, which also ends with `)`, would be read as a call of `f`.
        if (branches(t, oui, non)) {
            cles(oui, position, appel, tours + 1);
            cles(non, position, appel, tours + 1);
            return;
        }
        if (t.front() == '{' && fermante(t, 0) == t.size() - 1) {
            membresObjet(t.substr(1, t.size() - 2), position, appel, tours);
            return;
        }
        if (estNomSimple(t)) {
            nom(std::string(t), position, appel, tours);
            return;
        }
        // A call of an arrow function or a function of the file: its result.
        if (t.back() == ')') {
            // Only a bare name before the first `(` is followed; `o.f(x)` falls through to the
            // unknown ones.
            const std::size_t ouvrante = t.find('(');
            const std::string_view appele = rogner(t.substr(0, ouvrante));
            if (estNomSimple(appele)) {
                if (auto corps = corpsFonction(std::string(appele))) {
                    cles(*corps, position, appel, tours + 1);
                    return;
                }
            }
        }
        appel.inconnus.emplace_back(t);
    }

  private:
    void membresObjet(std::string_view membres, std::size_t position, AppelPage& appel, int tours) {
        for (const Partie& p : separer(membres)) {
            std::string_view m = rogner(p.texte);
            // A trailing comma leaves an empty last member.
            if (m.empty()) continue;
            if (m.starts_with("...")) {
                cles(m.substr(3), position, appel, tours + 1);
                continue;
            }
            // Without a `:` the whole member is the key, which covers the shorthand `{id}`. Values
            // are not looked at. A computed key such as `[k]: 1` is neither a name nor a literal,
            // so the member is recorded as unknown.
            const std::string_view cle = rogner(separer(m, ':').front().texte);
            if (estNomSimple(cle))
                appel.cles.emplace(cle);
            else if (auto texte = litteral(cle))
                appel.cles.insert(*texte);
            else
                appel.inconnus.emplace_back(m);
        }
    }

    // A name spread or given as the arguments: the nearest declaration before
    // its use, a local constant or a typed parameter.
    void nom(const std::string& nom, std::size_t position, AppelPage& appel, int tours) {
        // The first form finds an initialised constant, the second an annotation. `const p: Params
        // = …` matches the second, so its declared type is read rather than its value.
        const std::regex declaration("\\b(?:const|let)\\s+" + nom + "\\s*=|\\b" + nom +
                                     "\\s*\\??\\s*:");
        std::size_t meilleure = npos, fin = 0;
        const std::string avant = texte_.substr(0, position);
        // Each match replaces the one before, which leaves the last declaration ahead of the use.
        for (std::sregex_iterator it(avant.begin(), avant.end(), declaration), f; it != f; ++it) {
            meilleure = it->position();
            fin = meilleure + it->length();
        }
        if (meilleure == npos) {
            appel.inconnus.push_back(nom);
            return;
        }
        // The last character matched tells the two forms apart: `=` or `:`.
        if (texte_[fin - 1] == '=') {  // const x = …;
            // Names inside the initialiser are looked up from `fin`, so that declarations further
            // down don't count for them.
            cles(expressionJusquA(texte_, fin, ";"), fin, appel, tours + 1);
            return;
        }
        // An annotation ends at the next parameter, the end of the list, the end of the statement
        // or a default value.
        type(expressionJusquA(texte_, fin, ",);="), appel, tours);
    }

    // Keys of a type: object type literals and named interfaces or aliases,
    // joined by `|` or `&`.
    void type(std::string_view t, AppelPage& appel, int tours) {
        t = sansParentheses(t);
        if (tours > 8) {
            appel.inconnus.emplace_back(t);
            return;
        }
        // These add no key, so `{ id: string } | null` gives just `id`.
        if (t == "null" || t == "undefined" || t == "never" || t == "{}") return;
        // `|` is split before `&` because it binds less tightly: `A & B | C` gives `A & B` and
        // `C`. Keys of all parts are added together in both cases.
        for (char separateur : {'|', '&'}) {
            const auto parties = separer(t, separateur, true);
            if (parties.size() > 1) {
                for (const Partie& p : parties) type(p.texte, appel, tours + 1);
                return;
            }
        }
        if (!t.empty() && t.front() == '{' && fermante(t, 0) == t.size() - 1) {
            // Members may be separated by `;` or by `,`, hence the two nested splits.
            for (const Partie& ligne : separer(t.substr(1, t.size() - 2), ';', true))
                for (const Partie& membre : separer(ligne.texte, ',', true)) {
                    std::string_view m = rogner(membre.texte);
                    if (m.empty()) continue;
                    std::string_view cle = rogner(separer(m, ':').front().texte);
                    // `id?: string` gives `id`. For `readonly id: string` the nine characters of
                    // `readonly ` are dropped as well.
                    if (cle.ends_with('?')) cle = rogner(cle.substr(0, cle.size() - 1));
                    if (m.starts_with("readonly ")) cle = rogner(cle.substr(9));
                    if (estNomSimple(cle))
                        appel.cles.emplace(cle);
                    else
                        appel.inconnus.emplace_back(m);
                }
            return;
        }
        if (estNomSimple(t)) {
            // The files are searched in the order given, and the first one declaring the name
            // settles it.
            for (const std::string& fichier : types_) {
                const std::regex interface("\\binterface\\s+" + std::string(t) +
                                           "\\s*(?:extends[^{]*)?\\{");
                const std::regex alias("\\btype\\s+" + std::string(t) + "\\s*=");
                std::smatch m;
                if (std::regex_search(fichier, m, interface)) {
                    // The match ends on the opening brace. The text passed on keeps both braces,
                    // so the recursive call reads the interface's body as an object type literal.
                    const std::size_t ouvrante = m.position() + m.length() - 1;
                    type(std::string_view(fichier).substr(
                             ouvrante, fermante(fichier, ouvrante) - ouvrante + 1),
                         appel, tours + 1);
                    return;
                }
                if (std::regex_search(fichier, m, alias)) {
                    type(expressionJusquA(fichier, m.position() + m.length(), ";"), appel,
                         tours + 1);
                    return;
                }
            }
        }
        // Also reached by a name that none of the type files declares.
        appel.inconnus.emplace_back(t);
    }

    // The returned expression of `const f = (…) => expression;` or of
    // `function f(…) { return expression; }`.
    std::optional<std::string> corpsFonction(const std::string& nom) {
        std::smatch m;
        if (std::regex_search(texte_, m, std::regex("\\bconst\\s+" + nom + "\\s*=\\s*\\("))) {
            const std::size_t ouvrante = m.position() + m.length() - 1;
            // The search starts after the parameter list, so an arrow in a default value, as in
            // `(a = () => 1) => …`, is not taken for the function's own.
            const std::size_t fleche = texte_.find("=>", fermante(texte_, ouvrante));
            if (fleche == npos) return std::nullopt;
            return std::string(expressionJusquA(texte_, fleche + 2, ";"));
        }
        if (std::regex_search(texte_, m, std::regex("\\bfunction\\s+" + nom + "\\s*\\("))) {
            const std::size_t accolade =
                texte_.find('{', fermante(texte_, m.position() + m.length() - 1));
            const std::size_t retour = texte_.find("return", accolade);
            if (retour == npos) return std::nullopt;
            return std::string(expressionJusquA(texte_, retour + 6, ";"));
        }
        return std::nullopt;
    }

    // From `debut` to the first of `fins` at the text's own level.
    static std::string_view expressionJusquA(std::string_view t, std::size_t debut,
                                             std::string_view fins) {
        const std::string_view reste = t.substr(debut);
        const std::vector<bool> chaines = masqueChaines(reste);
        int profondeur = 0;
        for (std::size_t i = 0; i < reste.size(); ++i) {
            if (chaines[i]) continue;
            const char c = reste[i];
            // The `=` of `=>` is not an end, otherwise a function type would be cut at its arrow.
            if (profondeur == 0 && fins.find(c) != npos &&
                !(c == '=' && i + 1 < reste.size() && reste[i + 1] == '>'))
                return reste.substr(0, i);
            // Angle brackets count as levels for the sake of type arguments: in `Map<a, b>, q` the
            // first comma is at level 1, and the text ends at the second.
            if (c == '(' || c == '[' || c == '{' || c == '<') ++profondeur;
            if (c == ')' || c == ']' || c == '}' || (c == '>' && (i == 0 || reste[i - 1] != '=')))
                --profondeur;
            // A closing bracket that was not opened here belongs to the surrounding text, so it
            // ends the expression even when it is not among `fins`.
            if (profondeur < 0) return reste.substr(0, i);
        }
        return reste;
    }

    std::string texte_;
    // Whole texts of the type files, not names of types.
    std::vector<std::string> types_;
};

}  // namespace

std::vector<AppelPage> appelsPage(const std::filesystem::path& fichier,
                                  const std::vector<std::filesystem::path>& types) {
    std::vector<std::string> textesTypes;
    for (const auto& f : types) textesTypes.push_back(sansCommentaires(lireTexte(f)));
    Lecteur lecteur(sansCommentaires(lireTexte(fichier)), textesTypes);
    // The positions given to `cles` index the reader's own text, so the calls must be searched in
    // that same string.
    const std::string& t = lecteur.texte();
    const std::vector<bool> chaines = masqueChaines(t);

    std::vector<AppelPage> appels;
    static const std::regex appelant(R"(\.(?:a|appeler)\s*[<(])");
    for (std::sregex_iterator it(t.begin(), t.end(), appelant), fin; it != fin; ++it) {
        // Index of the `(` or `<` that ends the match.
        std::size_t i = it->position() + it->length() - 1;
        if (chaines[i]) continue;
        if (t[i] == '<') {  // type arguments, which may hold => and nested <>
            // For `.a<Map<string, X>>(` the depth goes 1, 2, 1, 0, and the scan stops on the last
            // `>`.
            int profondeur = 0;
            for (; i < t.size(); ++i) {
                if (t[i] == '<') ++profondeur;
                if (t[i] == '>' && t[i - 1] != '=' && --profondeur == 0) break;
            }
            ++i;
            while (i < t.size() && estEspace(t[i])) ++i;
            // A comparison such as `x.a < y` also matches the expression; it is dropped here when
            // no `(` follows the closing `>` or when none closes it.
            if (i >= t.size() || t[i] != '(') continue;
        }
        const std::size_t ferme = fermante(t, i);
        if (ferme == npos) continue;
        const auto parties = separer(std::string_view(t).substr(i + 1, ferme - i - 1));
        const auto nom = litteral(parties.front().texte);
        // A call whose name is computed is left out of the result altogether.
        if (!nom) continue;
        AppelPage appel{fichier.generic_string(), ligneDe(t, i), *nom, {}, {}};
        // A call with no second argument is still listed, with nothing gathered for it.
        if (parties.size() > 1) lecteur.cles(parties[1].texte, i, appel);
        appels.push_back(std::move(appel));
    }
    return appels;
}

}  // namespace fieldleaf::registre
