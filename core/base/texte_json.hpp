#pragma once

// One text as a JSON string, appended to an answer being written by hand.
// The output is byte for byte what the JSON library's compact dump gives
// (UTF-8 kept as is, control characters escaped, a malformed byte replaced
// by U+FFFD), so hand-written answers and dumped ones never differ; plain
// ASCII, the ids, stamps and hashes of the phones' summary, skips the library's
// per-call set-up, which cost more than the rest of that answer. Any thread.

#include <string>
#include <string_view>

namespace fieldleaf {

void ajouterTexteJson(std::string& sortie, std::string_view texte);

}  // namespace fieldleaf
