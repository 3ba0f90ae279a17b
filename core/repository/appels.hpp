#pragma once

// The repository and store operations of the bridge: one table from operation
// name to handler. Runs on the engine thread.

#include <string_view>
#include <vector>

#include "core/model/record.hpp"

namespace fieldleaf {

class Depot;

// Runs `operation` with its arguments (an object; null counts as no argument)
// and returns the JSON result. Throws std::invalid_argument for an unknown
// operation or an argument of the wrong kind; other exceptions (store,
// pictures, files) pass through with their own text.
Json appeler(Depot& depot, std::string_view operation, const Json& arguments);

// The part of a call that needs no database: reading a picked file, decoding
// base64 and taking a picture in. Runs on any thread, so that this work stays
// off the engine thread; hand its result to appeler() as the arguments. Other
// operations' arguments come back unchanged. Throws like appeler().
Json preparer(std::string_view operation, Json arguments);

// The names `appeler` knows, in no particular order.
std::vector<std::string_view> operationsConnues();

}  // namespace fieldleaf
