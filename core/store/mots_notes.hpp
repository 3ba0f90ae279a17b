#pragma once

// The word index of the note list. Each note's search text is reduced to its
// distinct words (search keys, joined by one space) and kept in an FTS5 table
// whose tokenizer splits at that space only, so the index holds exactly those
// words. A search word matches a note when some word of the note contains it:
// the words of the index that contain it are found in a vocabulary kept in
// memory, and the index gives the notes holding any of them.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct sqlite3;

namespace fieldleaf::mots {

// Name of the tokenizer the FTS5 table declares.
inline constexpr const char* kTokeniseur = "fieldleaf_mots";

// Makes the tokenizer known to the connection; needed before the table is
// created or read. Throws ErreurStockage when FTS5 is not available.
void enregistrerTokeniseur(sqlite3* db);

// Distinct words of a search text's key, ascending, joined by one space.
std::string motsDuTexte(std::string_view contenu);

// The words the index has seen (a superset: words of notes rewritten since
// stay until the program restarts; they match nothing).
class Vocabulaire {
  public:
    void ajouter(std::string_view mot);
    // Every word of a motsDuTexte() text.
    void ajouterTexte(std::string_view mots);
    void ajouterVocabulaire(const Vocabulaire& autre) {
        mots_.insert(autre.mots_.begin(), autre.mots_.end());
    }
    // The known words that contain `mot`, at most `limite` + 1 of them (more
    // than `limite` means the word is too common to narrow anything).
    std::vector<std::string_view> contenant(std::string_view mot, std::size_t limite) const;
    std::size_t taille() const { return mots_.size(); }

  private:
    std::unordered_set<std::string> mots_;
};

// An FTS5 phrase for `mot`, quoted.
std::string phrase(std::string_view mot);

}  // namespace fieldleaf::mots
