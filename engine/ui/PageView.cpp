/*
 * Lays pages out in a row inside the inner container and shows one by moving that container left.
 * _currentPage is the page being shown or scrolled to, while _settledPage is the last one come to
 * rest on; comparing them at the end of a scroll decides whether TURNING is sent. A released drag
 * picks a target and hands it to scrollToPage, whose scheduled stepScroll moves the container
 * until the time is up. Both indices are -1 while there are no pages.
 */
#include "engine/ui/PageView.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

namespace engine {

namespace {
const char* const kScrollKey = "PageView.scroll";
}

PageView* PageView::create() {
    auto* view = new PageView();
    return created(view, view->init());
}

PageView::~PageView() = default;

std::vector<Layout*> PageView::getPages() const {
    std::vector<Layout*> pages;
    for (const RefPtr<Layout>& page : _pages) pages.push_back(page.get());
    return pages;
}

bool PageView::init() {
    if (!ScrollView::init()) return false;
    // Calls the base version by name because this class's own setDirection does nothing.
    ScrollView::setDirection(Direction::HORIZONTAL);
    return true;
}

// Pages only ever scroll sideways.
void PageView::setDirection(Direction) {}

void PageView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    layoutPages();
}

Layout* PageView::getPage(int index) const {
    if (index < 0 || index >= static_cast<int>(_pages.size())) return nullptr;
    return _pages[static_cast<size_t>(index)].get();
}

int PageView::indexOf(const Layout* page) const {
    for (size_t i = 0; i < _pages.size(); ++i)
        if (_pages[i] == page) return static_cast<int>(i);
    return -1;
}

void PageView::addPage(Layout* page) { insertPage(page, static_cast<int>(_pages.size())); }

void PageView::insertPage(Layout* page, int index) {
    if (!page || indexOf(page) >= 0) return;
    if (page->getParent()) {
        engine::log("PageView: page %s already has a parent %s", page->getDescription().c_str(),
                    page->getParent()->getDescription().c_str());
        return;
    }
    index = std::clamp(index, 0, static_cast<int>(_pages.size()));
    _pages.emplace(_pages.begin() + index, page);
    _inner->addChild(page);
    // The first page counts as settled straight away, so its arrival sends no TURNING.
    if (_currentPage < 0) _currentPage = _settledPage = 0;
    layoutPages();
}

void PageView::removePage(Layout* page) {
    const int index = indexOf(page);
    if (index < 0) return;
    const RefPtr<Layout> kept = std::move(_pages[static_cast<size_t>(index)]);
    _pages.erase(_pages.begin() + index);
    _inner->removeChild(page, true);
    // Removing the last of three pages while it is current moves the index from 2 to 1; removing
    // the only page gives -1.
    _currentPage = std::min(_currentPage, static_cast<int>(_pages.size()) - 1);
    _settledPage = std::min(_settledPage, _currentPage);
    layoutPages();
}

void PageView::removeAllPages() {
    // Has to come before layoutPages, which leaves the container where it is during a scroll.
    stopScrolling();
    for (const RefPtr<Layout>& page : _pages) _inner->removeChild(page.get(), true);
    _pages.clear();
    _currentPage = _settledPage = -1;
    layoutPages();
}

Vec2 PageView::positionOfPage(int index) const {
    // In a view 320 wide, page 2 is shown with the container at x = -640. Index -1 is treated as
    // 0.
    return Vec2(-getContentSize().width * static_cast<float>(std::max(index, 0)), 0);
}

void PageView::layoutPages() {
    const Size& view = getContentSize();
    for (size_t i = 0; i < _pages.size(); ++i) {
        Layout* page = _pages[i].get();
        // Adding the anchor offset puts the page's lower left corner, not its anchor, at the start
        // of its slot.
        page->setPosition(Vec2(view.width * static_cast<float>(i), 0) + page->getAnchorPointInPoints());
    }
    setInnerContainerSize(Size(view.width * static_cast<float>(std::max<size_t>(_pages.size(), 1)), view.height));
    if (!_scrolling) _inner->setPosition(positionOfPage(_currentPage));
}

Vec2 PageView::clampPosition(const Vec2& position) const {
    // Three pages 320 wide allow x from -640 to 0. Raising the count to at least 1 first keeps the
    // unsigned subtraction from wrapping when there are no pages.
    const float span = getContentSize().width * static_cast<float>(std::max<size_t>(_pages.size(), 1) - 1);
    return Vec2(std::clamp(position.x, -span, 0.0f), 0);
}

float PageView::getTurnThreshold() const {
    if (_turnThreshold > 0) return _turnThreshold;
    // A width of 320 gives 80; a width of 800 would give 200 and is capped at 100.
    return std::min(getContentSize().width / 4, 100.0f);
}

void PageView::setCurrentPageIndex(int index) {
    if (_pages.empty()) return;
    stopScrolling();
    _currentPage = std::clamp(index, 0, static_cast<int>(_pages.size()) - 1);
    // Settling here as well keeps a later scroll to this same page from reporting a turn.
    _settledPage = _currentPage;
    _inner->setPosition(positionOfPage(_currentPage));
}

void PageView::scrollToPage(int index) {
    if (_pages.empty()) return;
    stopScrolling();
    _currentPage = std::clamp(index, 0, static_cast<int>(_pages.size()) - 1);
    // Starts from wherever a drag or an interrupted animation left the container.
    _scrollFrom = _inner->getPosition();
    _scrollTo = positionOfPage(_currentPage);
    _scrollElapsed = 0;
    _scrolling = true;
    // Passing the full duration makes t reach 1 in one step, so a page change is still reported.
    if (_scrollFrom == _scrollTo) {
        // Already in place: no frame to wait for.
        stepScroll(kScrollDuration);
        return;
    }
    schedule([this](float dt) { stepScroll(dt); }, kScrollKey);
}

void PageView::stopScrolling() {
    if (!_scrolling) return;
    _scrolling = false;
    unschedule(kScrollKey);
}

void PageView::stepScroll(float dt) {
    _scrollElapsed += dt;
    const float t = std::min(_scrollElapsed / kScrollDuration, 1.0f);
    // Ease out: fast at first, settling onto the page.
    const float eased = 1 - (1 - t) * (1 - t);
    _inner->setPosition(_scrollFrom + (_scrollTo - _scrollFrom) * eased);
    if (t < 1) return;
    stopScrolling();
    // An interrupted scroll leaves _settledPage alone, so a turn from 0 to 1 caught midway is
    // still reported once page 1 comes to rest, and not at all if the view goes back to 0.
    if (_currentPage == _settledPage) return;
    _settledPage = _currentPage;
    if (_eventCallback) {
        // The listener may release the view, so a reference is held during the call. The scroll
        // state is already final, which lets the listener start another scroll.
        const RefPtr<PageView> keepAlive(this);
        _eventCallback(this, EventType::TURNING);
    }
}

// A new press takes the pages from wherever an animation has them.
void PageView::onDragStarted() { stopScrolling(); }

void PageView::onDragReleased(bool moved, const Vec2& delta, bool cancelled) {
    if (_pages.empty()) return;
    // A short, unmoved or cancelled drag keeps this target and springs back. Stepping beyond
    // either end is harmless, as scrollToPage clamps the index.
    int target = _currentPage;
    const float threshold = getTurnThreshold();
    if (moved && !cancelled) {
        if (delta.x <= -threshold) target = _currentPage + 1;
        if (delta.x >= threshold) target = _currentPage - 1;
    }
    scrollToPage(target);
}

std::string PageView::getDescription() const { return "<PageView | tag = " + std::to_string(getTag()) + ">"; }

}  // namespace engine
