/*
 * Works out what one tap on a dress icon changes, without touching the scene. apply copies the box
 * and the selection into the outcome and then hands it to exactly one branch: swapping out a
 * one-piece dress, putting on or dropping a package, tapping a chosen dress again, or choosing a
 * new one. The branches are tested in that order, so a one-piece dress that hides the shown type
 * decides before anything else. Each branch edits the box and records the matching avatar changes
 * side by side, and the two must stay in step.
 */
#include "src/zone/TryOnRules.h"

#include "engine/base/Log.h"
#include "src/avatar/DressType.h"

using namespace DressType;

bool TryOnRules::staysChosen(int fid) { return fid == kHairFid || fid == kClothesFid || fid == kTrousersFid; }

bool TryOnRules::onePieceHides(ShopBox& box, int shownFid) {
    return box.hasFid(kOnePieceFid) && (shownFid == kClothesFid || shownFid == kTrousersFid);
}

TryOnRules::Outcome TryOnRules::apply(const Worn& worn, const Tapped& tapped) {
    Outcome out;
    out.box = worn.box;
    out.selectedPid = worn.selectedPid;
    const int fid = tapped.dress.fid;
    const int pid = tapped.dress.pid;
    // A tap on a single dress ends the package choice. This comes before the hasPid test, so that
    // test sees the box without the package entry.
    if (fid != kPackageFid) out.box.cut(kPackageFid);
    const bool inBox = out.box.hasPid(pid);

    if (onePieceHides(out.box, worn.shownFid)) {
        // The one-piece dress comes off; the tapped clothes or trousers go on in its place.
        out.avatar.push_back({kOnePieceFid, 0});
        out.onePieceOffSaved = true;
        out.box.add(worn.shownFid, pid);
        out.box.cut(kOnePieceFid);
        out.selectTapped = true;
        out.selectedPid = pid;
        out.avatar.push_back({fid, pid});
    } else if (fid == kPackageFid && !inBox) {
        choosePackage(out, worn, tapped);
    } else if (fid == kPackageFid) {
        dropPackage(out, worn);
    } else if (inBox && fid != kBackgroundFid) {
        // A background already in the box does not come here but goes to choose, so tapping it
        // again shows it again instead of taking it off.
        tapChosen(out, worn, fid);
    } else {
        choose(out, worn, tapped.dress);
    }
    return out;
}

void TryOnRules::choosePackage(Outcome& out, const Worn& worn, const Tapped& tapped) {
    out.box.reset();
    out.undressAll = true;
    for (const DressData& member : tapped.members) {
        // A member the catalogue does not hold reads as an empty record.
        if (member.pid <= 0) continue;
        out.avatar.push_back({member.fid, member.pid});
        out.box.add(member.fid, member.pid);
        engine::log("dress fid:%d pid:%d", member.fid, member.pid);
    }
    // Filed after the members, so it replaces whatever a member put under the shown type. The next
    // tap on the package finds this pid in the box and drops the package.
    out.box.add(worn.shownFid, tapped.dress.pid);
    out.selectTapped = true;
    out.selectedPid = tapped.dress.pid;
}

void TryOnRules::dropPackage(Outcome& out, const Worn& worn) {
    out.box.reset();
    out.undressAll = true;
    for (const MKUserShow& show : worn.saved) {
        if (show.isShow != 1 || show.pid <= 0) continue;
        // Entered with set, not add: these are the saved dresses, so the buy count stays at the 0
        // that reset gave it.
        out.box.set(show.fid, show.pid);
        // A background is shown behind the avatar, never worn by it.
        if (show.fid != kBackgroundFid) out.avatar.push_back({show.fid, show.pid});
    }
    if (worn.selectedPid) {
        out.deselectPrevious = true;
        out.box.cut(kPackageFid);
    }
}

void TryOnRules::tapChosen(Outcome& out, const Worn& worn, int fid) {
    // These types are never left empty by a second tap: the box, the avatar and the selected pid
    // stay as they were.
    if (staysChosen(fid)) {
        out.selectTapped = true;
        return;
    }
    out.box.cut(fid);
    out.deselectPrevious = worn.selectedPid != 0;
    out.selectedPid = 0;
    out.avatar.push_back({fid, 0});
}

void TryOnRules::choose(Outcome& out, const Worn& worn, const DressData& dress) {
    // The old dress is cut before the new one is added, which keeps the count right: with a
    // not-owned 120 selected and a count of 1, tapping a not-owned 130 of the same type goes to 0
    // and back to 1, not to 2.
    if (worn.selectedPid) {
        out.deselectPrevious = true;
        out.box.cut(dress.fid);
    }
    out.box.add(worn.shownFid, dress.pid);
    out.selectTapped = true;
    out.selectedPid = dress.pid;
    if (dress.fid == kBackgroundFid) {
        out.background = dress.pid;
    } else {
        out.avatar.push_back({dress.fid, dress.pid});
    }
}
