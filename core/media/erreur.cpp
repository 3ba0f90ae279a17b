#include "core/media/erreur.hpp"

#include <utility>

namespace fieldleaf::media {

ErreurMedia::ErreurMedia(std::string code, std::string detail)
    : std::runtime_error(code + ": " + detail), code_(std::move(code)) {}

}  // namespace fieldleaf::media
