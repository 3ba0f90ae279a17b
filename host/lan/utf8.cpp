/*
 * Walks a string once from front to back, stepping over ASCII in eight-byte words and checking
 * each other sequence by its lead byte. The first malformed or cut sequence ends the walk with
 * false; an empty string is valid.
 */
#include "host/lan/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace fieldleaf {

bool estUtf8Valide(std::string_view texte) {
    const auto* p = reinterpret_cast<const unsigned char*>(texte.data());
    const auto* fin = p + texte.size();
    while (p < fin) {
        // Bodies are mostly ASCII (JSON, Base64): skip it eight bytes at a time.
        while (fin - p >= 8) {
            std::uint64_t mot;
            std::memcpy(&mot, p, 8);
            if (mot & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p >= fin) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int suite;
        unsigned char min = 0x80, max = 0xBF;  // bounds of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            suite = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            suite = 2;
            if (c == 0xE0) min = 0xA0;  // overlong
            if (c == 0xED) max = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            suite = 3;
            if (c == 0xF0) min = 0x90;  // overlong
            if (c == 0xF4) max = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        // The lead byte counts too, so a sequence needs suite + 1 bytes. E2 82 at the very end has
        // fin - p = 2 and suite = 2, and is refused before p[2] could be read.
        if (fin - p <= suite) return false;
        if (p[1] < min || p[1] > max) return false;
        for (int i = 2; i <= suite; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
        }
        p += suite + 1;
    }
    return true;
}

}  // namespace fieldleaf
