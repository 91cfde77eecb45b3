#pragma once

#include <set>
#include <string>
#include <vector>

#include "src/popup/IconDress.h"
#include "src/zone/ZoneScene.h"
#include "tests/zone/ZoneTestFixture.h"

// Opens the dress-up zone of the generated content's own user (kGirl: gold 500, diamond 60,
// lollipop 12; owns and wears 103, 204, 302, 601, 701; owns 401, 505 and the background 1002)
// and reads its pages.
class ZoneSceneFixture : public ZoneTestFixture {
protected:
    // Runs a new zone and waits until the chain ended, the type buttons have their pictures and
    // no download runs; null (with a failure) when that does not happen.
    ZoneScene* openZone();
    // Between the cases of a table: leaves the running scene, reseeds the server and forgets the
    // cached users, so the next zone starts from the seeded outfit and wallet.
    void restartSession();
    // Waits for the chain's end only.
    static bool waitForChain(ZoneScene* zone, double seconds = 30.0);
    // Chooses a type as its button's ended touch does, and waits until its pages are rebuilt.
    static void chooseType(ZoneScene* zone, int fid);
    // Every icon on the built pages (the current one and its neighbours), page by page.
    static std::vector<IconDress*> icons(ZoneScene* zone);
    static IconDress* iconOf(ZoneScene* zone, int pid);
    // The pids of the selected icons on the shown pages.
    static std::set<int> selectedPids(ZoneScene* zone);
    // Taps the icon of `pid` (turning to its page first, which builds it): a real touch on its
    // picture.
    static void tapDress(ZoneScene* zone, int pid);
    // The avatar's chosen pid text for `fid` ("" when it has none).
    static std::string chosen(ZoneScene* zone, int fid);
};
