#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "engine/node/LayerColor.h"
#include "engine/node/RenderTexture.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/render/DeviceTexture.h"
#include "engine/render/EglContext.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RendererKind.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/render/GlesTestContext.h"
#include "tests/render/PixelCompare.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

// A 32x16 picture: opaque left half in one colour, half-transparent right half in another.
Texture2D* halvesTexture(uint32_t left = 0xffc03010u, uint32_t right = 0x80104060u) {
    Image image(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) image.data()[y * 32 + x] = x < 16 ? left : right;
    return Texture2D::create(image);
}

// Two sprites of one texture and one of another, the second texture shrunk through mipmaps.
Node* smallScene(Texture2D* a, Texture2D* b) {
    Node* root = Node::create();
    for (int i = 0; i < 2; ++i) {
        Sprite* s = Sprite::createWithTexture(a);
        s->setPosition(Vec2(20.0f + 30 * i, 20));
        root->addChild(s);
    }
    Sprite* shrunk = Sprite::createWithTexture(b);
    shrunk->setScale(0.3f);
    shrunk->setPosition(Vec2(50, 45));
    root->addChild(shrunk);
    return root;
}

class GlesRendererTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!gl.open(&why)) GTEST_SKIP() << "no headless GLES 2 context on this machine: " << why;
    }
    void TearDown() override { gl.close(); }
    rendercompare::GlesTestContext gl;
};

TEST_F(GlesRendererTest, TexturesAreUploadedOnceAndQuadsOfOneTextureBatched) {
    RefPtr<Texture2D> a(halvesTexture()), b(halvesTexture(0xff20a040u, 0xff2040a0u));
    b->generateMipmap();
    b->setTexParameters(
        {Texture2D::LINEAR_MIPMAP_LINEAR, Texture2D::LINEAR, Texture2D::CLAMP_TO_EDGE, Texture2D::CLAMP_TO_EDGE});
    Node* scene = smallScene(a.get(), b.get());
    GlesCounters& counters = gl.device().counters();
    counters = GlesCounters();
    const Image first = rendercompare::drawWithGles(gl.device(), scene, 80, 60);
    EXPECT_EQ(counters.textureUploads, 2u);
    // Two batches: the two quads of `a`, then `b`.
    EXPECT_EQ(counters.drawCalls, 2u);
    counters = GlesCounters();
    const Image second = rendercompare::drawWithGles(gl.device(), scene, 80, 60);
    EXPECT_EQ(counters.textureUploads, 0u);  // warm: nothing sent again
    EXPECT_EQ(counters.drawCalls, 2u);
    EXPECT_GT(counters.glCalls, counters.drawCalls);
    EXPECT_EQ(rendercompare::comparePictures(first, second).worst, 0);

    // New pixels are a new version: uploaded once more.
    a->initWithImage(halvesTexture(0xff0000ffu, 0xff00ff00u)->getImage());
    counters = GlesCounters();
    const Image changed = rendercompare::drawWithGles(gl.device(), scene, 80, 60);
    EXPECT_EQ(counters.textureUploads, 1u);
    EXPECT_EQ(changed.pixel(10, 40), 0xff0000ffu);  // the left half of the first sprite, new colour
}

TEST_F(GlesRendererTest, TextureMemoryCountsTheGlCopiesAndTheirMipmaps) {
    const size_t before = DeviceTexture::getLiveBytes();
    const size_t cacheBefore = TextureCache::getInstance()->getLiveTextureBytes();
    RefPtr<Texture2D> plain(halvesTexture()), mipmapped(halvesTexture());
    mipmapped->generateMipmap();
    rendercompare::drawWithGles(gl.device(), smallScene(plain.get(), mipmapped.get()), 80, 60);
    // 32x16, then 16x8, 8x4, 4x2, 2x1, 1x1 for the mipmapped one.
    const size_t plainBytes = 32 * 16 * 4, chainBytes = (32 * 16 + 16 * 8 + 8 * 4 + 4 * 2 + 2 * 1 + 1) * 4;
    EXPECT_EQ(DeviceTexture::getLiveBytes() - before, plainBytes + chainBytes);
    EXPECT_EQ(TextureCache::getInstance()->getLiveTextureBytes() - cacheBefore,
              plainBytes + chainBytes + plain->getByteCount() + mipmapped->getByteCount());
    plain.reset();
    mipmapped.reset();
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(DeviceTexture::getLiveBytes(), before);
}

