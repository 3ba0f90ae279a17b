/*
 * Supplies the two halves of word search: the tokenizer through which FTS5 splits stored words,
 * and the vocabulary that turns part of a word into the whole words to ask for. motsDuTexte()
 * joins words with one space, and both decouper() and ajouterTexte() split at that space, so the
 * three must keep the same separator. phrase() then quotes a known word for a MATCH expression.
 */
#include "core/store/mots_notes.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "core/i18n/localisation.hpp"
#include "core/store/erreur_stockage.hpp"

namespace fieldleaf::mots {
namespace {

// The tokenizer needs no state: any non-null handle will do.
int creer(void*, const char**, int, Fts5Tokenizer** sortie) {
    // Static, so the handle's address stays valid for as long as FTS5 keeps it, and detruire() has
    // nothing to free.
    static char unique;
    *sortie = reinterpret_cast<Fts5Tokenizer*>(&unique);
    return SQLITE_OK;
}

void detruire(Fts5Tokenizer*) {}

// Words are separated by one space; nothing else is a separator, and words
// are already search keys, so nothing is folded.
int decouper(Fts5Tokenizer*, void* contexte, int, const char* texte, int taille,
             int (*jeton)(void*, int, const char*, int, int, int)) {
    int debut = 0;
    // Runs one step past the end so that the last word is emitted without a trailing space: "ab
    // cd" gives offsets 0 to 2, then 3 to 5. Empty stretches between spaces give no token.
    for (int i = 0; i <= taille; ++i) {
        if (i < taille && texte[i] != ' ') continue;
        if (i > debut) {
            const int rc = jeton(contexte, 0, texte + debut, i - debut, debut, i);
            if (rc != SQLITE_OK) return rc;
        }
        debut = i + 1;
    }
    return SQLITE_OK;
}

fts5_api* apiFts5(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) == SQLITE_OK) {
        // FTS5 hands over its API by writing through this bound pointer when the statement is
        // stepped. Without FTS5 the prepare fails and `api` stays null.
        sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    return api;
}

}  // namespace

void enregistrerTokeniseur(sqlite3* db) {
    fts5_api* api = apiFts5(db);
    if (api == nullptr) throw ErreurStockage("SQLite n'a pas FTS5");
    static fts5_tokenizer tokeniseur{creer, detruire, decouper};
    const int rc = api->xCreateTokenizer(api, kTokeniseur, nullptr, &tokeniseur, nullptr);
    if (rc != SQLITE_OK) throw ErreurStockage("tokeniseur FTS5 refusé", rc);
}

std::string motsDuTexte(std::string_view contenu) {
    std::vector<std::string> mots = i18n::motsRecherche(i18n::cleRecherche(contenu));
    std::sort(mots.begin(), mots.end());
    mots.erase(std::unique(mots.begin(), mots.end()), mots.end());
    std::string texte;
    for (const std::string& mot : mots) {
        if (!texte.empty()) texte += ' ';
        texte += mot;
    }
    return texte;
}

void Vocabulaire::ajouter(std::string_view mot) {
    if (!mot.empty()) mots_.emplace(mot);
}

void Vocabulaire::ajouterTexte(std::string_view mots) {
    std::size_t debut = 0;
    while (debut < mots.size()) {
        std::size_t fin = mots.find(' ', debut);
        if (fin == std::string_view::npos) fin = mots.size();
        if (fin > debut) {
            const std::string_view mot = mots.substr(debut, fin - debut);
            // Most words are known already: look before copying.
            if (!mots_.contains(std::string(mot))) mots_.emplace(mot);
        }
        debut = fin + 1;
    }
}

// The views stay valid while the words remain in the set. The scan follows the hash set's order,
// so which words come back from a cut search is arbitrary.
std::vector<std::string_view> Vocabulaire::contenant(std::string_view mot,
                                                     std::size_t limite) const {
    std::vector<std::string_view> trouves;
    for (const std::string& connu : mots_) {
        if (connu.size() < mot.size()) continue;
        if (connu.find(mot) == std::string::npos) continue;
        trouves.push_back(connu);
        if (trouves.size() > limite) break;
    }
    return trouves;
}

std::string phrase(std::string_view mot) {
    std::string p = "\"";
    for (char c : mot) {
        // Inside an FTS5 string a quote is written twice: a"b becomes "a""b".
        if (c == '"') p += '"';
        p += c;
    }
    p += '"';
    return p;
}

}  // namespace fieldleaf::mots
