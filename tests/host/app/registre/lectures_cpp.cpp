/*
 * Scans C++ sources as plain text and collects, for each entry of two tables, the argument keys
 * its handlers look up. lecturesDesTables loads the files and builds a Lecteur, which lists the
 * function definitions in them. From a table entry, control goes to a body, then to the places
 * there that name the arguments or the call, and from these to a literal key or to the helper that
 * received them, whose body is read the same way.
 */
#include "lectures_cpp.hpp"

#include <regex>
#include <stdexcept>

#include "texte_source.hpp"

namespace fieldleaf::registre {

namespace {

namespace fs = std::filesystem;
constexpr auto npos = std::string::npos;

// `texte` and `chaines` have the same length, so a position found in one can be looked up in the
// other.
struct Fichier {
    std::string chemin;
    std::string texte;  // comments blanked out
    std::vector<bool> chaines;
};

// The body positions are indexes into the `texte` of `fichier`, so a definition holds as long as
// the file list is neither resized nor edited.
struct Definition {
    const Fichier* fichier;
    std::string nomComplet;  // as written: CommandesHote::ecrireFichier, chemin…
    std::string nom;         // its last component
    std::vector<std::string> parametres;
    std::size_t debutCorps, finCorps;  // the braces
};

// Words that can stand before a parenthesis without naming a function: `if (x) {` has the shape of
// a definition, `return (args)` that of a call. definitions() and lireOccurrence both drop them.
const std::set<std::string> kMotsCles = {"if",      "for",      "while",         "switch",
                                         "catch",   "return",   "sizeof",        "decltype",
                                         "alignof", "noexcept", "static_assert", "defined"};

// Calls through an object whose function the scanner cannot name: the
// session's `vueListe` is a VueListe, whose operator() hands the arguments to
// `calculer` (core/repository/vue_liste.cpp).
const std::map<std::string, std::string> kRelais = {{"vueListe", "calculer"}};

bool estEspace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The parameter's name (none for an unnamed one) and its type.
std::pair<std::string, std::string> nomEtType(std::string_view parametre) {
    // The default value is cut first, then the trailing identifier is the name: `const Json& args
    // = {}` gives `args` and `const Json&`. For `Json` alone the whole word lands in `nom`, which
    // leaves `type` empty.
    std::string_view sansDefaut = rogner(separer(parametre, '=').front().texte);
    std::size_t debut = sansDefaut.size();
    while (debut > 0 && estIdentifiant(sansDefaut[debut - 1])) --debut;
    std::string_view nom = sansDefaut.substr(debut);
    std::string_view type = rogner(sansDefaut.substr(0, debut));
    // "Appel&" alone, or a type with no name after it.
    if (type.empty() || type == "const" || type.ends_with("::"))
        return {"", std::string(sansDefaut)};
    return {std::string(nom), std::string(type)};
}

// Whether a parameter's type is `nom` itself, by value or reference:
// "const Json&" is a Json, "std::vector<Json>&" is not.
bool estType(std::string_view type, std::string_view nom) {
    // `const Json&` shrinks to `constJson`, then to `Json`. The comparison is exact, so a
    // qualified `a::Json` does not match `Json`.
    std::string nu;
    for (char c : type)
        if (c != '&' && c != ' ') nu += c;
    if (nu.starts_with("const")) nu = nu.substr(5);
    return nu == nom;
}

// Finds definitions by shape: a name, a parenthesised list, optional trailing words, then an
// opening brace. Each opening parenthesis outside a literal is tried; declarations and plain calls
// followed by `;` fall out at the brace test.
std::vector<Definition> definitions(const Fichier& f) {
    const std::string& t = f.texte;
    std::vector<Definition> trouvees;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '(' || f.chaines[i]) continue;
        std::size_t fin = i;
        while (fin > 0 && estEspace(t[fin - 1])) --fin;
        std::size_t debut = fin;
        while (debut > 0 && (estIdentifiant(t[debut - 1]) || t[debut - 1] == ':')) --debut;
        if (debut == fin) continue;
        const std::string nomComplet = t.substr(debut, fin - debut);
        const auto deuxPoints = nomComplet.rfind("::");
        const std::string nom = deuxPoints == npos ? nomComplet : nomComplet.substr(deuxPoints + 2);
        if (nom.empty() || kMotsCles.contains(nom) || (nom[0] >= '0' && nom[0] <= '9')) continue;
        std::size_t avant = debut;
        while (avant > 0 && estEspace(t[avant - 1])) --avant;
        if (avant > 0 &&
            (t[avant - 1] == '.' || (t[avant - 1] == '>' && avant > 1 && t[avant - 2] == '-')))
            continue;
        const std::size_t ferme = fermante(t, i);
        if (ferme == npos) continue;
        std::size_t corps = ferme + 1;
        // Goes round again after a word it recognises, so these words pass in any order; the first
        // round without one ends on the character that must be the brace.
        for (;;) {
            while (corps < t.size() && estEspace(t[corps])) ++corps;
            bool motSuivant = false;
            for (std::string_view mot : {"const", "noexcept", "override"})
                if (t.compare(corps, mot.size(), mot) == 0) {
                    corps += mot.size();
                    motSuivant = true;
                }
            if (!motSuivant) break;
        }
        if (corps >= t.size() || t[corps] != '{') continue;
        const std::size_t finCorps = fermante(t, corps);
        if (finCorps == npos) continue;
        Definition d{&f, nomComplet, nom, {}, corps, finCorps};
        // The empty list is caught first: separer returns one empty part for it, and `f()` would
        // then count as having one parameter.
        const std::string_view liste(t.data() + i + 1, ferme - i - 1);
        if (!rogner(liste).empty())
            for (const Partie& p : separer(liste)) d.parametres.emplace_back(rogner(p.texte));
        trouvees.push_back(std::move(d));
    }
    return trouvees;
}