// A device's app sent to the background loses its context: the textures are uploaded again
// from their images on the next frame, and the picture is the same.
TEST_F(GlesRendererTest, ALostContextIsSurvivedByUploadingAgain) {
    RefPtr<Texture2D> a(halvesTexture()), b(halvesTexture(0xff20a040u, 0xff2040a0u));
    Node* scene = smallScene(a.get(), b.get());
    const size_t before = DeviceTexture::getLiveBytes();
    const Image drawn = rendercompare::drawWithGles(gl.device(), scene, 80, 60);
    EXPECT_EQ(DeviceTexture::getLiveBytes() - before, 2u * 32 * 16 * 4);

    gl.close();
    EXPECT_EQ(DeviceTexture::getLiveBytes(), before);  // the copies went with the context
    std::string why;
    ASSERT_TRUE(gl.open(&why)) << why;
    gl.device().counters() = GlesCounters();
    const Image again = rendercompare::drawWithGles(gl.device(), scene, 80, 60);
    EXPECT_EQ(gl.device().counters().textureUploads, 2u);
    EXPECT_EQ(DeviceTexture::getLiveBytes() - before, 2u * 32 * 16 * 4);
    EXPECT_EQ(rendercompare::comparePictures(drawn, again).worst, 0);
}

// Drawn through a framebuffer object, read back into the texture's pixels, saved as PNG; the
// same as cairo draws it, and drawing its sprite afterwards sends nothing again.
TEST_F(GlesRendererTest, RenderTextureDrawsThroughAFramebufferAndSavesItsPicture) {
    auto drawRenderTexture = [](RenderTexture* rt) {
        LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 10, 10);
        red->setPosition(5, 25);
        Sprite* turned = Sprite::createWithTexture(halvesTexture());
        turned->setPosition(Vec2(70, 60));
        turned->setScale(2.5f);
        turned->setRotation(25);
        rt->beginWithClear(0, 0, 0.2f, 0.5f);
        rt->visitNode(red);
        rt->visitNode(turned);
        rt->end();
    };
    RefPtr<RenderTexture> throughGl(RenderTexture::create(120, 120));
    drawRenderTexture(throughGl.get());
    RefPtr<RenderTexture> onCpu(RenderTexture::create(120, 120));
    {
        gl.close();  // no device on this thread: cairo
        drawRenderTexture(onCpu.get());
        std::string why;
        ASSERT_TRUE(gl.open(&why)) << why;
    }
    const rendercompare::PixelDiff diff = rendercompare::comparePictures(onCpu->newImage(), throughGl->newImage());
    rendercompare::savePictures("render-texture", onCpu->newImage(), throughGl->newImage());
    EXPECT_TRUE(rendercompare::withinTolerance(diff)) << rendercompare::describe(diff);

    std::string savedPath;
    ASSERT_TRUE(throughGl->saveToFile("gles-shot.png", true,
                                      [&](RenderTexture*, const std::string& path) { savedPath = path; }));
    testsupport::stepFrames(1);
    Image back;
    ASSERT_TRUE(back.loadPNG(savedPath));
    EXPECT_EQ(back.pixel(10, 120 - 30), 0xffff0000u);  // the red square, top row first
    EXPECT_EQ(rendercompare::comparePictures(throughGl->newImage(), back).worst, 0);
}

TEST_F(GlesRendererTest, ARenderTextureDrawnIntoIsNotUploadedAgainToBeDrawn) {
    RefPtr<RenderTexture> rt(RenderTexture::create(40, 40));
    rt->beginWithClear(0, 1, 0, 1);
    rt->end();
    Node* scene = Node::create();
    scene->addChild(rt.get());
    rendercompare::drawWithGles(gl.device(), scene, 60, 60);
    gl.device().counters() = GlesCounters();
    rt->beginWithClear(1, 0, 0, 1);
    rt->end();
    const Image frame = rendercompare::drawWithGles(gl.device(), scene, 60, 60);
    EXPECT_EQ(gl.device().counters().textureUploads, 0u);
    EXPECT_EQ(frame.pixel(20, 40), 0xffff0000u);
}

