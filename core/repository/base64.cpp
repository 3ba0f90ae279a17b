/*
 * Decodes base64 text into bytes in one pass. An optional data-URL header and the padding are cut
 * off first, then each character is looked up in a table built at compile time, and its six bits
 * go into an accumulator that gives out a byte once eight are waiting.
 */
#include "core/repository/base64.hpp"

#include <array>
#include <stdexcept>

namespace fieldleaf {
namespace {

constexpr std::array<signed char, 256> tableInverse() {
    std::array<signed char, 256> t{};
    for (auto& v : t) v = -1;
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    }
    return t;
}

constexpr auto kInverse = tableInverse();

}  // namespace

std::string decoderBase64(std::string_view texte) {
    if (texte.starts_with("data:")) {
        auto virgule = texte.find(',');
        if (virgule == std::string_view::npos || !texte.substr(0, virgule).ends_with(";base64")) {
            throw std::invalid_argument("base64 : en-tête data: invalide");
        }
        texte.remove_prefix(virgule + 1);
    }
    while (!texte.empty() && texte.back() == '=') texte.remove_suffix(1);
    // A lone last character carries six bits, too few for a byte; remainders of 2 and 3 give one
    // and two bytes.
    if (texte.size() % 4 == 1) throw std::invalid_argument("base64 : longueur invalide");

    std::string octets;
    octets.reserve(texte.size() / 4 * 3 + 2);
    unsigned int accu = 0;
    int bits = 0;
    for (char c : texte) {
        // The unsigned cast keeps bytes above 127 from becoming a negative index.
        int v = kInverse[static_cast<unsigned char>(c)];
        if (v < 0) throw std::invalid_argument("base64 : caractère invalide");
        accu = (accu << 6) | static_cast<unsigned int>(v);
        bits += 6;
        // For "TWE" the count runs 6, 12 (gives 'M', 4 left), 10 (gives 'a', 2 left); the leftover
        // bits are dropped.
        if (bits >= 8) {
            bits -= 8;
            octets.push_back(static_cast<char>((accu >> bits) & 0xFF));
        }
    }
    return octets;
}

}  // namespace fieldleaf
