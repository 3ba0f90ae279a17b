/*
 * Converts bytes to Base64 text and back, and pairs bytes with their SHA-256. Both directions rest
 * on one alphabet: the decoding table is derived from it at compile time, so they cannot drift
 * apart. The strict decoder reports bad text as nullopt; the page variant first strips a data-URL
 * header and completes the padding, then goes through that same decoder and turns its nullopt into
 * an Erreur.
 */
#include "core/base/octets.hpp"

#include <array>
#include <cstdint>

#include "core/base/erreur.hpp"

namespace fieldleaf {

namespace {

// Base64 is written by hand, table-driven, four characters at a time: a phone
// deposits up to 75 MiB as one Base64 text, and libsodium's byte-at-a-time
// codec took 0.7 s each way for that, half the time a deposit may take.

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes outside the alphabet map to 0xFF, '=' among them, so padding anywhere but at the very end
// is refused like a bad character.
constexpr std::array<std::uint8_t, 256> tableInverse() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = 0xFF;
    for (std::uint8_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
    return t;
}
constexpr auto kInverse = tableInverse();

}  // namespace

std::string versBase64(std::string_view octets) {
    const auto* e = reinterpret_cast<const unsigned char*>(octets.data());
    const std::size_t n = octets.size();
    // Prefilled with '=' so that the tail below only writes the characters that carry data. Four
    // bytes give (4 + 2) / 3 * 4 = 8 characters; no bytes give an empty text.
    std::string texte((n + 2) / 3 * 4, '=');
    char* s = texte.data();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3, s += 4) {
        const std::uint32_t v =
            (std::uint32_t{e[i]} << 16) | (std::uint32_t{e[i + 1]} << 8) | e[i + 2];
        s[0] = kAlphabet[v >> 18];
        s[1] = kAlphabet[(v >> 12) & 63];
        s[2] = kAlphabet[(v >> 6) & 63];
        s[3] = kAlphabet[v & 63];
    }
    // One or two bytes remain, taken as if followed by zero bits: "M" (0x4D) gives 19 and 16, so
    // "TQ" followed by the two '=' already there.
    if (i < n) {
        std::uint32_t v = std::uint32_t{e[i]} << 16;
        if (i + 1 < n) v |= std::uint32_t{e[i + 1]} << 8;
        s[0] = kAlphabet[v >> 18];
        s[1] = kAlphabet[(v >> 12) & 63];
        if (i + 1 < n) s[2] = kAlphabet[(v >> 6) & 63];
    }
    return texte;
}

std::optional<Octets> depuisBase64(std::string_view texte) {
    if (texte.size() % 4 != 0) return std::nullopt;
    std::size_t remplissage = 0;
    if (!texte.empty() && texte.back() == '=') ++remplissage;
    if (texte.size() >= 2 && texte[texte.size() - 2] == '=') ++remplissage;
    Octets octets(texte.size() / 4 * 3 - remplissage, '\0');
    const auto* s = reinterpret_cast<const unsigned char*>(texte.data());
    auto* d = reinterpret_cast<unsigned char*>(octets.data());
    // A padded last group stays out of the loop, which writes three bytes a turn and would overrun
    // the shortened buffer.
    const std::size_t pleins = texte.size() / 4 - (remplissage ? 1 : 0);
    // Bad characters are gathered here and tested once after the loop, which keeps it free of
    // branches; whatever they decoded to is dropped with the buffer.
    std::uint32_t invalide = 0;
    for (std::size_t g = 0; g < pleins; ++g, s += 4, d += 3) {
        const std::uint32_t a = kInverse[s[0]], b = kInverse[s[1]], c = kInverse[s[2]],
                            e = kInverse[s[3]];
        invalide |= a | b | c | e;
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | e;
        d[0] = static_cast<unsigned char>(v >> 16);
        d[1] = static_cast<unsigned char>(v >> 8);
        d[2] = static_cast<unsigned char>(v);
    }
    // 0xFF marks a character outside the alphabet; valid values stay below 64.
    if (invalide & 0xC0) return std::nullopt;
    if (remplissage) {
        const std::uint32_t a = kInverse[s[0]], b = kInverse[s[1]];
        const std::uint32_t c = remplissage == 1 ? kInverse[s[2]] : 0;
        if ((a | b | c) & 0xC0) return std::nullopt;
        // "TQ==" gives 0x4D0000, whose low 16 bits are zero, and is accepted; "TR==" gives
        // 0x4D1000 and is refused.
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6);
        // Stray bits after the last byte make a second text for the same bytes.
        if (remplissage == 2 ? (v & 0xFFFF) != 0 : (v & 0xFF) != 0) return std::nullopt;
        d[0] = static_cast<unsigned char>(v >> 16);
        if (remplissage == 1) d[1] = static_cast<unsigned char>(v >> 8);
    }
    return octets;
}

Octets depuisBase64Page(std::string_view texte) {
    if (texte.starts_with("data:")) {
        auto virgule = texte.find(',');
        if (virgule == std::string_view::npos || !texte.substr(0, virgule).ends_with(";base64"))
            throw Erreur(std::string(codes::kBase64), "base64 : en-tête data: invalide");
        texte.remove_prefix(virgule + 1);
    }
    std::optional<Octets> octets;
    // A remainder of 1 is refused without decoding: a single character carries 6 bits, less than a
    // byte. An empty text decodes to no bytes and is no error.
    if (texte.size() % 4 == 0) {
        octets = depuisBase64(texte);
    } else if (texte.size() % 4 != 1) {
        // Unpadded text, as some encoders give it: complete the last group.
        std::string complete(texte);
        complete.append(4 - texte.size() % 4, '=');
        octets = depuisBase64(complete);
    }
    if (!octets) throw Erreur(std::string(codes::kBase64), "base64 invalide");
    return std::move(*octets);
}

ContenuHache hacher(Octets octets) {
    // The hash is taken before the bytes are moved away.
    std::string hash = sha256Hex(octets);
    return ContenuHache(std::move(octets), std::move(hash));
}

}  // namespace fieldleaf
