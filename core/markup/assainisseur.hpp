#pragma once

// The sanitiser's walk over a parsed fragment. Internal to core/markup.

#include <gumbo.h>

#include "core/markup/forme_stockee.hpp"

namespace fieldleaf::balisage::detail {

// Lines of the stored form for the children of `racine`. The result refers
// to the tree's text and must not outlive it.
FormeStockee assainirFragment(const GumboNode& racine);

}  // namespace fieldleaf::balisage::detail
