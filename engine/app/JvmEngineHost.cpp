#include "engine/app/JvmEngineHost.h"

#include <cxxabi.h>
#include <jni.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <typeinfo>

#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "engine/platform/HostLogBuffer.h"
#include "engine/platform/JniHelper.h"

namespace engine {

namespace {

struct HostState {
    std::atomic<bool> started{false};
    std::thread::id engineThread;
    // Frames stepped; the director's clock reads them times the frame interval.
    double engineTime = 0;
};

HostState& state() {
    static HostState s;
    return s;
}

std::string demangled(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

int countNamed(Node* node, const std::string& name) {
    int n = node->getName() == name ? 1 : 0;
    for (Node* child : node->getChildren()) n += countNamed(child, name);
    return n;
}

}  // namespace

bool JvmEngineHost::start(int width, int height, const std::string& writablePath, const std::string& resourcePath,
                          const std::vector<std::string>& arguments) {
    HostState& s = state();
    if (s.started) {
        log("JvmEngineHost: the engine has started already");
        return false;
    }
    Application* app = Application::getOrCreate();
    if (!app) {
        log("JvmEngineHost: no application is registered");
        return false;
    }
    // The thread first, so that a call that sees the start also sees which thread it was.
    s.engineThread = std::this_thread::get_id();
    s.started = true;
    FileUtils* files = FileUtils::getInstance();
    if (!writablePath.empty()) files->setWritablePath(writablePath);
    if (!resourcePath.empty()) files->setSearchPaths({resourcePath});
    // The context attributes come before the surface, as on a device.
    app->initGLContextAttrs();
    Director* director = Director::getInstance();
    if (width > 0 && height > 0 && !director->getOpenGLView()) {
        GLView* view = GLView::create("MoReka");
        view->setFrameSize(float(width), float(height));
        director->setOpenGLView(view);
    }
    director->setClock([] { return state().engineTime; });
    app->setLaunchArguments(arguments);
    return app->applicationDidFinishLaunching();
}

bool JvmEngineHost::started() { return state().started; }

bool JvmEngineHost::isEngineThread() {
    const HostState& s = state();
    return s.started && std::this_thread::get_id() == s.engineThread;
}

bool JvmEngineHost::onEngineThread(const char* what) {
    const HostState& s = state();
    if (!s.started) {
        log("JvmEngineHost: %s before the engine started", what);
        return false;
    }
    if (std::this_thread::get_id() != s.engineThread) {
        log("JvmEngineHost: %s refused: not the engine thread", what);
        return false;
    }
    return true;
}

int JvmEngineHost::stepFrames(int count) {
    if (!onEngineThread("stepFrames")) return 0;
    if (count > kMaxStep) count = kMaxStep;
    Director* director = Director::getInstance();
    int ran = 0;
    for (; ran < count; ++ran) {
        // A stopped loop counts no time, as on a device where no frame comes.
        if (director->isAnimating()) state().engineTime += director->getAnimationInterval();
        director->mainLoop();
    }
    return ran;
}

void JvmEngineHost::runPendingWork() {
    if (onEngineThread("runPendingWork")) Director::getInstance()->runPendingWork();
}

bool JvmEngineHost::touch(int phase, float x, float y) {
    if (!onEngineThread("touch")) return false;
    if (phase < 0 || phase > 3) {
        log("JvmEngineHost: touch phase %d is not one of 0..3", phase);
        return false;
    }
    Director::getInstance()->getEventDispatcher()->injectTouch(static_cast<EventTouch::EventCode>(phase), Vec2(x, y));
    return true;
}

void JvmEngineHost::pause() {
    if (onEngineThread("pause")) Application::getInstance()->enterBackground();
}

void JvmEngineHost::resume() {
    if (onEngineThread("resume")) Application::getInstance()->enterForeground();
}

void JvmEngineHost::setDrawingEnabled(bool enabled) {
    if (onEngineThread("setDrawingEnabled")) Director::getInstance()->setDrawingEnabled(enabled);
}

unsigned long long JvmEngineHost::totalFrames() {
    return onEngineThread("totalFrames") ? Director::getInstance()->getTotalFrames() : 0;
}

std::string JvmEngineHost::runningLayerName() {
    if (!onEngineThread("runningLayerName")) return "(none)";
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return "(none)";
    const std::vector<Node*>& children = scene->getChildren();
    if (children.empty()) return "";
    return demangled(typeid(*children.front()));
}

int JvmEngineHost::countNodesNamed(const std::string& name) {
    if (!onEngineThread("countNodesNamed")) return 0;
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? countNamed(scene, name) : 0;
}

bool JvmEngineHost::runningSceneVisible() {
    if (!onEngineThread("runningSceneVisible")) return false;
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene && scene->isVisible();
}

std::vector<std::string> JvmEngineHost::logLines() {
    std::vector<std::string> out;
    for (const LogLine& line : HostLogBuffer::lines())
        out.push_back(std::to_string(line.priority) + "\t" + line.tag + "\t" + line.text);
    return out;
}

void JvmEngineHost::clearLog() { HostLogBuffer::clear(); }

}  // namespace engine

// The natives of com.moreka.engine.EngineHost, found by the VM under their JNI names.
namespace {

std::vector<std::string> javaTexts(JNIEnv* env, jobjectArray texts) {
    std::vector<std::string> out;
    if (!texts) return out;
    const jsize n = env->GetArrayLength(texts);
    for (jsize i = 0; i < n; ++i) {
        auto element = static_cast<jstring>(env->GetObjectArrayElement(texts, i));
        out.push_back(engine::JniHelper::copyString(env, element));
        if (element) env->DeleteLocalRef(element);
    }
    return out;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_moreka_engine_EngineHost_start(JNIEnv* env, jclass, jint width, jint height,
                                                                   jstring writablePath, jstring resourcePath,
                                                                   jobjectArray settings) {
    return engine::JvmEngineHost::start(width, height, engine::JniHelper::copyString(env, writablePath),
                                        engine::JniHelper::copyString(env, resourcePath), javaTexts(env, settings))
               ? JNI_TRUE
               : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_moreka_engine_EngineHost_stepFrames(JNIEnv*, jclass, jint count) {
    return engine::JvmEngineHost::stepFrames(count);
}

JNIEXPORT void JNICALL Java_com_moreka_engine_EngineHost_runPendingWork(JNIEnv*, jclass) {
    engine::JvmEngineHost::runPendingWork();
}

JNIEXPORT jboolean JNICALL Java_com_moreka_engine_EngineHost_touch(JNIEnv*, jclass, jint phase, jfloat x, jfloat y) {
    return engine::JvmEngineHost::touch(phase, x, y) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_moreka_engine_EngineHost_pause(JNIEnv*, jclass) { engine::JvmEngineHost::pause(); }

JNIEXPORT void JNICALL Java_com_moreka_engine_EngineHost_resume(JNIEnv*, jclass) { engine::JvmEngineHost::resume(); }

JNIEXPORT void JNICALL Java_com_moreka_engine_EngineHost_setDrawingEnabled(JNIEnv*, jclass, jboolean enabled) {
    engine::JvmEngineHost::setDrawingEnabled(enabled == JNI_TRUE);
}

JNIEXPORT jlong JNICALL Java_com_moreka_engine_EngineHost_totalFrames(JNIEnv*, jclass) {
    return static_cast<jlong>(engine::JvmEngineHost::totalFrames());
}

JNIEXPORT jstring JNICALL Java_com_moreka_engine_EngineHost_runningLayerName(JNIEnv* env, jclass) {
    return env->NewStringUTF(engine::JvmEngineHost::runningLayerName().c_str());
}

JNIEXPORT jint JNICALL Java_com_moreka_engine_EngineHost_countNodesNamed(JNIEnv* env, jclass, jstring name) {
    return engine::JvmEngineHost::countNodesNamed(engine::JniHelper::copyString(env, name));
}

JNIEXPORT jboolean JNICALL Java_com_moreka_engine_EngineHost_runningSceneVisible(JNIEnv*, jclass) {
    return engine::JvmEngineHost::runningSceneVisible() ? JNI_TRUE : JNI_FALSE;
}

// The lines as bytes, each ended by a zero byte (no log text holds one): the host decodes them
// as UTF-8, so any byte a line carries arrives without failing the call.
JNIEXPORT jbyteArray JNICALL Java_com_moreka_engine_EngineHost_logBytes(JNIEnv* env, jclass) {
    std::string all;
    for (const std::string& line : engine::JvmEngineHost::logLines()) {
        all += line;
        all += '\0';
    }
    // A Java array holds at most INT32_MAX bytes; the buffer's line count keeps far below.
    if (all.size() > size_t(INT32_MAX)) all.resize(size_t(INT32_MAX));
    jbyteArray out = env->NewByteArray(static_cast<jsize>(all.size()));
    if (!out) return nullptr;
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(all.size()), reinterpret_cast<const jbyte*>(all.data()));
    return out;
}

JNIEXPORT void JNICALL Java_com_moreka_engine_EngineHost_clearLog(JNIEnv*, jclass) {
    engine::JvmEngineHost::clearLog();
}

}  // extern "C"
