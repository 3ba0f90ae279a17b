// Reading ISO-8601 instants as JavaScript's Date does: a date alone is UTC,
// a date and time without offset is local time of the given zone.
#pragma once

#include <optional>
#include <string_view>

#include <unicode/timezone.h>
#include <unicode/utypes.h>

namespace fieldleaf::i18n {

// Milliseconds since 1970-01-01T00:00:00Z, or nothing when the text is not an
// ISO-8601 date ("2025-03-01") or date-time ("2025-03-01T08:05:00.000Z",
// "2025-03-01 08:05+01:00", "2025-03-01T08:05:00").
std::optional<UDate> lireInstantIso(std::string_view texte, const icu::TimeZone& fuseauLocal);

}  // namespace fieldleaf::i18n
