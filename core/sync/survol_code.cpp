/*
 * Walks the outer object of a JSON text with one cursor that only moves forward, handing out each
 * key and raw value as views into the caller's text. survolerCode runs on survolerMembres, which
 * gives a fresh Survol to each call. The views stay usable only while that text lives.
 */
#include "core/sync/survol_code.hpp"

#include <cstddef>
#include <utility>

namespace fieldleaf {

namespace {

bool blanc(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

class Survol {
  public:
    explicit Survol(std::string_view t) : t_(t) {}

    // Whether the top level read simply; `membre` has seen each member.
    bool lire(const MembreSurvole& membre) {
        // Members are reported as they are read, so a false return can follow calls to `membre`:
        // {"a":1,} reports a, then fails on the missing key.
        sauterBlancs();
        if (!prendre('{')) return false;
        sauterBlancs();
        if (!prendre('}')) {
            for (;;) {
                sauterBlancs();
                std::string_view cle;
                if (!chaine(cle, false)) return false;
                sauterBlancs();
                if (!prendre(':')) return false;
                sauterBlancs();
                const std::size_t debut = p_;
                if (!valeur()) return false;
                // valeur() also consumes trailing blanks, so they are trimmed here. In {"a":
                // [1,"]"] } the value starts at 6 and the cursor stops at 14; fin drops to 13,
                // giving [1,"]"].
                std::size_t fin = p_;
                while (fin > debut && blanc(t_[fin - 1])) --fin;
                membre(cle, t_.substr(debut, fin - debut));
                if (prendre('}')) break;
                if (!prendre(',')) return false;
            }
        }
        sauterBlancs();
        return p_ == t_.size();
    }

  private:
    void sauterBlancs() {
        while (p_ < t_.size() && blanc(t_[p_])) ++p_;
    }
    bool prendre(char c) {
        if (p_ >= t_.size() || t_[p_] != c) return false;
        ++p_;
        return true;
    }
    // A string from its opening quote; `echappements`: escapes allowed (a
    // key with one is left to the reader, which undoes them).
    bool chaine(std::string_view& contenu, bool echappements) {
        if (!prendre('"')) return false;
        const std::size_t debut = p_;
        while (p_ < t_.size() && t_[p_] != '"') {
            if (t_[p_] == '\\') {
                if (!echappements) return false;
                ++p_;
            }
            // After a backslash this skips the escaped character, so \" does not end the string. A
            // final backslash leaves p_ one past the size, hence the >= test below.
            ++p_;
        }
        if (p_ >= t_.size()) return false;
        contenu = t_.substr(debut, p_ - debut);
        ++p_;
        return true;
    }
    // One value and the white space after it.
    bool valeur() {
        if (p_ >= t_.size()) return false;
        std::string_view ignore;
        if (t_[p_] == '"') {
            if (!chaine(ignore, true)) return false;
        } else if (t_[p_] == '{' || t_[p_] == '[') {
            std::size_t profondeur = 0;
            while (p_ < t_.size()) {
                const char c = t_[p_];
                if (c == '"') {
                    if (!chaine(ignore, true)) return false;
                    continue;
                }
                ++p_;
                if (c == '{' || c == '[') ++profondeur;
                // The first character is an opening bracket, so the depth is at least 1 before any
                // decrement. Bracket kinds are not matched: [} passes.
                if ((c == '}' || c == ']') && --profondeur == 0) break;
            }
            if (profondeur != 0) return false;
        } else {
            const std::size_t debut = p_;
            while (p_ < t_.size() && t_[p_] != ',' && t_[p_] != '}' && !blanc(t_[p_])) ++p_;
            if (p_ == debut) return false;
        }
        sauterBlancs();
        return true;
    }

    std::string_view t_;
    std::size_t p_ = 0;
};

}  // namespace

bool survolerMembres(std::string_view corps, const MembreSurvole& membre) {
    return Survol(corps).lire(membre);
}

CodeSurvole survolerCode(std::string_view corps) {
    CodeSurvole r;
    r.lu = survolerMembres(corps, [&r](std::string_view cle, std::string_view brut) {
        // The view keeps a string's quotes: {"code":"12"} gives four characters.
        if (cle == "code") r.brut = brut;
    });
    return r;
}

}  // namespace fieldleaf
