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
// download queue hung on it. Every page is there from the start (count, order, page of every
// dress), but only the current page and its neighbours hold icons: a page that comes near is
// built, one two or more pages away is emptied, its running downloads ending with its icons and
// its pictures leaving the texture cache when nothing else shows them. The current page's
// pictures are fetched before its neighbours': its downloads queue ahead of theirs, and those
// still waiting change places when the current page changes. The view and its pages belong to
// the zone's node tree; this object belongs to the zone and holds plain pointers to them. Engine
// thread only.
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
    // Builds the pages near the view's current page and empties those further away; call it
    // when the current page may have changed (cheap when it has not).
    void follow();
    // The built icon of `pid`, or null.
    IconDress* iconOf(int pid) const;
    // Whether page `index` holds its icons.
    bool isBuilt(size_t index) const { return index < built.size() && built[index]; }
    // Pages on either side of the current one that hold their icons.
    static constexpr int kNearPages = 1;
    // Where the icon downloads queue among the download jobs (higher first): the current page's,
    // then its neighbours', both ahead of the type buttons' pictures (the picture store's 0).
    static constexpr int kCurrentPriority = 2;
    static constexpr int kNearPriority = 1;
    engine::PageView* getView() const { return view; }
    // Fetches the pictures of `dress` that `icon` shows (its icon and sale icon) into the icon
    // folder and shows the icon when they are in; the queue is a child of `icon`, so it goes
    // with it. Refused names and folders get a line and no request.
    static void queueIconDownload(IconDress* icon, const DressData& dress, int priority);

private:
    void measureCell();
    void buildPage(size_t index, int priority);
    // Moves the downloads still waiting on a built page to `priority`.
    void setPagePriority(size_t index, int priority);
    void releasePage(size_t index);
    // Drops the pictures of released icons from the texture cache once nothing else holds them.
    void dropUnusedPictures();
    // Whether a built icon shows `file`.
    bool isShown(const std::string& file) const;

    engine::PageView* view = nullptr;
    TapHandler onTap;
    SelectedRule isSelected;
    engine::Size cell;
    engine::Vec2 origin;
    // The pids of each page, in page order.
    std::vector<std::vector<int>> pagePids;
    std::vector<bool> built;
    // Pictures of released icons still held elsewhere, tried again each frame.
    std::vector<std::string> unusedPictures;
    // The page the built ones were chosen around; -1 before the first.
    int centre = -1;
};
