/*
 * Prepares UTF-8 text for WordprocessingML: drops what XML cannot hold, escapes the markup
 * characters and swaps checklist emoji for plain text marks. One scan cuts the text at the marks
 * and sends the stretches between them through the escaping; the joined form is built from the
 * same pieces, so both agree. The mapping from interface language to document language stands
 * apart from this.
 */
#include "core/exchange/word/texte_word.hpp"

namespace fieldleaf::echange::word {

namespace {

constexpr std::string_view kCaseVide = "\u2B1C";
constexpr std::string_view kCaseCochee = "\u2705";
// U+FE0F asks for the emoji form of the character before it.
constexpr std::string_view kSelecteurEmoji = "\uFE0F";

// `pos` may equal the text's length, where substr gives an empty view and nothing matches; beyond
// that substr would throw.
bool commencePar(std::string_view texte, std::size_t pos, std::string_view motif) {
    return texte.substr(pos, motif.size()) == motif;
}

}  // namespace

std::string echapperXml(std::string_view texte) {
    std::string sortie;
    sortie.reserve(texte.size() + 16);
    for (std::size_t i = 0; i < texte.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and get dropped as
        // control characters.
        const unsigned char c = static_cast<unsigned char>(texte[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
        if (c == 0xEF && i + 2 < texte.size() && static_cast<unsigned char>(texte[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(texte[i + 2]) & 0xFE) == 0xBE) {
            // With the loop's own step this passes the three bytes. The mask above clears the
            // lowest bit, so BE and BF both compare equal to BE.
            i += 2;
            continue;
        }
        // The apostrophe is left as it is, so an attribute holding this text must be in double
        // quotes.
        switch (c) {
            case '&':
                sortie += "&amp;";
                break;
            case '<':
                sortie += "&lt;";
                break;
            case '>':
                sortie += "&gt;";
                break;
            case '"':
                sortie += "&quot;";
                break;
            default:
                sortie.push_back(static_cast<char>(c));
        }
    }
    return sortie;
}

std::vector<MorceauRun> morceauxRun(std::string_view texte) {
    std::vector<MorceauRun> morceaux;
    std::size_t debutTexte = 0;
    // Closes the pending text, which runs from `debutTexte` to `fin`. A mark at the start, or
    // right after another mark, leaves an empty range and adds no piece.
    const auto finirTexte = [&](std::size_t fin) {
        if (fin > debutTexte)
            morceaux.push_back({echapperXml(texte.substr(debutTexte, fin - debutTexte)), false});
    };
    // For "a⬜b" the mark is found at byte 1: "a" is closed, the mark added, and the scan goes on
    // at byte 4, leaving "b" for the last call.
    for (std::size_t i = 0; i < texte.size();) {
        std::string_view remplacement;
        std::size_t longueur = 0;
        if (commencePar(texte, i, kCaseVide)) {
            remplacement = "\u2610";
            longueur = kCaseVide.size();
        } else if (commencePar(texte, i, kCaseCochee)) {
            remplacement = "\u2611\uFE0E";
            longueur = kCaseCochee.size();
        }
        if (longueur == 0) {
            // Going byte by byte is enough: in valid UTF-8 a mark's first byte cannot occur inside
            // another character.
            ++i;
            continue;
        }
        finirTexte(i);
        morceaux.push_back({std::string(remplacement), true});
        i += longueur;
        // Left in place, the selector would open the next piece, cut off from its mark.
        if (commencePar(texte, i, kSelecteurEmoji)) i += kSelecteurEmoji.size();
        debutTexte = i;
    }
    finirTexte(texte.size());
    // Text that escaping emptied (control characters only) is no piece.
    std::erase_if(morceaux, [](const MorceauRun& m) { return m.texte.empty(); });
    return morceaux;
}

// The result is already escaped and must not be escaped again; which parts were marks is lost.
std::string texteRun(std::string_view texte) {
    std::string sortie;
    for (const MorceauRun& m : morceauxRun(texte)) sortie += m.texte;
    return sortie;
}

std::string langueDocument(std::string_view langue) {
    // substr accepts a shorter string, so "" or "e" falls through to fr-FR. The comparison is
    // case-sensitive: "en-US" gives en-GB, "EN" gives fr-FR.
    const std::string_view deux = langue.substr(0, 2);
    if (deux == "en") return "en-GB";
    if (deux == "es") return "es-ES";
    if (deux == "de") return "de-DE";
    return "fr-FR";
}

}  // namespace fieldleaf::echange::word
