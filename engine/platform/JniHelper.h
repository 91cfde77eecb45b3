#pragma once

#include <string>

// The VM's types as <jni.h> declares them for C++ (JavaVM is JavaVM_, JNIEnv is JNIEnv_, jstring
// is _jstring*), declared here so that this header needs no JDK: only the JNI glue sees <jni.h>.
struct JavaVM_;
struct JNIEnv_;
class _jstring;

namespace engine {

// The engine's hold on the Java VM that loaded the library. The library's load hook hands the VM
// over first; the engine's JVM glue and the calls into the host take environments from it.
class JniHelper {
public:
    // Keeps `vm` for the process, and makes the platform log the host log buffer (logcat's
    // stand-in, see HostLogBuffer) so the host can read what the library writes from its load
    // hook on.
    static void setJavaVM(JavaVM_* vm);
    static JavaVM_* getJavaVM();
    // The environment of the calling thread at JNI 1.6, without attaching it; null when there is
    // no VM or the thread is not attached.
    static JNIEnv_* getEnv();
    // Clears a pending exception; true when there was one.
    static bool clearException(JNIEnv_* env);
    // A Java text as the engine's own (modified UTF-8 bytes), the Java characters released
    // before it returns; "" for null or when the VM cannot give the characters. Any thread
    // attached to the VM, with its own environment.
    static std::string copyString(JNIEnv_* env, _jstring* text);
};

}  // namespace engine
