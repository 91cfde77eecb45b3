#pragma once

#include <vector>

#include "tests/fuzz/support/FuzzTarget.h"

// JSON texts shared by the targets of JSON parsers.
namespace fuzzsamples {

// Answers of the API's shapes (lists, records, codes), numbers of every kind and escapes.
std::vector<fuzz::Sample> replies();
// Base-action lists as the list request answers them and as they are saved.
std::vector<fuzz::Sample> baseActionLists();
// Hostile texts every JSON parser must refuse: nesting far past the limit (300,000 deep, which
// overflowed the stack of the recursive parse) and numbers that overflow to infinity.
std::vector<fuzz::Sample> hostileJson();

}  // namespace fuzzsamples