// Follows arguments by mutual recursion: lireCorps, lireOccurrence, suivre, lireDefinition, then
// lireCorps again. `definitions_` is filled by the constructor and must not change afterwards,
// since `vus_` and the candidate lists keep addresses of its elements.
class Lecteur {
  public:
    explicit Lecteur(std::vector<Fichier>& fichiers) : fichiers_(fichiers) {
        for (const Fichier& f : fichiers_)
            for (Definition& d : definitions(f)) definitions_.push_back(std::move(d));
    }

    const Fichier& fichier(std::string_view fin) const {
        for (const Fichier& f : fichiers_)
            if (f.chemin.ends_with(fin)) return f;
        throw std::runtime_error("not scanned: " + std::string(fin));
    }

    // Reads the body of a function whose `json` names hold the arguments and
    // whose `appels` names hold the call (their `.arguments`).
    void lireCorps(const Fichier& f, std::size_t debut, std::size_t fin, std::set<std::string> json,
                   std::set<std::string> appels, LecturesEntree& sortie) {
        const std::string_view corps(f.texte.data() + debut, fin - debut);
        for (const std::string& a : appels) json.insert(a + ".arguments");
        // Reference aliases join the names before the search: after `const Json& args =
        // c.arguments;`, `args` counts too. Matches come in text order, so an alias of an earlier
        // alias is found. `json` is a copy, which keeps these names within this body.
        static const std::regex alias(R"((?:Json|auto)\s*&\s*(\w+)\s*=\s*([\w.]+)\s*;)");
        for (std::cregex_iterator it(corps.data(), corps.data() + corps.size(), alias), fin2;
             it != fin2; ++it)
            if (json.contains((*it)[2].str())) json.insert((*it)[1].str());
        for (const std::string& expression : json)
            for (std::size_t p : occurrences(f, debut, fin, expression))
                lireOccurrence(f, debut, p, expression, true, sortie);
        for (const std::string& a : appels)
            for (std::size_t p : occurrences(f, debut, fin, a))
                lireOccurrence(f, debut, p, a, false, sortie);
    }

    // Follows the arguments (or the call) handed as argument `indice` of `appele`.
    void suivre(const Fichier& depuis, const std::string& appele, std::size_t indice, bool json,
                LecturesEntree& sortie) {
        std::string nom = appele;
        for (std::string_view separateur : {"::", ".", "->"})
            if (auto p = nom.rfind(separateur); p != npos) nom = nom.substr(p + separateur.size());
        // The argument's position is of no use here, because the name called is an object; each
        // Json parameter of the definitions bearing the relay's name is read instead.
        if (auto relais = kRelais.find(nom); relais != kRelais.end()) {
            bool suivi = false;
            for (const Definition& d : definitions_) {
                if (d.nom != relais->second) continue;
                for (std::size_t i = 0; i < d.parametres.size(); ++i)
                    if (estType(nomEtType(d.parametres[i]).second, "Json"))
                        suivi |= lireDefinition(d, i, sortie);
            }
            if (!suivi) sortie.nonSuivis.insert(appele);
            return;
        }
        // Definitions in the calling file win over namesakes elsewhere, which are tried only when
        // it has none. Overloads are told apart by nothing but having enough parameters, so all
        // candidates are read and their keys joined.
        std::vector<const Definition*> candidates;
        for (const Definition& d : definitions_)
            if (d.nom == nom && d.fichier == &depuis && d.parametres.size() > indice)
                candidates.push_back(&d);
        if (candidates.empty())
            for (const Definition& d : definitions_)
                if (d.nom == nom && d.parametres.size() > indice) candidates.push_back(&d);
        bool suivi = false;
        for (const Definition* d : candidates) suivi |= lireDefinition(*d, indice, sortie);
        // One candidate whose parameter here is a Json or an Appel is enough to count as followed.
        // The report concerns the arguments, not a call handed over whole.
        if (!suivi && json) sortie.nonSuivis.insert(appele);
    }

