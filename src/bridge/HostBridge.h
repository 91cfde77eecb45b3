#pragma once

#include <jni.h>

// The library's boundary with the host's Java layer: the load hook that registers the six
// natives of the host class (MKSettings::hostClassPath), the natives themselves, and the two
// calls into the host's static methods. Every line goes to the platform log under the tag
// "MOREKA_NATIVE" at information priority. The natives may be called on any thread: on the
// engine thread the command runs before the native returns; on another the native copies its
// arguments there and the command runs on the engine thread at its next frame, in call order
// (HostCommandQueue), its lines written when it runs. Before the engine has started there is no
// engine thread: every command waits for the first frame.
extern "C" {

// The VM that loaded the library; set by the load hook.
JNIEXPORT extern JavaVM* mJavaVM;

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

JNIEXPORT void JNICALL NativeHelper_enterZoneScene(JNIEnv* env, jclass cls, jint uid);
JNIEXPORT void JNICALL NativeHelper_enterShopScene(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL NativeHelper_enterChatScene(JNIEnv* env, jclass cls, jint uid1, jint uid2);
JNIEXPORT void JNICALL NativeHelper_downLoadBaseAction(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL NativeHelper_exitScene(JNIEnv* env, jclass cls);
JNIEXPORT void JNICALL NativeHelper_playAnimation(JNIEnv* env, jclass cls, jstring resPath, jint roleNum, jint uid1,
                                                  jobjectArray uid2s);

// Calls the host's static backFromShopScene() / toastReChargeWindow(int). They must run on a
// thread attached to the VM; elsewhere, or when the host class or method is missing, they return
// without calling (and leave no exception pending).
JNIEXPORT void backFromShopScene();
JNIEXPORT void Native_toastReChargeWindow(int value);

}  // extern "C"
