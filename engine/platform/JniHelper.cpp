/*
 * Keeps one process-wide VM pointer, stored by setJavaVM and read by getEnv, which yields null
 * until then.
 */
#include "engine/platform/JniHelper.h"

#include <jni.h>

#include <atomic>

#include "engine/platform/HostLogBuffer.h"

namespace engine {

namespace {

// Built on first use, so it is ready even during static initialisation; atomic, since threads may
// read while another stores.
std::atomic<JavaVM*>& heldVM() {
    static std::atomic<JavaVM*> vm{nullptr};
    return vm;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    heldVM() = vm;
    HostLogBuffer::install();
}

JavaVM* JniHelper::getJavaVM() { return heldVM(); }

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = heldVM();
    if (!vm) return nullptr;
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

bool JniHelper::clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

std::string JniHelper::copyString(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        // A failed call leaves an exception pending, which would bar most further JNI calls.
        clearException(env);
        return std::string();
    }
    // Modified UTF-8 writes U+0000 as two non-zero bytes, so an embedded one doesn't cut the copy
    // short.
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

}  // namespace engine
