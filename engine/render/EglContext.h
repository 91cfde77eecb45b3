#pragma once

#include <memory>
#include <string>

namespace engine {

// A GLES 2 context without a window (EGL's surfaceless platform; on a machine without a GPU,
// Mesa's software rasteriser), current on the thread that made it. Drawing goes into
// framebuffer objects. Destroying it loses every GL object made in it (the display itself
// stays initialised for the process).
class EglContext {
public:
    // Null, with `error` set, when no display or no ES 2 context can be made here.
    static std::unique_ptr<EglContext> createHeadless(std::string* error = nullptr);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    // Makes the context current on the calling thread; false when EGL refuses.
    bool makeCurrent();

    // Whatever context is current on the calling thread (a host's, or none), with its display
    // and surfaces, to be made current again after another one came and went.
    struct Binding {
        void* display = nullptr;  // EGLDisplay
        void* draw = nullptr;     // EGLSurface
        void* read = nullptr;     // EGLSurface
        void* context = nullptr;  // EGLContext; null when none is current
        static Binding current();
        // Makes it current again (or none, for an empty binding); false when EGL refuses.
        bool restore() const;
    };

private:
    EglContext() = default;
    void* _display = nullptr;  // EGLDisplay
    void* _context = nullptr;  // EGLContext
};

}  // namespace engine
