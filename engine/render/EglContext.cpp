/*
 * Brings up a GLES 2 context that has no window surface, and lets a caller put back whatever was
 * current before it. createHeadless goes from display to config to context, and hands out the
 * object only once its context is current. Creating and destroying one both change what is current
 * on the thread, so a caller inside a host takes Binding::current() beforehand and calls restore()
 * afterwards.
 */
#include "engine/render/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace engine {

namespace {

// eglGetError reports on the thread's latest EGL call and resets it, so this must run before any
// other EGL call.
std::string eglFailure(const char* what) {
    char text[96];
    snprintf(text, sizeof text, "%s failed (EGL error 0x%x)", what, unsigned(eglGetError()));
    return text;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::createHeadless(std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        why = eglFailure("eglGetPlatformDisplay(surfaceless)");
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        why = eglFailure("eglInitialize");
        return nullptr;
    }
    // From here on an early return runs the destructor, so each reason is written before
    // returning.
    std::unique_ptr<EglContext> context(new EglContext());
    context->_display = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        why = eglFailure("eglBindAPI(GLES)");
        return nullptr;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // A surfaceless context needs no config where EGL takes none.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configs) || configs < 1) config = EGL_NO_CONFIG_KHR;
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext ctx = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        why = eglFailure("eglCreateContext(GLES 2)");
        return nullptr;
    }
    context->_context = ctx;
    if (!context->makeCurrent()) {
        why = eglFailure("eglMakeCurrent(surfaceless)");
        return nullptr;
    }
    return context;
}

EglContext::~EglContext() {
    if (!_display) return;
    if (_context) {
        // eglDestroyContext only marks a current context for deletion, so it is let go first.
        if (eglGetCurrentContext() == _context)
            eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(_display, _context);
    }
    // The display stays initialised for the process, as the platform keeps one: terminating it
    // unloads the driver, which leaves behind what it made once per load, every time.
    eglReleaseThread();
}

EglContext::Binding EglContext::Binding::current() {
    Binding b;
    b.context = eglGetCurrentContext();
    if (b.context == EGL_NO_CONTEXT) return Binding();
    b.display = eglGetCurrentDisplay();
    b.draw = eglGetCurrentSurface(EGL_DRAW);
    b.read = eglGetCurrentSurface(EGL_READ);
    return b;
}

bool EglContext::Binding::restore() const {
    if (!context) {
        // An empty binding holds no display, so the one current now is used to let its context go;
        // with none current there is nothing to undo.
        EGLDisplay now = eglGetCurrentDisplay();
        return now == EGL_NO_DISPLAY || eglMakeCurrent(now, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    }
    return eglMakeCurrent(display, draw, read, context) == EGL_TRUE;
}

bool EglContext::makeCurrent() {
    return _context && eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context) == EGL_TRUE;
}

}  // namespace engine
