// A GL context the test makes current on the engine thread, standing in for the one a host's GL
// view holds when it asks for drawing (a plain JVM has none of its own).
#include <jni.h>

#include <memory>
#include <string>

#include "engine/render/EglContext.h"

namespace {

std::unique_ptr<engine::EglContext>& context() {
    static std::unique_ptr<engine::EglContext> held;
    return held;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_moreka_test_HostGlContext_makeCurrent(JNIEnv*, jclass) {
    std::string error;
    context() = engine::EglContext::createHeadless(&error);
    return context() && context()->makeCurrent() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_moreka_test_HostGlContext_destroy(JNIEnv*, jclass) { context().reset(); }

}  // extern "C"
