#pragma once

// Formatted text of a card: the stored markup form (`html`), its plain
// reading (`texte`) and the conversions between them. All functions accept
// any input, including malformed HTML and invalid UTF-8, and never throw
// except on memory exhaustion.

#include <optional>
#include <string>
#include <string_view>

namespace fieldleaf::balisage {

// Turns markup written by the editing engine (or already stored) into the
// stored form: one `div` per line, `br` for empty lines, and only the
// formatting elements b, i, u, s and span with a ts-/tc- class.
std::string assainir(std::string_view balisage);

// Plain text of stored or engine markup, lines joined with a line feed.
std::string lectureTexte(std::string_view balisage);

// One `div` per line of plain text (empty text gives empty markup).
std::string texteVersBalisage(std::string_view texte);

// What the editor and every other reader show for a card: the sanitised
// `html` while its plain reading still equals `texte`, else `texte` as plain
// lines.
std::string formeAffichage(std::string_view texte, const std::optional<std::string>& html);

// True when the markup holds an element start named b, i, u, s or span.
bool contientMiseEnForme(std::string_view balisage);

struct LectureEditeur {
    std::string texte;
    std::optional<std::string> html;  // absent when the text carries no formatting
};

// Reads an editor's current content: sanitised, then read as plain text.
LectureEditeur lireEditeur(std::string_view contenuEditeur);

// Length of a leading checklist mark ("⬜" or "✅", optional U+FE0F, optional
// space) in UTF-16 code units as the page counts them; 0 when there is none.
int longueurMarque(std::string_view texte);

}  // namespace fieldleaf::balisage
