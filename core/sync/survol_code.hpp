#pragma once

// The pairing code of a large body, found by one pass over its bytes with
// nothing allocated, before any reader indexes it: the envelope reader's
// structural index costs up to 4 bytes per byte of text (a body of empty
// lists), which a stranger's bodies behind a wrong code need never cost.
// Only the top level is followed; nested values are skipped by counting
// brackets outside strings. Any thread.

#include <optional>
#include <string_view>

namespace fieldleaf {

struct CodeSurvole {
    bool lu = false;                       // the top level read simply
    std::optional<std::string_view> brut;  // the last top-level "code" value's text
};

// `lu` is false for anything but one object whose keys have no escapes and
// whose brackets balance, followed by white space only: the envelope reader
// then decides, as for any body.
CodeSurvole survolerCode(std::string_view corps);

}  // namespace fieldleaf
