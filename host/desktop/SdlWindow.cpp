/*
 * Shows the engine's frames in an SDL window and feeds its mouse and keyboard back in. open picks
 * one of two ways to draw: a GL context shared with the GLES backend, or an SDL renderer with a
 * streaming texture the size of the frame. present follows that choice, while pollEvents turns the
 * left mouse button into one touch and hands key presses to the handler. Everything SDL gave out
 * is held by Impl and released in its destructor.
 */
#include "host/desktop/SdlWindow.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventTouch.h"
#include "engine/render/GlesDevice.h"

namespace desktop {

struct SdlWindow::Impl {
    // Borrowed, not deleted here: it is read for each mouse position and each frame, so it must
    // outlive the window.
    engine::GLView* view = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_GLContext gl = nullptr;  // GLES frames: drawn in the window's own GL context
    bool pressed = false;
    SdlWindow::KeyHandler onKey;

    ~Impl() {
        if (gl) {
            // The device's GL objects go while their context is still current.
            engine::Director::getInstance()->getRenderBackend().loseContext();
            SDL_GL_DeleteContext(gl);
        }
        // Released in reverse order of creation. The null checks matter because open also drops a
        // half-built window this way when a step fails.
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        // Balances the SDL_InitSubSystem in open, which has succeeded by the time an Impl exists.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Window pixels -> frame pixels (undo the zoom) -> design points.
    engine::Vec2 toDesign(int x, int y) const {
        // At a zoom of 2, a click at (300, 200) in the window is (150, 100) in the frame.
        const float zoom = view->getFrameZoomFactor();
        return view->convertFramePointToDesign(engine::Vec2(x / zoom, y / zoom));
    }

    void touch(engine::EventTouch::EventCode code, int x, int y) {
        engine::Director::getInstance()->getEventDispatcher()->injectTouch(code, toDesign(x, y));
    }
};

namespace {

// A GLES 2 context of the window that the frames' renderer adopts; null (the frames are then
// drawn headless and shown through the window's 2D renderer) when there is none.
SDL_GLContext openGlContext(SDL_Window* window) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) {
        std::fprintf(stderr, "moreka-sim: no GL context in the window (%s)\n", SDL_GetError());
        return nullptr;
    }
    // The context has to be current before the backend can adopt it, so the order of the two tests
    // matters. If either fails, the context is deleted and open goes on to the 2D renderer.
    if (SDL_GL_MakeCurrent(window, gl) != 0 ||
        !engine::Director::getInstance()->getRenderBackend().adoptCurrentContext()) {
        SDL_GL_DeleteContext(gl);
        return nullptr;
    }
    // Applies to the current context, so it comes after SDL_GL_MakeCurrent; 1 asks for swaps in
    // step with the display's refresh.
    SDL_GL_SetSwapInterval(1);
    return gl;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(engine::GLView* view) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "moreka-sim: no video (%s)\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->_impl = std::make_unique<Impl>();
    Impl& m = *w->_impl;
    m.view = view;
    const engine::Size frame = view->getFrameSize();
    const float zoom = view->getFrameZoomFactor();
    const bool gles = engine::Director::getInstance()->getRenderBackend().getKind() == engine::RendererKind::GLES;
    // The window has the zoomed size: a frame of 480 x 320 at zoom 1.5 opens at 720 x 480. The
    // OpenGL flag must be given at creation for a context to be made later.
    m.window = SDL_CreateWindow(view->getViewName().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                int(std::lround(frame.width * zoom)), int(std::lround(frame.height * zoom)),
                                gles ? SDL_WINDOW_OPENGL : 0);
    if (m.window && gles) m.gl = openGlContext(m.window);
    // With a context in place, neither renderer nor texture is made, and both stay null.
    if (m.gl) return w;
    if (m.window) m.renderer = SDL_CreateRenderer(m.window, -1, 0);
    if (m.renderer) {
        // SDL reads this hint when a texture is created, so it has to come first. It smooths the
        // stretch from frame size to window size.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        m.texture = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      int(frame.width), int(frame.height));
    }
    // One test covers all three steps, since a failed window or renderer leaves the texture null
    // too.
    if (!m.texture) {
        std::fprintf(stderr, "moreka-sim: cannot open a window (%s)\n", SDL_GetError());
        return nullptr;
    }
    return w;
}

// Defined here, where Impl is a complete type and can be deleted.
SdlWindow::~SdlWindow() = default;

void SdlWindow::setKeyHandler(KeyHandler handler) { _impl->onKey = std::move(handler); }

bool SdlWindow::pollEvents() {
    using Code = engine::EventTouch::EventCode;
    Impl& m = *_impl;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            // Events still queued behind the quit stay there for a later call.
            case SDL_QUIT: return false;
            case SDL_KEYDOWN:
                if (m.onKey && !e.key.repeat) {
                    const SDL_Keycode k = e.key.keysym.sym;
                    // Keys other than the letters a to z arrive at the handler as 0, so it must
                    // accept that value. Shift is passed separately and the letter stays
                    // lower-case.
                    const char key = (k >= SDLK_a && k <= SDLK_z) ? char('a' + (k - SDLK_a)) : 0;
                    // Tested before the handler is called, so it does not hear of Escape.
                    if (k == SDLK_ESCAPE) return false;
                    m.onKey(key, (e.key.keysym.mod & KMOD_SHIFT) != 0);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // pressed keeps the phases in order: one BEGAN, then moves, then one ENDED.
                // Movement without the button down makes no touch.
                if (e.button.button == SDL_BUTTON_LEFT && !m.pressed) {
                    m.pressed = true;
                    m.touch(Code::BEGAN, e.button.x, e.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (m.pressed) m.touch(Code::MOVED, e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && m.pressed) {
                    m.pressed = false;
                    m.touch(Code::ENDED, e.button.x, e.button.y);
                }
                break;
            default: break;
        }
    }
    return true;
}

void SdlWindow::present() {
    Impl& m = *_impl;
    const engine::Image& frame = m.view->getFrame();
    if (frame.empty()) return;
    engine::GlesDevice* device = engine::Director::getInstance()->getRenderBackend().device();
    if (m.gl && device) {
        int w = 0, h = 0;
        // The size is asked for on each frame and in pixels, the unit GL draws in, which can
        // differ from the window's own units.
        SDL_GL_GetDrawableSize(m.window, &w, &h);
        device->presentFrame(w, h);
        SDL_GL_SwapWindow(m.window);
        return;
    }
    // The frame is premultiplied; over the window's black background that is what it shows.
    SDL_UpdateTexture(m.texture, nullptr, frame.data(), frame.stride());
    SDL_RenderClear(m.renderer);
    // Null rectangles mean the whole texture over the whole window, which is where the zoom is
    // applied.
    SDL_RenderCopy(m.renderer, m.texture, nullptr, nullptr);
    SDL_RenderPresent(m.renderer);
}

}  // namespace desktop
