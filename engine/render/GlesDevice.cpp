/*
 * Owns the GL side of drawing: one program, one vertex buffer, a white texture and the
 * framebuffers. init binds the program and buffer and sets the vertex layout and blending once;
 * later calls rely on all of it staying so. A draw goes through setViewport, then bind or
 * bindWhite, then drawTriangles. Texture copies are owned by their Texture2D; the device keeps
 * plain pointers, compares pixel versions to decide on uploads, and queues dead names for
 * deletion. _active records whose framebuffer is bound, and is cleared wherever the device binds
 * framebuffer 0.
 */
#include "engine/render/GlesDevice.h"

#include <GLES2/gl2.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GlesTexture.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Not an owner: create sets it only after a successful init, and the destructor clears it only if
// it still points at the dying device, so an older device can go without unsetting a newer one.
thread_local GlesDevice* t_device = nullptr;

// Positions arrive in target pixels; uScale/uOffset map them to clip space.
const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUV;
attribute vec4 aColor;
uniform vec2 uScale;
uniform vec2 uOffset;
varying vec2 vUV;
varying vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos * uScale + uOffset, 0.0, 1.0);
}
)";

// Premultiplied texels times the premultiplied tint and opacity.
const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uTexture;
varying vec2 vUV;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTexture, vUV) * vColor;
}
)";

// Gives a shader the caller must delete, or 0 with GL's log in `error`; a failed shader is deleted
// here. The log is cut to fit the buffer.
GLuint compile(GLenum kind, const char* source, std::string* error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {0};
        glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
        if (error) *error = std::string("shader: ") + info;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Premultiplied ARGB32 words to the RGBA bytes GL takes.
std::vector<uint8_t> rgbaBytes(const Image& image) {
    // Shifts make the result independent of the machine's byte order: the word 0x80402010 (alpha
    // 0x80, red 0x40) becomes the bytes 40 20 10 80.
    std::vector<uint8_t> bytes(size_t(image.width()) * size_t(image.height()) * 4);
    const uint32_t* p = image.data();
    for (size_t i = 0, n = bytes.size() / 4; i < n; ++i) {
        const uint32_t v = p[i];
        bytes[4 * i] = uint8_t(v >> 16), bytes[4 * i + 1] = uint8_t(v >> 8);
        bytes[4 * i + 2] = uint8_t(v), bytes[4 * i + 3] = uint8_t(v >> 24);
    }
    return bytes;
}

bool isMipmapFilter(unsigned f) {
    return f >= Texture2D::NEAREST_MIPMAP_NEAREST && f <= Texture2D::LINEAR_MIPMAP_LINEAR;
}
// Without a mipmap chain a mipmapped filter samples level 0 with its first half.
GLint minFilterFor(unsigned f, bool mipmaps) {
    // Filter values are handed to GL unchanged, so Texture2D's constants have to equal GL's own.
    if (mipmaps || !isMipmapFilter(f)) return GLint(f);
    return f == Texture2D::NEAREST_MIPMAP_NEAREST || f == Texture2D::NEAREST_MIPMAP_LINEAR ? GL_NEAREST : GL_LINEAR;
}

}  // namespace

std::unique_ptr<GlesDevice> GlesDevice::create(std::string* error) {
    std::unique_ptr<GlesDevice> device(new GlesDevice());
    // When init fails part way, the unique_ptr runs the destructor, which deletes the names
    // already made.
    if (!device->init(error)) return nullptr;
    t_device = device.get();
    return device;
}