    // The entries of a table: each name with the text after it.
    std::vector<std::pair<std::string, Partie>> entrees(const Fichier& f, std::string_view table) {
        const std::size_t debut = f.texte.find(table);
        if (debut == npos) throw std::runtime_error(std::string(table) + " not in " + f.chemin);
        const std::size_t ouvrante = f.texte.find('{', debut);
        const std::size_t ferme = fermante(f.texte, ouvrante);
        std::vector<std::pair<std::string, Partie>> resultat;
        const std::string_view contenu(f.texte.data() + ouvrante + 1, ferme - ouvrante - 1);
        for (const Partie& p : separer(contenu)) {
            const auto guillemet = p.texte.find('"');
            // A part without a quoted name is no entry; a comma after the last entry leaves such
            // an empty part.
            if (guillemet == npos) continue;
            const auto fin = p.texte.find('"', guillemet + 1);
            // The position becomes one in the file. With the table's brace at 100, a part at 10
            // and its name's closing quote at 8, the text after the name starts at 100 + 1 + 10 +
            // 8 + 1 = 120.
            resultat.push_back({std::string(p.texte.substr(guillemet + 1, fin - guillemet - 1)),
                                Partie{p.texte.substr(fin + 1), ouvrante + 1 + p.debut + fin + 1}});
        }
        return resultat;
    }

    // A core entry: its lambdas, then the functions it names that take the call.
    LecturesEntree lireOperation(const Fichier& f, const Partie& entree) {
        LecturesEntree sortie;
        vus_.clear();
        // A working copy as long as the entry: index `i` here is position `entree.debut + i` in
        // the file, which lireCorps needs.
        std::string reste(entree.texte);
        for (std::size_t i = 0; i < reste.size(); ++i) {
            if (reste[i] != '[') continue;
            const std::size_t crochet = fermante(reste, i);
            // The npos test can wait until after this walk: npos + 1 wraps to 0, still a valid
            // index to start from.
            std::size_t parenthese = crochet + 1;
            while (parenthese < reste.size() && estEspace(reste[parenthese])) ++parenthese;
            if (crochet == npos || parenthese >= reste.size() || reste[parenthese] != '(') continue;
            const std::size_t finParametres = fermante(reste, parenthese);
            const std::size_t accolade = reste.find('{', finParametres);
            const std::size_t finCorps = fermante(reste, accolade);
            std::set<std::string> appels;
            for (const Partie& p : separer(std::string_view(reste).substr(
                     parenthese + 1, finParametres - parenthese - 1))) {
                auto [nom, type] = nomEtType(p.texte);
                if (!nom.empty() && estType(type, "Appel")) appels.insert(nom);
            }
            lireCorps(f, entree.debut + accolade, entree.debut + finCorps, {}, appels, sortie);
            // Blanking the lambda keeps the names inside it out of the identifier search below,
            // which would take them for handlers. The length stays, so later positions still hold.
            for (std::size_t j = i; j <= finCorps; ++j) reste[j] = ' ';
        }
        static const std::regex identifiant(R"([A-Za-z_][\w:]*)");
        for (std::sregex_iterator it(reste.begin(), reste.end(), identifiant), fin; it != fin;
             ++it) {
            const std::string nomComplet = it->str();
            const auto deuxPoints = nomComplet.rfind("::");
            const std::string espace = deuxPoints == npos ? "" : nomComplet.substr(0, deuxPoints);
            const std::string nom =
                deuxPoints == npos ? nomComplet : nomComplet.substr(deuxPoints + 2);
            for (const Definition& d : definitions_) {
                if (d.nom != nom) continue;
                // A bare name must be defined in the table's own file, compared by address, so `f`
                // has to be the list's element and not a copy. For `x::lire`, the defining file
                // must contain `x {`, as in `namespace x {`.
                if (espace.empty() ? d.fichier != &f : d.fichier->texte.find(espace + " {") == npos)
                    continue;
                for (std::size_t i = 0; i < d.parametres.size(); ++i)
                    if (estType(nomEtType(d.parametres[i]).second, "Appel"))
                        lireDefinition(d, i, sortie);
            }
        }
        return sortie;
    }

