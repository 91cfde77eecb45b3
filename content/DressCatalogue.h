#pragma once

#include <string>
#include <vector>

#include "content/PartArt.h"

namespace content {

// One dress of the download server's catalogue.
struct DressEntry {
    int pid = 0, fid = 0;
    std::string pname;
    int coin = 0, diamond = 0, lolipop = 0, charm = 0;
    int forever = 0, vtime = 0;  // forever 0: no time limit; any other value: `vtime` days from the purchase
    std::string saleIcon;        // path on the download server, "" none
    std::vector<int> members;    // member dresses of a package (type 9)
    DressLook look;
    // Frame names of its atlas are "d<pid>_<bone>.png" unless two packages share one on purpose.
    std::string framePrefix;
};

// A dress type of the catalogue.
struct DressTypeEntry {
    int fid = 0;
    std::string fname, fdesc;
};

// The catalogue the generator ships: ten types, dresses of types 1 to 8, packages and
// backgrounds. Everything follows from fixed tables and the dress's index, so every run
// produces the same catalogue.
class DressCatalogue {
public:
    static std::vector<DressTypeEntry> types();
    static std::vector<DressEntry> standard();
    // `count` dresses of types 1 to 8 in turn, pids from 10000, for benchmarks.
    static std::vector<DressEntry> synthetic(int count);
    static std::string iconUrl(int pid) { return "/icon/dress/" + std::to_string(pid) + ".png"; }
    static std::string resUrl(int pid) { return "/res/" + std::to_string(pid) + ".zip"; }
};

}  // namespace content
