// Failure of a media operation, with a short code the callers map to their
// own messages: "image" (picture not readable), "jpeg" (encoding failed),
// "gzip" (compressed data not readable or too large).
#pragma once

#include <string>

#include "core/base/erreur.hpp"

namespace fieldleaf::media {

class ErreurMedia : public Erreur {
  public:
    ErreurMedia(std::string code, const std::string& detail);
};

}  // namespace fieldleaf::media