// A picture wider than GL takes is drawn as nothing, said once, and the rest of the frame is.
TEST_F(GlesRendererTest, ATextureLargerThanGlTakesIsSkippedWithOneLine) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    ASSERT_GT(most, 0);
    Image wide(most + 1, 1);
    wide.clear(0xffffffffu);
    Node* scene = Node::create();
    Sprite* tooWide = Sprite::createWithTexture(Texture2D::create(wide));
    tooWide->setPosition(Vec2(10, 10));
    scene->addChild(tooWide);
    LayerColor* shown = LayerColor::create(Color4B(0, 0, 255, 255), 10, 10);
    scene->addChild(shown);
    testsupport::LogCapture log;
    rendercompare::drawWithGles(gl.device(), scene, 40, 40);
    const Image frame = rendercompare::drawWithGles(gl.device(), scene, 40, 40);
    EXPECT_EQ(log.count("larger than GL takes"), 1u);
    EXPECT_EQ(frame.pixel(5, 35), 0xff0000ffu);  // the layer
    EXPECT_EQ(frame.pixel(20, 30), 0u);          // where the wide sprite would be
}

// A render texture GL cannot draw into (wider than it takes) is drawn on the CPU instead, also
// during a frame drawn through GL.
TEST_F(GlesRendererTest, ARenderTextureTooLargeForGlIsDrawnOnTheCpu) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    RefPtr<RenderTexture> rt(RenderTexture::create(most + 1, 2));
    ASSERT_NE(rt.get(), nullptr);
    Image frame(8, 8);
    {
        // Inside a frame drawn through GL, as a node drawing a snapshot would.
        GlesRenderer drawing(gl.device(), frame, 1, 1, 8);
        Renderer::pushCurrent(&drawing);
        rt->beginWithClear(1, 0, 0, 1);
        EXPECT_TRUE(rt->isDrawing());
        rt->end();
        Renderer::popCurrent();
    }
    EXPECT_EQ(rt->newImage().pixel(most, 1), 0xffff0000u);
}

TEST(RendererSettingTest, ChoosesCairoOrGlesAndSaysSoOfAnUnknownValue) {
    struct Case {
        const char* value;
        RendererKind kind;
        bool logged;
    };
    const Case cases[] = {
        {"", RendererKind::CAIRO, false},      {"cairo", RendererKind::CAIRO, false},
        {"gles", RendererKind::GLES, false},   {"GLES", RendererKind::CAIRO, true},
        {"vulkan", RendererKind::CAIRO, true}, {"gles ", RendererKind::CAIRO, true},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        EXPECT_EQ(rendererKindFromSetting(c.value), c.kind) << c.value;
        const std::string line =
            std::string("renderer: unknown renderer \"") + c.value + "\" (cairo | gles); drawing with cairo";
        EXPECT_EQ(countShown(log, line), c.logged ? 1u : 0u) << c.value;
    }
}

TEST(RendererSettingTest, TheEnvironmentVariableChoosesTheFramesRenderer) {
    setenv("MOREKA_RENDERER", "gles", 1);
    EXPECT_EQ(rendererKindFromEnvironment(), RendererKind::GLES);
    setenv("MOREKA_RENDERER", "metal", 1);
    {
        testsupport::LogCapture log;
        EXPECT_EQ(rendererKindFromEnvironment(), RendererKind::CAIRO);
        EXPECT_TRUE(log.contains("unknown renderer \"metal\""));
    }
    unsetenv("MOREKA_RENDERER");
    EXPECT_EQ(rendererKindFromEnvironment(), RendererKind::CAIRO);
}

// The director's frames through GLES look as through cairo, and after a lost context too.
TEST(RenderBackendTest, TheDirectorDrawsItsFramesWithTheChosenRenderer) {
    Director* director = Director::getInstance();
    RenderBackend& backend = director->getRenderBackend();
    Scene* scene = Scene::create();
    LayerColor* layer = LayerColor::create(Color4B(30, 200, 90, 255), 300, 500);
    layer->setPosition(100, 200);
    scene->addChild(layer);
    director->runWithScene(scene);
    testsupport::stepFrames(1);
    const Image cairo = director->getOpenGLView()->getFrame();
    backend.setKind(RendererKind::GLES);
    testsupport::stepFrames(1);
    if (backend.getDrawingKind() != RendererKind::GLES) {
        backend.setKind(RendererKind::CAIRO);
        GTEST_SKIP() << "no headless GLES 2 context on this machine";
    }
    const Image gles = director->getOpenGLView()->getFrame();
    EXPECT_TRUE(rendercompare::withinTolerance(rendercompare::comparePictures(cairo, gles)));
    EXPECT_NE(gles.pixel(20, 80), cairo.pixel(0, 0));  // the layer is there
    backend.loseContext();
    testsupport::stepFrames(1);
    EXPECT_EQ(rendercompare::comparePictures(gles, director->getOpenGLView()->getFrame()).worst, 0);
    backend.setKind(RendererKind::CAIRO);
    backend.loseContext();
}

