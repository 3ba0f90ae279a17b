/*
 * Passes the base class the code and a "code: detail" message.
 */
#include "core/media/erreur.hpp"

#include <utility>

namespace fieldleaf::media {

ErreurMedia::ErreurMedia(std::string code, const std::string& detail)
    : Erreur(code, code + ": " + detail) {}

}  // namespace fieldleaf::media
