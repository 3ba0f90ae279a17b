#pragma once

// The bridge's entries for a note's versions (Depot, depot_versions.cpp):
// the list the note menu's "Versions…" shows, one version read for its
// read-only view, its restoring, and the once-only notice after a merge.
// Engine lane; a missing note or version answers null (an empty list).

#include "core/pont/operations.hpp"

namespace fieldleaf::pont_versions {

// {`noteId`} → [{id, instant (ms), appareil, local, raison, apercu}], newest first.
Json versions(Session&, Appel&);
// {`noteId`, `version`} → {id, instant, appareil, local, raison, note, adresses} or
// null; `adresses` gives each file of the record its page address, null when
// its bytes are not on this device.
Json lireVersion(Session&, Appel&);
// {`noteId`, `version`} → the note as saved, or null.
Json restaurerVersion(Session&, Appel&);
// {`noteId`} → whether the note screen should tell of a replaced local edit.
Json avisVersions(Session&, Appel&);

}  // namespace fieldleaf::pont_versions
