#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Image.h"

namespace engine {

// How the design area maps onto the frame. Exact fit scales each axis on its own so the design
// area fills the whole frame (possibly stretched).
enum class ResolutionPolicy { EXACT_FIT };

// Bits per channel asked of the GL context (kept for the host's start-up code; the software
// renderer always draws premultiplied ARGB32).
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

// The view the director draws into. Headless, its frame is an Image of the frame size in pixels;
// the desktop host shows that image in a window enlarged by the frame zoom factor.
class GLView : public Ref {
public:
    static GLView* create(const std::string& title);
    static GLView* createWithRect(const std::string& title, const Rect& rect, float frameZoomFactor = 1.0f);

    const std::string& getViewName() const { return _title; }

    // Frame size in pixels (without zoom). The design resolution follows it until one is set.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }
    void setFrameZoomFactor(float zoom) { _zoom = zoom > 0 ? zoom : 1.0f; }
    float getFrameZoomFactor() const { return _zoom; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const;
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    // With exact fit the whole design area is visible.
    Size getVisibleSize() const { return getDesignResolutionSize(); }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    // Frame pixels per design point.
    float getScaleX() const;
    float getScaleY() const;

    // Maps a frame pixel (origin top-left, y down; e.g. a mouse position) to design points.
    Vec2 convertFramePointToDesign(const Vec2& framePixel) const;

    // The frame of the last drawn frame, sized to the frame size. Lives as long as the view.
    Image& getFrame();

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

private:
    GLView() = default;

    std::string _title;
    Size _frameSize;
    float _zoom = 1.0f;
    Size _designSize;
    bool _designSet = false;
    ResolutionPolicy _policy = ResolutionPolicy::EXACT_FIT;
    Image _frame;
};

}  // namespace engine
