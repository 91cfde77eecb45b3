// The natives of com.moreka.engine.EngineHost, found by the VM under their JNI names: each copies
// its Java arguments and forwards to the process's JvmEngineHost, or reads the host log buffer.
// The only engine source besides JniHelper.cpp that sees <jni.h>.
#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/JvmEngineHost.h"
#include "engine/platform/HostLogBuffer.h"
#include "engine/platform/JniHelper.h"

namespace {

engine::JvmEngineHost& host() { return engine::JvmEngineHost::process(); }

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

// The captured lines as bytes, each "priority<TAB>tag<TAB>text" ended by a zero byte (no log
// text holds one), oldest first.
std::string logRecords() {
    std::string all;
    for (const engine::LogLine& line : engine::HostLogBuffer::lines()) {
        all += std::to_string(line.priority) + "\t" + line.tag + "\t" + line.text;
        all += '\0';
    }
    return all;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_moreka_engine_EngineHost_start(JNIEnv* env, jclass, jint width, jint height,
                                                                   jstring writablePath, jstring resourcePath,
                                                                   jobjectArray settings) {
    const std::string writable = engine::JniHelper::copyString(env, writablePath);
    const std::string resources = engine::JniHelper::copyString(env, resourcePath);
    return host().start(width, height, writable, resources, javaTexts(env, settings)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_moreka_engine_EngineHost_stepFrames(JNIEnv*, jclass, jint count) {
    return host().stepFrames(count);
}

JNIEXPORT void JNICALL Java_com_moreka_engine_EngineHost_runPendingWork(JNIEnv*, jclass) { host().runPendingWork(); }

JNIEXPORT jboolean JNICALL Java_com_moreka_engine_EngineHost_touch(JNIEnv*, jclass, jint phase, jfloat x, jfloat y) {
    return host().touch(phase, x, y) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_moreka_engine_EngineHost_pause(JNIEnv*, jclass) { host().pause(); }

JNIEXPORT void JNICALL Java_com_moreka_engine_EngineHost_resume(JNIEnv*, jclass) { host().resume(); }

JNIEXPORT void JNICALL Java_com_moreka_engine_EngineHost_setDrawingEnabled(JNIEnv*, jclass, jboolean enabled) {
    host().setDrawingEnabled(enabled == JNI_TRUE);
}

JNIEXPORT jboolean JNICALL Java_com_moreka_engine_EngineHost_drawWithHostContext(JNIEnv*, jclass) {
    return host().drawWithHostContext() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_moreka_engine_EngineHost_contextLost(JNIEnv*, jclass) { host().contextLost(); }

JNIEXPORT jlong JNICALL Java_com_moreka_engine_EngineHost_totalFrames(JNIEnv*, jclass) {
    return static_cast<jlong>(host().totalFrames());
}

// The host decodes the bytes as UTF-8, so any byte a line carries arrives without failing the call.
JNIEXPORT jbyteArray JNICALL Java_com_moreka_engine_EngineHost_logBytes(JNIEnv* env, jclass) {
    std::string all = logRecords();
    // A Java array holds at most INT32_MAX bytes; the buffer's line count keeps far below.
    if (all.size() > size_t(INT32_MAX)) all.resize(size_t(INT32_MAX));
    jbyteArray out = env->NewByteArray(static_cast<jsize>(all.size()));
    if (!out) return nullptr;
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(all.size()), reinterpret_cast<const jbyte*>(all.data()));
    return out;
}

JNIEXPORT void JNICALL Java_com_moreka_engine_EngineHost_clearLog(JNIEnv*, jclass) { engine::HostLogBuffer::clear(); }

}  // extern "C"
