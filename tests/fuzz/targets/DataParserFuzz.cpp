/*
 * Pushes raw bytes as reply text through the dress, show, type and user parsers and reads back
 * what they kept. The loaders' own results are dropped, so nothing here judges whether an input
 * was taken; the target only exercises the parsing and the reads. Sizes read back are summed into
 * the return value, which ties the result to them. The catalogue entries end in commitRecords
 * because the record databases are shared instances that outlive each call's data object.
 */
#include <string>

#include "src/data/DressTypeData.h"
#include "src/data/UserData.h"
#include "src/data/ZoneData.h"
#include "src/resource/DataBase.h"
#include "src/resource/PngDataBase.h"
#include "tests/fuzz/targets/DataFuzzTargets.h"

namespace {

std::string textOf(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The batch a frame would commit, so that inputs do not pile up in one transaction.
void commitRecords() {
    DataBase::GetInstance()->commitPendingWrites();
    PngDataBase::GetInstance()->commitPendingWrites();
}

// Reads every record and page back, as the zone scene would.
size_t walk(ZoneData& zone) {
    size_t seen = zone.getDownUrl().size() + zone.getIconPath().size() + zone.getResPath().size();
    // The range is fixed, so pages kept under a fid outside -1 to 11 are not read.
    for (int fid = -1; fid <= 11; ++fid) {
        for (const auto& page : zone.getOneTypePageData(fid)) {
            for (int pid : page.second) {
                DressData dress = zone.getDressData(pid);
                // The mask adds 0 or 1 whatever the price, so a negative price cannot wrap the
                // sum.
                seen += dress.iconFile.size() + dress.packages.size() + static_cast<size_t>(dress.price & 1);
            }
        }
    }
    return seen;
}

}  // namespace

int fuzzDressTypeList(const uint8_t* data, size_t size) {
    DressTypeData types;
    types.loadDressTypeDataHttpStr(textOf(data, size));
    size_t seen = 0;
    for (const auto& entry : types.getDressTypeMap()) seen += entry.second.fidIcon.size();
    commitRecords();
    return seen == static_cast<size_t>(-1) ? 1 : 0;
}

int fuzzDressList(const uint8_t* data, size_t size) {
    ZoneData zone;
    std::string text = textOf(data, size);
    // Twice: the second pass meets every dress already placed.
    zone.loadDressListHttpStr(text);
    zone.loadDressListHttpStr(text);
    size_t seen = walk(zone);
    commitRecords();
    return seen == static_cast<size_t>(-1) ? 1 : 0;
}

int fuzzShowInfo(const uint8_t* data, size_t size) {
    ZoneData zone;
    zone.loasdShowInfoHttpStr(textOf(data, size));
    size_t seen = walk(zone);
    commitRecords();
    return seen == static_cast<size_t>(-1) ? 1 : 0;
}

int fuzzWholeDressList(const uint8_t* data, size_t size) {
    ZoneData zone;
    bool done = false;
    // The callback holds a reference to a local, so it must not run after this function returns.
    zone.responseAllDressData(textOf(data, size), [&done] { done = true; });
    size_t seen = walk(zone) + (done ? 1 : 0);
    commitRecords();
    return seen == static_cast<size_t>(-1) ? 1 : 0;
}

int fuzzUserShows(const uint8_t* data, size_t size) {
    UserData user(1);
    std::string text = textOf(data, size);
    user.loadUserShowsHttpStr(text);
    // The second pass meets shows that the first may already have kept.
    user.loadUserShowsHttpStr(text);
    size_t seen = user.getArmatureSkinData().size();
    for (const auto& show : user.getUserShowMap()) seen += user.isDressSkin(show.first) ? 1 : 0;
    return seen == static_cast<size_t>(-1) ? 1 : 0;
}

int fuzzUserInfo(const uint8_t* data, size_t size) {
    UserData user(1);
    user.loadUserDataHttpStr(textOf(data, size));
    return user.getSex().size() > 4 ? 1 : 0;
}