// A host's context adopted after the engine drew in a context of its own: the engine's objects
// go with its context, not with same-numbered ones of the host's, the host's context stays
// current, and the frames are drawn in it.
TEST(RenderBackendTest, AdoptingTheHostsContextLeavesItCurrentWithItsObjects) {
    RenderBackend backend(RendererKind::GLES);
    Image frame(64, 64);
    backend.forFrame(frame, 1, 1, 64)->clear(Color4B(0, 0, 255, 255));
    if (backend.getDrawingKind() != RendererKind::GLES) GTEST_SKIP() << "no headless GLES 2 context on this machine";
    ASSERT_EQ(frame.pixel(10, 10), 0xff0000ffu);

    std::unique_ptr<EglContext> host = EglContext::createHeadless();
    ASSERT_TRUE(host);
    const EglContext::Binding hostBinding = EglContext::Binding::current();
    ASSERT_NE(hostBinding.context, nullptr);
    // Names from 1 up: the same numbers as the engine's own textures in its context.
    GLuint names[4];
    glGenTextures(4, names);
    for (GLuint name : names) glBindTexture(GL_TEXTURE_2D, name);
    glBindTexture(GL_TEXTURE_2D, 0);

    ASSERT_TRUE(backend.adoptCurrentContext());
    EXPECT_EQ(EglContext::Binding::current().context, hostBinding.context) << "the host's context is still current";
    for (GLuint name : names) EXPECT_TRUE(glIsTexture(name)) << "host texture " << name;
    backend.forFrame(frame, 1, 1, 64)->clear(Color4B(255, 0, 0, 255));
    EXPECT_EQ(frame.pixel(10, 10), 0xffff0000u);
    EXPECT_EQ(EglContext::Binding::current().context, hostBinding.context);

    backend.loseContext();
    for (GLuint name : names) EXPECT_TRUE(glIsTexture(name)) << "host texture " << name << " after the engine let go";
    glDeleteTextures(4, names);
    host.reset();
}

// The host's context is lost while the new one it made is current: the engine's device goes
// without deleting same-numbered objects of the new context, which stays current and is then
// adopted for the next frames.
TEST(RenderBackendTest, ALostHostContextGoesWithoutTouchingTheOneCurrentNow) {
    std::unique_ptr<EglContext> lost = EglContext::createHeadless();
    if (!lost) GTEST_SKIP() << "no headless GLES 2 context on this machine";
    RenderBackend backend(RendererKind::GLES);
    ASSERT_TRUE(backend.adoptCurrentContext());
    Image frame(64, 64);
    backend.forFrame(frame, 1, 1, 64)->clear(Color4B(0, 0, 255, 255));
    ASSERT_EQ(frame.pixel(10, 10), 0xff0000ffu);

    std::unique_ptr<EglContext> fresh = EglContext::createHeadless();
    ASSERT_TRUE(fresh);
    const EglContext::Binding freshBinding = EglContext::Binding::current();
    GLuint names[4];
    glGenTextures(4, names);
    for (GLuint name : names) glBindTexture(GL_TEXTURE_2D, name);
    glBindTexture(GL_TEXTURE_2D, 0);
    backend.loseContext();
    EXPECT_EQ(EglContext::Binding::current().context, freshBinding.context);
    for (GLuint name : names) EXPECT_TRUE(glIsTexture(name)) << "texture " << name << " of the new context";

    ASSERT_TRUE(backend.adoptCurrentContext());
    backend.forFrame(frame, 1, 1, 64)->clear(Color4B(255, 0, 0, 255));
    EXPECT_EQ(frame.pixel(10, 10), 0xffff0000u);
    backend.loseContext();
    glDeleteTextures(4, names);
    fresh.reset();
    lost.reset();
}

}  // namespace
