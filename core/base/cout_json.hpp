#pragma once

// What the tree of a JSON text would cost in memory, told before it is built.
// A text's tree can cost far more than the text: "[]," is three bytes and a
// list of its own (about 64 bytes once parsed), so an archive member of 64 MiB
// of empty lists would take gigabytes. Readers of archives ask here first and
// refuse, with "illisible", a text whose tree would cost more than
// kFacteurCoutJson times its size plus kCoutFixeJson: real notes (texts,
// cards, ids) stay well within it. Any thread; no allocation per value.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fieldleaf {

inline constexpr std::uint64_t kFacteurCoutJson = 4;
inline constexpr std::uint64_t kCoutFixeJson = 16ull << 20;

// The heap bytes nlohmann::ordered_json would hold for `texte` (glibc's
// chunks, libstdc++'s strings and growing vectors), summed while reading it
// once; the cost read up to the first error when it is not JSON.
std::uint64_t coutArbreJson(std::string_view texte);

// lireJsonExterne, after refusing with "illisible" a text whose tree would
// cost more than kFacteurCoutJson × its size + kCoutFixeJson.
nlohmann::ordered_json lireJsonExterneBorne(std::string texte);

}  // namespace fieldleaf
