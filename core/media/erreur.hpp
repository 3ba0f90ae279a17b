// Failure of a media operation, with a short code the callers map to their
// own messages: "image" (picture not readable), "jpeg" (encoding failed),
// "gzip" (compressed data not readable or too large).
#pragma once

#include <stdexcept>
#include <string>

namespace fieldleaf::media {

class ErreurMedia : public std::runtime_error {
  public:
    ErreurMedia(std::string code, std::string detail);

    const std::string& code() const { return code_; }

  private:
    std::string code_;
};

}  // namespace fieldleaf::media
