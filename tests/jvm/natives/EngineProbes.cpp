// Test natives that read the running scene of libmoreka.so's engine, on the engine thread only.
#include <cxxabi.h>
#include <jni.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/app/Director.h"
#include "engine/app/JvmEngineHost.h"
#include "engine/node/Scene.h"
#include "engine/platform/JniHelper.h"
#include "engine/render/RenderBackend.h"

namespace {

// The running scene; null off the engine thread (refused with a line) or while none runs.
engine::Scene* runningScene(const char* what) {
    if (!engine::JvmEngineHost::process().onEngineThread(what)) return nullptr;
    return engine::Director::getInstance()->getRunningScene();
}

std::string demangled(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

int countNamed(engine::Node* node, const std::string& name) {
    int n = node->getName() == name ? 1 : 0;
    for (engine::Node* child : node->getChildren()) n += countNamed(child, name);
    return n;
}

// The class name of the scene's first child (the module layer it was built around), "" for a
// scene without children, "(none)" for no scene.
std::string layerName(engine::Scene* scene) {
    if (!scene) return "(none)";
    const std::vector<engine::Node*>& children = scene->getChildren();
    return children.empty() ? std::string() : demangled(typeid(*children.front()));
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_moreka_test_EngineProbes_runningLayerName(JNIEnv* env, jclass) {
    return env->NewStringUTF(layerName(runningScene("runningLayerName")).c_str());
}

JNIEXPORT jint JNICALL Java_com_moreka_test_EngineProbes_countNodesNamed(JNIEnv* env, jclass, jstring name) {
    engine::Scene* scene = runningScene("countNodesNamed");
    return scene ? countNamed(scene, engine::JniHelper::copyString(env, name)) : 0;
}

JNIEXPORT jboolean JNICALL Java_com_moreka_test_EngineProbes_runningSceneVisible(JNIEnv*, jclass) {
    engine::Scene* scene = runningScene("runningSceneVisible");
    return scene && scene->isVisible() ? JNI_TRUE : JNI_FALSE;
}

// The kind the director's frames are drawn with: "gles" or "cairo"; "(none)" off the engine thread.
JNIEXPORT jstring JNICALL Java_com_moreka_test_EngineProbes_drawingRendererName(JNIEnv* env, jclass) {
    if (!engine::JvmEngineHost::process().onEngineThread("drawingRendererName")) return env->NewStringUTF("(none)");
    const engine::RendererKind kind = engine::Director::getInstance()->getRenderBackend().getDrawingKind();
    return env->NewStringUTF(kind == engine::RendererKind::GLES ? "gles" : "cairo");
}

}  // extern "C"