    // A host command: its member function of CommandesHote.
    LecturesEntree lireCommande(const std::string& fonction) {
        LecturesEntree sortie;
        vus_.clear();
        bool trouvee = false;
        // The name must match as written, qualifier included, and its first parameter is read. A
        // definition without parameters counts as not found and is reported.
        for (const Definition& d : definitions_)
            if (d.nomComplet == "CommandesHote::" + fonction && !d.parametres.empty()) {
                trouvee = true;
                lireDefinition(d, 0, sortie);
            }
        if (!trouvee) sortie.nonSuivis.insert("CommandesHote::" + fonction);
        return sortie;
    }

  private:
    bool lireDefinition(const Definition& d, std::size_t indice, LecturesEntree& sortie) {
        auto [nom, type] = nomEtType(d.parametres[indice]);
        const bool appel = estType(type, "Appel");
        if (!appel && !estType(type, "Json")) return false;
        // Ends recursion: a helper that passes its arguments to itself is entered once per
        // parameter and table entry. The answer is still true, so suivre does not report it as
        // unknown.
        if (!vus_.insert({&d, indice}).second) return true;
        if (nom.empty()) return true;  // unnamed: nothing read
        lireCorps(*d.fichier, d.debutCorps, d.finCorps + 1,
                  appel ? std::set<std::string>{} : std::set<std::string>{nom},
                  appel ? std::set<std::string>{nom} : std::set<std::string>{}, sortie);
        return true;
    }

    // Whole-word matches outside literals: for `args`, the texts `args2`, `x.args` and `"args"`
    // are passed over, while `args.` and `args[` are kept.
    static std::vector<std::size_t> occurrences(const Fichier& f, std::size_t debut,
                                                std::size_t fin, const std::string& expression) {
        std::vector<std::size_t> positions;
        const std::string& t = f.texte;
        for (std::size_t p = t.find(expression, debut); p != npos && p < fin;
             p = t.find(expression, p + 1)) {
            const std::size_t apres = p + expression.size();
            if (f.chaines[p] || (p > 0 && (estIdentifiant(t[p - 1]) || t[p - 1] == '.')) ||
                (apres < t.size() && estIdentifiant(t[apres])))
                continue;
            positions.push_back(p);
        }
        return positions;
    }

    // The '(' of the call whose argument list holds `p`, or npos.
    static std::size_t appelEnglobant(const Fichier& f, std::size_t debut, std::size_t p) {
        // Walking back from `args` in `f(g(x), args)`, the `)` raises the depth to 1 and its `(`
        // brings it back to 0, so the next `(` is that of `f`. A directly enclosing `[` or `{`
        // gives npos.
        int profondeur = 0;
        for (std::size_t i = p; i-- > debut;) {
            if (f.chaines[i]) continue;
            const char c = f.texte[i];
            if (c == ')' || c == ']' || c == '}') {
                ++profondeur;
            } else if (c == '(' || c == '[' || c == '{') {
                if (profondeur == 0) return c == '(' ? i : npos;
                --profondeur;
            } else if (c == ';' && profondeur == 0) {
                return npos;
            }
        }
        return npos;
    }

