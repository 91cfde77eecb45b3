/*
 * Drops out-of-range type values, then logs the name alone, without its type.
 */
#include "src/resource/MKResourceExists.h"

#include "engine/base/Log.h"

void MKResourceExists::resourceExists(ExistsType type, std::string name) {
    int kind = static_cast<int>(type);
    if (kind < 0 || kind > 3) return;
    engine::log("%s", name.c_str());
}
