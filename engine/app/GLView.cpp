/*
 * Holds the frame size in pixels and the design size in points, and converts between them. Scales
 * are worked out from the two sizes at each call, so a change of either takes effect at once.
 * Until a design size is set the frame size stands in for it, which gives a scale of 1. The pixel
 * image is made when it is first asked for at a new size.
 */
#include "engine/app/GLView.h"

#include <cmath>

namespace engine {

namespace {

GLContextAttrs& contextAttrs() {
    static GLContextAttrs attrs;
    return attrs;
}

}  // namespace

GLView* GLView::create(const std::string& title) {
    auto* view = new GLView();
    view->_title = title;
    return created(view, true);
}

GLView* GLView::createWithRect(const std::string& title, const Rect& rect, float frameZoomFactor) {
    GLView* view = create(title);
    view->setFrameSize(rect.size.width, rect.size.height);
    view->setFrameZoomFactor(frameZoomFactor);
    return view;
}

void GLView::setFrameSize(float width, float height) { _frameSize = Size(width, height); }

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A size that is not positive leaves the earlier design size and policy in place.
    if (width <= 0 || height <= 0) return;
    _designSize = Size(width, height);
    _designSet = true;
    _policy = policy;
}

Size GLView::getDesignResolutionSize() const { return _designSet ? _designSize : _frameSize; }

float GLView::getScaleX() const {
    Size design = getDesignResolutionSize();
    // A frame 1920 wide with a design 960 wide gives 2 pixels per point. Without a design width
    // the scale is 1, which avoids dividing by zero.
    return design.width > 0 ? _frameSize.width / design.width : 1.0f;
}

float GLView::getScaleY() const {
    Size design = getDesignResolutionSize();
    return design.height > 0 ? _frameSize.height / design.height : 1.0f;
}

Vec2 GLView::convertFramePointToDesign(const Vec2& framePixel) const {
    float sx = getScaleX(), sy = getScaleY();
    if (sx == 0 || sy == 0) return Vec2::ZERO;
    // The y axis is flipped before scaling. In a frame 1080 high at scale 2, pixel y 1080 becomes
    // 0 and pixel y 0 becomes 540.
    return Vec2(framePixel.x / sx, (_frameSize.height - framePixel.y) / sy);
}

Image& GLView::getFrame() {
    int w = int(std::lround(_frameSize.width)), h = int(std::lround(_frameSize.height));
    // Replaced only when the rounded size differs, so the drawn pixels stay readable between
    // frames. A width of 799.6 counts as 800.
    if (_frame.width() != w || _frame.height() != h) _frame = Image(w, h);
    return _frame;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs() = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return contextAttrs(); }

}  // namespace engine