bool GlesDevice::init(std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (!fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glLinkProgram(_program);
    // Attached shaders are only flagged here; GL keeps them until the program is deleted, so the
    // destructor needs no shader names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &linked);
    if (!linked) {
        if (error) *error = "shader program does not link";
        return false;
    }
    _aPos = glGetAttribLocation(_program, "aPos");
    _aUV = glGetAttribLocation(_program, "aUV");
    _aColor = glGetAttribLocation(_program, "aColor");
    _uScale = glGetUniformLocation(_program, "uScale");
    _uOffset = glGetUniformLocation(_program, "uOffset");
    _uTexture = glGetUniformLocation(_program, "uTexture");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);
    glGenBuffers(1, &_buffer);
    // glUniform calls write to the program in use, so it is made current before the sampler is
    // pointed at unit 0; setViewport relies on it staying so.
    glUseProgram(_program);
    glUniform1i(_uTexture, 0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffer);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(GLuint(_aPos));
    glEnableVertexAttribArray(GLuint(_aUV));
    glEnableVertexAttribArray(GLuint(_aColor));
    // Each pointer call records the buffer bound at that moment, hence the bind above. A vertex is
    // 8 floats, 32 bytes: position at byte 0, texture coordinates at 8, colour at 16, the order in
    // which vertices must be filled.
    glVertexAttribPointer(GLuint(_aPos), 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(GLuint(_aUV), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glVertexAttribPointer(GLuint(_aColor), 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants a mipmap chain; without one the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Premultiplied "over", as the CPU renderer composites.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    count(30);
    if (glGetError() != GL_NO_ERROR) {
        if (error) *error = "GL set-up failed";
        return false;
    }
    return true;
}

GlesDevice::~GlesDevice() {
    // The copies keep their bytes counted until forgotten; the context may already be gone, so
    // only GL objects of a live context are deleted (the caller destroys the device first).
    for (GlesTexture* t : _textures) t->forget();
    deletePending();
    // Names still 0 are skipped, which covers a device whose init failed early and one that was
    // abandoned.
    if (_frame.framebuffer) glDeleteFramebuffers(1, &_frame.framebuffer);
    if (_frame.colour) glDeleteTextures(1, &_frame.colour);
    if (_frame.stencil) glDeleteRenderbuffers(1, &_frame.stencil);
    if (_white) glDeleteTextures(1, &_white);
    if (_buffer) glDeleteBuffers(1, &_buffer);
    if (_program) glDeleteProgram(_program);
    if (t_device == this) t_device = nullptr;
}

// Names are dropped, not deleted: a delete call would act on whatever context is current, where
// the same numbers may be other objects.
void GlesDevice::abandon() {
    for (GlesTexture* t : _textures) t->forget();
    _textures.clear();
    _pendingDeletes.clear();
    _frame = Frame();
    _program = _buffer = _white = 0;
}

GlesDevice* GlesDevice::current() { return t_device; }

// Makes no GL call itself; the name waits in the queue until deletePending runs, before the next
// upload or in the destructor.
void GlesDevice::release(GlesTexture* texture, unsigned name) {
    _textures.erase(texture);
    if (name) _pendingDeletes.push_back(name);
}

void GlesDevice::deletePending() {
    if (_pendingDeletes.empty()) return;
    glDeleteTextures(GLsizei(_pendingDeletes.size()), _pendingDeletes.data());
    count();
    _pendingDeletes.clear();
}

// On success the copy is left bound to the active texture unit, which bind relies on. A copy of
// the current pixel version costs one bind; an outdated one is uploaded again under its old name.
unsigned GlesDevice::textureName(const Texture2D& texture) {
    const int w = texture.getPixelsWide(), h = texture.getPixelsHigh();
    if (w == 0) return 0;
    if (w > _maxTextureSize || h > _maxTextureSize) {
        // Drawn as nothing; said once per device, not once per frame.
        if (!_saidTooLarge)
            log("GlesDevice: a %dx%d texture is larger than GL takes (%d); not drawn", w, h, _maxTextureSize);
        _saidTooLarge = true;
        return 0;
    }
    auto* copy = dynamic_cast<GlesTexture*>(texture.deviceTexture());
    if (!copy || copy->device() != this) {
        // None yet, or one of a context that went: a fresh copy in this one.
        auto made = std::make_unique<GlesTexture>(this);
        copy = made.get();
        texture.setDeviceTexture(std::move(made));
        adopt(copy);
    }
    if (copy->name() && copy->version() == texture.getPixelsVersion()) {
        glBindTexture(GL_TEXTURE_2D, copy->name());
        count();
        return copy->name();
    }
    deletePending();
    GLuint name = copy->name();
    if (!name) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const std::vector<uint8_t> bytes = rgbaBytes(texture.getImage());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    const bool mipmaps = texture.hasMipmaps();
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    count(mipmaps ? 4 : 3);
    copy->uploaded(name, texture.getPixelsVersion(), w, h, mipmaps);
    ++_counters.textureUploads;
    _counters.uploadedBytes += copy->getByteCount();
    return name;
}

bool GlesDevice::bind(const Texture2D& texture) {
    if (!textureName(texture)) return false;
    // A non-zero name means textureName found or made a copy of this device, so the unchecked cast
    // holds.
    auto* copy = static_cast<GlesTexture*>(texture.deviceTexture());
    const Texture2D::TexParams& p = texture.getTexParameters();
    // GL stores filters and wraps in the texture object, so they are sent only when they differ
    // from those noted for this copy.
    if (!copy->paramsAre(p)) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilterFor(p.minFilter, copy->hasMipmaps()));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(p.magFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(p.wrapS));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(p.wrapT));
        count(4);
        copy->setParams(p);
    }
    return true;
}

