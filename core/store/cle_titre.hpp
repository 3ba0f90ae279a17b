#pragma once

// The sort key of a note's display title for the list's title sorts.

#include <string>
#include <string_view>

#include "core/model/resume_note.hpp"

namespace fieldleaf {

// Collation key (case and accents ignored, runs of digits by value) of the
// title the list shows in `langue`: the note's own title, else the texts for
// a note of pictures or an untitled one.
std::string cleTitreResume(const ResumeNote& resume, std::string_view langue);

}  // namespace fieldleaf
