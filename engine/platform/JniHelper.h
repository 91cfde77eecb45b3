#pragma once

#include <jni.h>

#include <string>

namespace engine {

// The engine's hold on the Java VM that loaded the library. The library's load hook hands the VM
// over first; the engine's JVM glue and the calls into the host take environments from it.
class JniHelper {
public:
    // Keeps `vm` for the process, and makes the platform log the host log buffer (logcat's
    // stand-in, see HostLogBuffer) so the host can read what the library writes from its load
    // hook on.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The environment of the calling thread at JNI 1.6, without attaching it; null when there is
    // no VM or the thread is not attached.
    static JNIEnv* getEnv();
    // Clears a pending exception; true when there was one.
    static bool clearException(JNIEnv* env);
    // A Java text as the engine's own (modified UTF-8 bytes), the Java characters released
    // before it returns; "" for null or when the VM cannot give the characters.
    static std::string copyString(JNIEnv* env, jstring text);
};

}  // namespace engine
