#pragma once

#include <string>
#include <vector>

// One action item of an animation configuration: a plain value record, copied and stored by value.
struct ActionParameter {
    // Unique within one configuration.
    int id = 0;
    // A name of the controller's vocabulary ("moveBy", "waitTime", ...); others build nothing.
    std::string type;
    // A free label; not used when the item is performed.
    std::string name;
    // The item's arguments, in order; their number and meaning depend on `type`.
    std::vector<std::string> parameters;
};
