#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "src/data/DressData.h"

class IconDress;
namespace engine {
class Layout;
class PageView;
}  // namespace engine

// The dress pages of the zone: one panel per page of a type in a page view, each holding up to
// eight dress icons, four a row from the top, and each icon fetching its picture through a
// download queue hung on it. The view and its pages belong to the zone's node tree; this object
// belongs to the zone and holds plain pointers to them. Engine thread only.
class ZonePages {
public:
    // A tap on the icon of `dress`; the icon lives at least until the handler returns.
    using TapHandler = std::function<void(IconDress* icon, const DressData& dress)>;
    // Whether the icon of `pid` shows selected when it is built.
    using SelectedRule = std::function<bool(int pid)>;

    static const char* const kIconLayout;

    // `view` may be null (the layout lacks it): then nothing is shown.
    ZonePages(engine::PageView* view, TapHandler onTap, SelectedRule isSelected);

    // Replaces the pages with those of `pages` (page number -> pids, ascending) and answers the
    // last pid, in page order, whose icon shows selected (0: none).
    int show(const std::map<int, std::vector<int>>& pages);
    // The built icon of `pid`, or null.
    IconDress* iconOf(int pid) const;
    engine::PageView* getView() const { return view; }

private:
    void measureCell();
    void buildPage(size_t index);
    void queueIconDownload(IconDress* icon, const DressData& dress);

    engine::PageView* view = nullptr;
    TapHandler onTap;
    SelectedRule isSelected;
    engine::Size cell;
    engine::Vec2 origin;
    // The pids of each page, in page order.
    std::vector<std::vector<int>> pagePids;
};
