#pragma once

#include <string>

namespace fieldleaf {

// A stored content and its MIME type, as the page's fieldleaf://app/f/<hash>
// serves it.
struct ContenuServi {
    std::string octets;
    std::string mime;
};

}  // namespace fieldleaf
