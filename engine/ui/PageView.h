#pragma once

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {

// Pages side by side, one page-view width apart, scrolled horizontally. A swipe left shows the
// next page and a swipe right the previous one when it moves far enough (getTurnThreshold);
// a shorter drag springs back. The view then scrolls to the page in kScrollDuration seconds and,
// when the current page has changed, reports TURNING to its event listener.
class PageView : public ScrollView {
public:
    enum class EventType { TURNING };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static constexpr float kScrollDuration = 0.3f;

    static PageView* create();
    bool init() override;

    // The page view retains its pages. A page's position is set by the view.
    void addPage(Layout* page);
    void insertPage(Layout* page, int index);
    void removePage(Layout* page);
    void removeAllPages();
    // The pages in order (not owned).
    std::vector<Layout*> getPages() const;
    size_t getPageCount() const { return _pages.size(); }
    Layout* getPage(int index) const;  // null when out of range

    // -1 while there are no pages.
    int getCurrentPageIndex() const { return _currentPage; }
    // Shows a page at once, without animation or event (clamped to the pages there are).
    void setCurrentPageIndex(int index);
    // Scrolls to a page with the short animation; TURNING follows if the page changed.
    void scrollToPage(int index);
    bool isScrolling() const { return _scrolling; }

    // Replaces the previous listener; an empty function removes it.
    void addEventListener(EventCallback callback) { _eventCallback = std::move(callback); }

    // Horizontal movement that turns a page. 0 (the default) means a quarter of the page width,
    // at most 100 points, so wide views still turn on a short swipe.
    void setTurnThreshold(float points) { _turnThreshold = points; }
    float getTurnThreshold() const;

    void setDirection(Direction direction) override;
    void setContentSize(const Size& size) override;
    std::string getDescription() const override;

protected:
    PageView() = default;
    ~PageView() override;

    Vec2 clampPosition(const Vec2& position) const override;
    void onDragStarted() override;
    void onDragReleased(bool moved, const Vec2& delta, bool cancelled) override;

private:
    // The page's place in the list, or -1.
    int indexOf(const Layout* page) const;
    void layoutPages();
    Vec2 positionOfPage(int index) const;
    void stopScrolling();
    void stepScroll(float dt);

    std::vector<RefPtr<Layout>> _pages;
    int _currentPage = -1;
    float _turnThreshold = 0;
    EventCallback _eventCallback;

    bool _scrolling = false;
    float _scrollElapsed = 0;
    Vec2 _scrollFrom, _scrollTo;
    // The page the view last came to rest on; TURNING reports a rest on another page.
    int _settledPage = -1;
};

}  // namespace engine
