#pragma once

// What a search needs of each listed note, kept in memory once read: its
// distinct words (as in the word index), its status and its folder, by the
// summary's `num`. A search word too common for the word index to narrow
// anything (one or two letters) is then looked for in memory, the counts of
// the tabs come from the notes found, and the sort index is walked only until
// the window is full.
//
// Exact, not a cache that may lag: the store applies to it what each
// transaction wrote once it has committed, and drops what a rollback undid.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fieldleaf {

struct NoteEnMemoire {
    bool listee = false;  // a note not deleted, with a summary
    std::string mots;     // distinct words joined by one space
    std::string statut;
    std::optional<std::string> dossier;
};

class NotesEnMemoire {
  public:
    // Sets (or, with `listee` false, forgets) the note under `num`.
    void poser(std::int64_t num, NoteEnMemoire note);
    // The words of a note already set; nothing for another num.
    void poserMots(std::int64_t num, std::string mots);
    const NoteEnMemoire* note(std::int64_t num) const;
    std::size_t taille() const { return notes_.size(); }

    // Marks in `trouve` (indexed by num, grown as needed) the listed notes
    // whose words contain every one of `mots`; with `parmi`, only among the
    // notes it marks.
    void chercher(const std::vector<std::string>& mots, const std::vector<bool>* parmi,
                  std::vector<bool>& trouve) const;

  private:
    std::vector<NoteEnMemoire> notes_;
};

}  // namespace fieldleaf
