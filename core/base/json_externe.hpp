#pragma once

// The one reader of JSON that comes from outside the program: phones' bodies,
// note files, backups, the page's arguments, records read back from the store.
// Such text is not trusted: nesting deeper than kProfondeurMaxJson is refused
// before it is built (a million-deep record would otherwise overflow the stack
// of every recursive walk that follows: dump, copy, comparison), and a lone
// UTF-16 surrogate escape ("\ud800", which JavaScript's JSON.stringify writes
// for a string cut inside a pair) becomes U+FFFD instead of refusing the whole
// text. Any thread; throws Erreur "illisible" on text it refuses.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fieldleaf {

inline constexpr std::size_t kProfondeurMaxJson = 512;
inline constexpr std::string_view kCodeIllisible = "illisible";

// `texte` is taken whole so that a large body is rewritten in place.
nlohmann::ordered_json lireJsonExterne(std::string texte);

// Whether lireJsonExterne would read `texte` (surrogates aside), without
// building anything.
bool estJsonExterneLisible(std::string_view texte);

// Rewrites every lone surrogate escape of `texte` as "\ufffd" (same length, in
// place); returns how many. Paired escapes and everything else stay as they are.
std::size_t remplacerSurrogatsIsoles(std::string& texte);

}  // namespace fieldleaf