void GlesDevice::bindWhite() {
    glBindTexture(GL_TEXTURE_2D, _white);
    count();
}

// Without this the version raised by a read-back would make the next bind upload pixels the copy
// already has. A copy of another device is left alone.
void GlesDevice::markInSync(const Texture2D& texture) {
    auto* copy = dynamic_cast<GlesTexture*>(texture.deviceTexture());
    if (copy && copy->device() == this) copy->setVersion(texture.getPixelsVersion());
}

void GlesDevice::drawTriangles(const std::vector<float>& vertices) {
    if (vertices.empty()) return;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / kFloatsPerVertex));
    count(2);
    ++_counters.drawCalls;
}

void GlesDevice::setViewport(int w, int h, bool flipped) {
    glViewport(0, 0, w, h);
    // Maps 0..w to -1..1, so neither side may be 0. In a 200x100 target, x 50 gives 50 * 0.01 - 1
    // = -0.5; y 25 gives -0.5 unflipped and, with the negative scale, 0.5 flipped.
    glUniform2f(_uScale, 2.0f / float(w), (flipped ? -2.0f : 2.0f) / float(h));
    glUniform2f(_uOffset, -1.0f, flipped ? 1.0f : -1.0f);
    count(3);
}

void GlesDevice::presentFrame(int w, int h) {
    if (!_frame.colour || w <= 0 || h <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The window's framebuffer is bound now, so the next renderer to draw has to bind its own and
    // set its state again.
    _active = nullptr;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    setViewport(w, h, true);
    glBindTexture(GL_TEXTURE_2D, _frame.colour);
    // Linear filters smooth the picture when the window's size differs from the frame's; clamping
    // keeps an edge from mixing with the opposite one, and ES 2 asks for it when sides are not
    // powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The frame's row 0 is GL's top row in its buffer: texture t = 1 at the window's top.
    const float W = float(w), H = float(h);
    const std::vector<float> quad = {0, 0, 0, 1, 1, 1, 1, 1, W, 0, 1, 1, 1, 1, 1, 1, W, H, 1, 0, 1, 1, 1, 1,
                                     0, 0, 0, 1, 1, 1, 1, 1, W, H, 1, 0, 1, 1, 1, 1, 0, H, 0, 0, 1, 1, 1, 1};
    drawTriangles(quad);
    count(11);
}

std::string GlesDevice::rendererName() {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

unsigned GlesDevice::newStencilBuffer(int w, int h) {
    GLuint stencil = 0;
    glGenRenderbuffers(1, &stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
    count(3);
    return stencil;
}

unsigned GlesDevice::frameFramebuffer(int w, int h) {
    if (_frame.framebuffer && _frame.w == w && _frame.h == h) {
        glBindFramebuffer(GL_FRAMEBUFFER, _frame.framebuffer);
        count();
        return _frame.framebuffer;
    }
    if (!_frame.framebuffer) glGenFramebuffers(1, &_frame.framebuffer);
    if (!_frame.colour) glGenTextures(1, &_frame.colour);
    // On a size change the framebuffer and colour texture keep their names and the texture gets
    // new storage; the stencil buffer is made anew.
    if (_frame.stencil) glDeleteRenderbuffers(1, &_frame.stencil);
    glBindTexture(GL_TEXTURE_2D, _frame.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    _frame.stencil = newStencilBuffer(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, _frame.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _frame.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _frame.stencil);
    count(6);
    _frame.w = w, _frame.h = h;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("GlesDevice: the %dx%d frame buffer is incomplete", w, h);
        return 0;
    }
    return _frame.framebuffer;
}

// The colour attachment is the texture's own copy, so drawing changes it in place. The caller
// hands the result to releaseTextureFramebuffer, which frees the framebuffer and stencil but
// leaves that texture.
GlesDevice::TextureTarget GlesDevice::textureFramebuffer(unsigned textureName, int w, int h) {
    TextureTarget target;
    glGenFramebuffers(1, &target.framebuffer);
    target.stencil = newStencilBuffer(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureName, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.stencil);
    count(4);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log("GlesDevice: a %dx%d render texture cannot be drawn into through GL", w, h);
        releaseTextureFramebuffer(target);
        return TextureTarget();
    }
    return target;
}

void GlesDevice::releaseTextureFramebuffer(TextureTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
    if (target.stencil) glDeleteRenderbuffers(1, &target.stencil);
    count(3);
    target = TextureTarget();
    // An outer renderer in the middle of a frame must find itself inactive, or it would go on
    // drawing into framebuffer 0.
    _active = nullptr;
}

}  // namespace engine