    void lireOccurrence(const Fichier& f, std::size_t debut, std::size_t p,
                        const std::string& expression, bool json, LecturesEntree& sortie) {
        const std::string& t = f.texte;
        std::size_t r = p + expression.size();
        while (r < t.size() && estEspace(t[r])) ++r;
        if (json && r < t.size() && (t[r] == '[' || t[r] == '.' || t.compare(r, 2, "->") == 0)) {
            // Puts `q` on the bracket that holds the key, so `args["nom"]` and `args.value("nom",
            // 0)` share the code below and both give `nom`. A member that is not called, or a
            // first argument that is no literal, gives no key.
            std::size_t q = r;
            if (t[q] != '[') {
                q += t[q] == '.' ? 1 : 2;
                while (q < t.size() && estIdentifiant(t[q])) ++q;
                while (q < t.size() && estEspace(t[q])) ++q;
                if (q >= t.size() || t[q] != '(') return;
            }
            const std::size_t ferme = fermante(t, q);
            const auto premier = separer(std::string_view(t).substr(q + 1, ferme - q - 1)).front();
            if (auto cle = litteral(premier.texte)) sortie.cles.insert(*cle);
            return;
        }
        // Using a member of the call does not hand the call over; `c.arguments` has its own search
        // in lireCorps.
        if (!json && r < t.size() && (t[r] == '.' || t.compare(r, 2, "->") == 0)) return;
        const std::size_t ouvrante = appelEnglobant(f, debut, p);
        if (ouvrante == npos) return;
        std::size_t fin = ouvrante;
        while (fin > 0 && estEspace(t[fin - 1])) --fin;
        if (fin > 0 && t[fin - 1] == '>') {  // template arguments: etat<Export>(c)
            // Moves `fin` back to the matching `<`, nested ones counted, so the name read next
            // from `etat<Export>(c)` is `etat`.
            int profondeur = 0;
            while (fin > 0) {
                const char c = t[--fin];
                if (c == '>') ++profondeur;
                if (c == '<' && --profondeur == 0) break;
            }
        }
        std::size_t debutNom = fin;
        while (debutNom > 0 &&
               (estIdentifiant(t[debutNom - 1]) || t[debutNom - 1] == ':' ||
                t[debutNom - 1] == '.' ||
                (t[debutNom - 1] == '>' && debutNom > 1 && t[debutNom - 2] == '-') ||
                (t[debutNom - 1] == '-' && t[debutNom] == '>')))
            --debutNom;
        const std::string appele = t.substr(debutNom, fin - debutNom);
        if (appele.empty() || kMotsCles.contains(appele)) return;
        const std::size_t ferme = fermante(t, ouvrante);
        const auto parties =
            separer(std::string_view(t).substr(ouvrante + 1, ferme - ouvrante - 1));
        for (std::size_t k = 0; k < parties.size(); ++k) {
            const std::size_t debutPartie = ouvrante + 1 + parties[k].debut;
            if (p < debutPartie || p >= debutPartie + parties[k].texte.size()) continue;
            if (rogner(parties[k].texte) != expression) return;  // inside a larger expression
            // In `champ(args, "force")` the literal right after the arguments is the key, and the
            // helper is not opened. In `avecOctets(args, n)` there is none, so parameter 0 of
            // `avecOctets` is followed.
            if (json && k + 1 < parties.size())
                if (auto cle = litteral(parties[k + 1].texte)) {
                    sortie.cles.insert(*cle);
                    return;
                }
            suivre(f, appele, k, json, sortie);
            return;
        }
    }

    std::vector<Fichier>& fichiers_;
    std::vector<Definition> definitions_;
    // Parameters already entered for the current entry. Cleared between entries, so two that share
    // a helper both get its keys.
    std::set<std::pair<const Definition*, std::size_t>> vus_;
};

}  // namespace

std::map<std::string, LecturesEntree> lecturesDesTables(const fs::path& racine) {
    std::vector<Fichier> fichiers;
    auto ajouter = [&](const fs::path& chemin) {
        const std::string texte = sansCommentaires(lireTexte(chemin));
        fichiers.push_back({chemin.generic_string(), texte, masqueChaines(texte)});
    };
    for (const fs::path& dossier : {racine / "core/pont", racine / "host/app"})
        for (const auto& e : fs::directory_iterator(dossier))
            if (e.path().extension() == ".cpp") ajouter(e.path());
    // These two lie outside the folders above and are named one by one; without their file,
    // helpers defined there could not be followed.
    ajouter(racine / "core/repository/vue_liste.cpp");
    ajouter(racine / "core/repository/vue_corbeille.cpp");

    // From here on `fichiers` must not grow: the definitions, `operations` and the entries' text
    // views point into it.
    Lecteur lecteur(fichiers);
    std::map<std::string, LecturesEntree> lectures;
    const Fichier& operations = lecteur.fichier("core/pont/operations.cpp");
    for (const auto& [nom, entree] : lecteur.entrees(operations, "kOperations[] ="))
        lectures[nom] = lecteur.lireOperation(operations, entree);
    const Fichier& commandes = lecteur.fichier("host/app/commandes_hote.cpp");
    static const std::regex membre(R"(&C::(\w+))");
    // Read second, so a command with a handler and the same name as an operation would replace
    // that operation's result.
    for (const auto& [nom, entree] : lecteur.entrees(commandes, "kCommandes[] =")) {
        std::match_results<std::string_view::const_iterator> m;
        if (std::regex_search(entree.texte.begin(), entree.texte.end(), m, membre))
            lectures[nom] = lecteur.lireCommande(m[1].str());
        else
            lectures[nom].nonSuivis.insert("(no &C:: handler)");
    }
    return lectures;
}

}  // namespace fieldleaf::registre
