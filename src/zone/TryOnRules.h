#pragma once

#include <vector>

#include "src/data/DressData.h"
#include "src/data/MKUserShow.h"
#include "src/zone/ShopBox.h"

// The dress-up zone's try-on rules as a function: from what is worn when a dress icon is tapped
// (the shop box, the type shown, the dress last selected, the user's saved outfit) and what was
// tapped, to what is put on and taken off, the box after the tap and which icons show selected.
// No scene: the zone applies the outcome. Plain values throughout.
class TryOnRules {
public:
    struct Worn {
        ShopBox box;
        // The type whose pages are shown: a dress tapped there is filed under it.
        int shownFid = 1;
        // The dress last selected on the shown pages; 0 when none.
        int selectedPid = 0;
        // The user's worn shows in ascending pid, put back when a package is dropped.
        std::vector<MKUserShow> saved;
    };
    struct Tapped {
        DressData dress;
        // A package's member dresses in list order (an empty record for one the catalogue lacks).
        std::vector<DressData> members;
    };
    // One change of the avatar: `pid` 0 takes the type off.
    struct Change {
        int fid = 0;
        int pid = 0;
        bool operator==(const Change& o) const { return fid == o.fid && pid == o.pid; }
    };
    struct Outcome {
        ShopBox box;
        // The avatar is undressed before `avatar` is applied.
        bool undressAll = false;
        std::vector<Change> avatar;
        // A background dress to show behind the avatar; 0 when the background stays.
        int background = 0;
        // The one-piece dress leaves the user's dressed-skin map too.
        bool onePieceOffSaved = false;
        // The icon of the previously selected dress is deselected, then the tapped one selected.
        bool deselectPrevious = false;
        bool selectTapped = false;
        // The dress selected after the tap; 0 when none.
        int selectedPid = 0;
    };

    // Types whose chosen dress stays chosen when tapped again.
    static bool staysChosen(int fid);
    // While a one-piece dress is in the box, clothes and trousers do not show selected and a tap
    // on one of them takes the one-piece dress off.
    static bool onePieceHides(ShopBox& box, int shownFid);
    static Outcome apply(const Worn& worn, const Tapped& tapped);

private:
    static void choosePackage(Outcome& out, const Worn& worn, const Tapped& tapped);
    static void dropPackage(Outcome& out, const Worn& worn);
    static void tapChosen(Outcome& out, const Worn& worn, int fid);
    static void choose(Outcome& out, const Worn& worn, const DressData& dress);
};
