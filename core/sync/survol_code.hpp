#pragma once

// The top-level members of a large body, and its pairing code, found by one pass over its bytes
// with nothing allocated, before any reader indexes it: the envelope reader's structural index
// costs up to 4 bytes per byte of text (a body of empty lists), which a stranger's bodies behind a
// wrong code need never cost. Only the top level is followed; nested values are skipped by counting
// brackets outside strings. Any thread.

#include <functional>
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

// Each top-level member in order, as its key (no escapes) and its value's raw
// text, nested values only skipped; true when the top level read simply, as
// for `lu` above. Values are not checked beyond their brackets and quotes:
// the caller reads or checks those it uses.
using MembreSurvole = std::function<void(std::string_view cle, std::string_view brut)>;
bool survolerMembres(std::string_view corps, const MembreSurvole& membre);

}  // namespace fieldleaf
