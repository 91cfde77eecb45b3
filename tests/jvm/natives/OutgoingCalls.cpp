// Test natives that make libmoreka.so's two calls into the host, on the calling Java thread or on
// a fresh native thread that is not attached to the VM.
#include <jni.h>

#include <thread>

#include "src/bridge/HostBridge.h"

extern "C" {

// Without a load hook of its own, the VM would find libmoreka.so's through this library's
// dependencies and run it a second time.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) { return JNI_VERSION_1_6; }

JNIEXPORT void JNICALL Java_com_moreka_test_OutgoingCalls_backFromShopScene(JNIEnv*, jclass) { backFromShopScene(); }

JNIEXPORT void JNICALL Java_com_moreka_test_OutgoingCalls_toastReChargeWindow(JNIEnv*, jclass, jint value) {
    Native_toastReChargeWindow(value);
}

JNIEXPORT void JNICALL Java_com_moreka_test_OutgoingCalls_backFromShopSceneOnNativeThread(JNIEnv*, jclass) {
    std::thread caller([] { backFromShopScene(); });
    caller.join();
}

JNIEXPORT void JNICALL Java_com_moreka_test_OutgoingCalls_toastReChargeWindowOnNativeThread(JNIEnv*, jclass,
                                                                                            jint value) {
    std::thread caller([value] { Native_toastReChargeWindow(value); });
    caller.join();
}

}  // extern "C"
