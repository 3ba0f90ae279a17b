// libvips is started once per process, from whichever thread needs it first.
#pragma once

namespace fieldleaf::media {

// Starts libvips if it is not started yet; throws ErreurMedia "image" when
// it cannot start. Thread-safe.
void initialiserVips();

}  // namespace fieldleaf::media
