/*
 * Holds the listed notes in a vector indexed by their number, so a lookup is direct and a search
 * is one pass over the vector. poser() must come before poserMots(), which ignores a number that
 * is not listed. Forgotten notes leave an empty slot that note() and chercher() skip.
 */
#include "core/store/notes_en_memoire.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace fieldleaf {

void NotesEnMemoire::poser(std::int64_t num, NoteEnMemoire note) {
    if (num < 0) return;
    const auto i = static_cast<std::size_t>(num);
    if (!note.listee) {
        if (i < notes_.size()) notes_[i] = NoteEnMemoire{};
        return;
    }
    // Grows by at least a quarter, so rising numbers do not resize each time: with 1,000 slots,
    // number 1,000 makes 1,250.
    if (i >= notes_.size()) notes_.resize(std::max(i + 1, notes_.size() + notes_.size() / 4));
    notes_[i] = std::move(note);
}

void NotesEnMemoire::poserMots(std::int64_t num, std::string mots) {
    if (num < 0 || static_cast<std::size_t>(num) >= notes_.size()) return;
    NoteEnMemoire& n = notes_[static_cast<std::size_t>(num)];
    if (n.listee) n.mots = std::move(mots);
}

const NoteEnMemoire* NotesEnMemoire::note(std::int64_t num) const {
    if (num < 0 || static_cast<std::size_t>(num) >= notes_.size()) return nullptr;
    const NoteEnMemoire& n = notes_[static_cast<std::size_t>(num)];
    return n.listee ? &n : nullptr;
}

void NotesEnMemoire::chercher(const std::vector<std::string>& mots, const std::vector<bool>* parmi,
                              std::vector<bool>& trouve) const {
    // Only grows, and marks already set are kept; callers wanting a fresh result pass an empty
    // vector.
    if (trouve.size() < notes_.size()) trouve.resize(notes_.size());
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        const NoteEnMemoire& n = notes_[i];
        if (!n.listee || (parmi && (i >= parmi->size() || !(*parmi)[i]))) continue;
        const std::string_view texte = n.mots;
        bool tous = true;
        for (const std::string& mot : mots) {
            // A search word has no space: found in the joined words exactly
            // when one of the words contains it.
            if (texte.find(mot) == std::string_view::npos) {
                tous = false;
                break;
            }
        }
        if (tous) trouve[i] = true;
    }
}

}  // namespace fieldleaf
