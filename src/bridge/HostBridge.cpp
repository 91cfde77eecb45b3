/*
 * Carries calls between the host's Java layer and the module in both directions. JNI_OnLoad stores
 * the VM, sets the application factory and binds the natives table to the host class. Each native
 * wraps its arguments in a lambda and submits it to one shared HostCommandQueue; once on the
 * engine thread, the lambda calls MKPlatformInterface between two log lines. Java strings and
 * arrays are read before the submit, because their references end with the native call. The
 * outgoing functions skip the queue: they look up the host class and method on each call and run
 * on the caller's thread.
 */
#include "src/bridge/HostBridge.h"

#include <string>

#include "engine/app/Director.h"
#include "engine/app/JvmEngineHost.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/JniHelper.h"
#include "engine/platform/PlatformLog.h"
#include "src/bridge/HostCommandQueue.h"
#include "src/bridge/MKApplication.h"
#include "src/bridge/MKPlatformInterface.h"
#include "src/common/MKSettings.h"

// Every line of the bridge: the platform log, information priority, the bridge's tag.
#define MK_BRIDGE_LOG(...) engine::platformLog(engine::LOG_INFO, "MOREKA_NATIVE", __VA_ARGS__)

// Filled before the first step of JNI_OnLoad that can fail, so it is set even when the load then
// returns -1.
JavaVM* mJavaVM = nullptr;

namespace {

// GetEnv is asked for 1.6 and answers with an error if the VM does not support it; the version
// JNI_OnLoad returns to the VM is the lower 1.4.
constexpr jint kAskedVersion = 0x10006;     // JNI 1.6
constexpr jint kReportedVersion = 0x10004;  // JNI 1.4

MKPlatformInterface* platform() { return IDSSingleton<MKPlatformInterface>::GetInstance(); }

// The host class; null (with the lookup's exception cleared) when the VM does not know it.
jclass findHostClass(JNIEnv* env) {
    // FindClass takes the slash form, as in java/lang/Integer, so hostClassPath must be written
    // that way. The caller owns the local reference returned and deletes it.
    jclass cls = env->FindClass(MKSettings::current().hostClassPath.c_str());
    if (!cls) engine::JniHelper::clearException(env);
    return cls;
}

// The host's static method; null (its NoSuchMethodError cleared) when the class lacks it.
jmethodID findStaticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature) {
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    // A failed lookup leaves an exception pending, and JNI permits very few calls in that state,
    // so it is cleared before the caller goes on.
    if (!method) engine::JniHelper::clearException(env);
    return method;
}

// The int inside a java.lang.Integer; 0 when it cannot be read.
int unboxInteger(JNIEnv* env, jobject boxed) {
    jclass integerClass = env->FindClass("java/lang/Integer");
    if (!integerClass) {
        engine::JniHelper::clearException(env);
        return 0;
    }
    jmethodID intValue = env->GetMethodID(integerClass, "intValue", "()I");
    // The method ID does not hang on this local reference: it stays valid while the class is
    // loaded, and java.lang.Integer is not unloaded.
    env->DeleteLocalRef(integerClass);
    if (!intValue) {
        engine::JniHelper::clearException(env);
        return 0;
    }
    const jint value = env->CallIntMethod(boxed, intValue);
    // The result of a Java call that threw is undefined, so it is dropped for 0 when
    // clearException reports an exception.
    return engine::JniHelper::clearException(env) ? 0 : value;
}

// The play command's arguments as the module's own values, and what the host passed in place of
// a value (a null path, array or element), for the lines that say so.
struct PlayArguments {
    std::string path;
    bool pathWasNull = false;
    int role = 0;
    int uid1 = 0;
    // Given means that a non-null element was found, not that it could be read: if unboxInteger
    // fails, uid2 is 0 and the source is still Given.
    enum class Uid2 { Null, Empty, NullElement, Given } uid2Source = Uid2::Empty;
    int uid2 = 0;
};

// Must run inside the native call, on its thread, where env and the references are valid. Only
// element 0 of uid2s counts: an array of 7 and 9 gives uid2 = 7, and an empty array leaves uid2 at
// 0 with the source Empty.
PlayArguments readPlayArguments(JNIEnv* env, jstring resPath, jint roleNum, jint uid1, jobjectArray uid2s) {
    PlayArguments args;
    // A null path plays as the empty text, a null array as an empty one, a null element as 0.
    args.pathWasNull = !resPath;
    args.path = engine::JniHelper::copyString(env, resPath);
    args.role = roleNum;
    args.uid1 = uid1;
    if (!uid2s) {
        args.uid2Source = PlayArguments::Uid2::Null;
    } else if (env->GetArrayLength(uid2s) > 0) {
        jobject first = env->GetObjectArrayElement(uid2s, 0);
        if (first) {
            args.uid2 = unboxInteger(env, first);
            args.uid2Source = PlayArguments::Uid2::Given;
            env->DeleteLocalRef(first);
        } else {
            args.uid2Source = PlayArguments::Uid2::NullElement;
        }
    }
    return args;
}

// The play command on the engine thread: its lines, in the order the arguments were read, and
// the call.
void play(const PlayArguments& args) {
    using Uid2 = PlayArguments::Uid2;
    MK_BRIDGE_LOG("--------------NativeHelper_playAnimation------------------ 1");
    if (args.pathWasNull)
        MK_BRIDGE_LOG("--------------NativeHelper_playAnimation-------res_path is null, taken as \"\"");
    MK_BRIDGE_LOG("--------------NativeHelper_playAnimation-------res_path-----------  %s", args.path.c_str());
    MK_BRIDGE_LOG("--------------NativeHelper_playAnimation-------role_num-----------  %d", args.role);
    MK_BRIDGE_LOG("--------------NativeHelper_playAnimation-------uid_1-----------  %d", args.uid1);
    if (args.uid2Source == Uid2::Null)
        MK_BRIDGE_LOG("--------------NativeHelper_playAnimation-------uid_2s is null, taken as empty");
    if (args.uid2Source == Uid2::NullElement)
        MK_BRIDGE_LOG("--------------NativeHelper_playAnimation-------uid_2 is null, taken as 0");
    // An empty array matches none of these tests, so its uid2 of 0 goes into the call without a
    // line of its own.
    if (args.uid2Source == Uid2::Given || args.uid2Source == Uid2::NullElement)
        MK_BRIDGE_LOG("--------------NativeHelper_playAnimation-------uid_2-----------  %d", args.uid2);
    // A null array, an empty array and a null element all arrive here as uid2 = 0, which
    // playChatAnimatiom takes as leaving the second avatar's skin alone.
    platform()->playChatAnimatiom(args.path, args.role, args.uid1, args.uid2);
    MK_BRIDGE_LOG("--------------NativeHelper_playAnimation------------------ 2");
}

// The commands of every host thread, run on the engine thread in the order given.
HostCommandQueue& hostCommands() {
    // Built on the first submit. C++ makes the initialization of a local static thread-safe, which
    // is needed because natives may arrive on several threads at once. Sharing one queue keeps the
    // order across different commands, such as an enterChatScene followed by a playAnimation.
    static HostCommandQueue queue(
        [] { return engine::JvmEngineHost::process().isEngineThread(); },
        [](std::function<void()> run) {
            engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread(std::move(run));
        });
    return queue;
}

// Each signature must match both the Java declaration and the C function; the casts to void* keep
// the compiler from checking it. For playAnimation it reads String, int, int, Integer array,
// returning void. A row that the host class does not declare makes RegisterNatives fail, and the
// library load with it. The const_casts serve JNI headers whose fields are plain char*.
const JNINativeMethod kNatives[] = {
    {const_cast<char*>("enterZoneScene"), const_cast<char*>("(I)V"),
     reinterpret_cast<void*>(NativeHelper_enterZoneScene)},
    {const_cast<char*>("enterShopScene"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(NativeHelper_enterShopScene)},
    {const_cast<char*>("enterChatScene"), const_cast<char*>("(II)V"),
     reinterpret_cast<void*>(NativeHelper_enterChatScene)},
    {const_cast<char*>("downLoadBaseAction"), const_cast<char*>("()V"),
     reinterpret_cast<void*>(NativeHelper_downLoadBaseAction)},
    {const_cast<char*>("exitScene"), const_cast<char*>("()V"), reinterpret_cast<void*>(NativeHelper_exitScene)},
    {const_cast<char*>("playAnimation"), const_cast<char*>("(Ljava/lang/String;II[Ljava/lang/Integer;)V"),
     reinterpret_cast<void*>(NativeHelper_playAnimation)},
};

}  // namespace

jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniHelper::setJavaVM(vm);
    mJavaVM = vm;
    // The library's entry point: the engine's Java glue will start this application.
    engine::JvmEngineHost::process().setApplicationFactory(&MKApplication::create);
    MK_BRIDGE_LOG("--------------JNI_OnLoad is start------------------ 1");
    void* env = nullptr;
    if (vm->GetEnv(&env, kAskedVersion) != JNI_OK || !env) {
        MK_BRIDGE_LOG("call JavaVm::GetEnv failed");
        // -1 is not a valid JNI version, so the VM refuses to load the library.
        return -1;
    }
    JNIEnv* jni = static_cast<JNIEnv*>(env);
    jclass cls = findHostClass(jni);
    MK_BRIDGE_LOG("--------------JNI_OnLoad is start------------------ 5");
    // A class the VM does not know counts as a failed registration.
    jint registered = -1;
    if (cls) {
        // The count comes from the table's own size, so a new row is registered without a change
        // here.
        registered = jni->RegisterNatives(cls, kNatives, sizeof kNatives / sizeof kNatives[0]);
        if (registered < 0) engine::JniHelper::clearException(jni);
        jni->DeleteLocalRef(cls);
    }
    if (registered < 0) {
        MK_BRIDGE_LOG("register native method failed ");
        return -1;
    }
    MK_BRIDGE_LOG("register native method success ");
    return kReportedVersion;
}

// The lambda captures only the integer: env and the class reference must not outlive this call,
// and the command may run after it has returned.
void NativeHelper_enterZoneScene(JNIEnv*, jclass, jint uid) {
    hostCommands().submit("NativeHelper_enterZoneScene", [uid] {
        MK_BRIDGE_LOG("--------------NativeHelper_enterZoneSecen------------------ 1");
        platform()->enterZoneScene(uid);
        MK_BRIDGE_LOG("--------------NativeHelper_enterZoneSecen------------------ 2");
    });
}

void NativeHelper_enterShopScene(JNIEnv*, jclass) {
    hostCommands().submit("NativeHelper_enterShopScene", [] {
        MK_BRIDGE_LOG("--------------NativeHelper_enterShopSecen------------------ 1");
        platform()->enterShopScene();
        MK_BRIDGE_LOG("--------------NativeHelper_enterShopSecen------------------ 2");
    });
}

void NativeHelper_enterChatScene(JNIEnv*, jclass, jint uid1, jint uid2) {
    hostCommands().submit("NativeHelper_enterChatScene", [uid1, uid2] {
        MK_BRIDGE_LOG("--------------NativeHelper_enterChatScene-------------uid_1  uid_2----- 1 %d %d = ", uid1, uid2);
        platform()->enterChatScene(uid1, uid2);
        MK_BRIDGE_LOG("--------------NativeHelper_enterChatScene------------------ 2");
    });
}

void NativeHelper_downLoadBaseAction(JNIEnv*, jclass) {
    hostCommands().submit("NativeHelper_downLoadBaseAction", [] {
        MK_BRIDGE_LOG("--------------NativeHelper_downLoadBaseAction------------------ 1");
        platform()->downLoadBaseAction();
        MK_BRIDGE_LOG("--------------NativeHelper_downLoadBaseAction------------------ 2");
    });
}

void NativeHelper_exitScene(JNIEnv*, jclass) {
    hostCommands().submit("NativeHelper_exitScene", [] {
        MK_BRIDGE_LOG("--------------NativeHelper_exitScene------------------ 1");
        platform()->exitScene();
        MK_BRIDGE_LOG("--------------NativeHelper_exitScene------------------ 2");
    });
}

void NativeHelper_playAnimation(JNIEnv* env, jclass, jstring resPath, jint roleNum, jint uid1, jobjectArray uid2s) {
    // The Java values are read here, on the calling thread; the command carries only copies.
    const PlayArguments args = readPlayArguments(env, resPath, roleNum, uid1, uid2s);
    hostCommands().submit("NativeHelper_playAnimation", [args] { play(args); });
}

void backFromShopScene() {
    MK_BRIDGE_LOG("--------------backFromShopScene------------------ 1");
    JNIEnv* env = engine::JniHelper::getEnv();
    if (!env) return;
    jclass cls = findHostClass(env);
    if (!cls) return;
    jmethodID method = findStaticMethod(env, cls, "backFromShopScene", "()V");
    if (method) env->CallStaticVoidMethod(cls, method);
    // On a thread attached from native code, local references are freed only when it detaches, so
    // without this each call would leave one behind.
    env->DeleteLocalRef(cls);
    if (method) MK_BRIDGE_LOG("--------------backFromShopScene------------------ 5");
}

// The numbered lines show how far a call got: 1 alone means no JNI environment, 1 and 2 mean that
// the host class or method was missing, and 3 follows once the host method has been called.
void Native_toastReChargeWindow(int value) {
    MK_BRIDGE_LOG("--------------Native_toastReChargeWindow------------------ 1");
    JNIEnv* env = engine::JniHelper::getEnv();
    if (!env) return;
    MK_BRIDGE_LOG("--------------Native_toastReChargeWindow------------------ 2");
    jclass cls = findHostClass(env);
    if (!cls) return;
    jmethodID method = findStaticMethod(env, cls, "toastReChargeWindow", "(I)V");
    // The call is variadic and its arguments go unchecked, so the value is passed as exactly the
    // jint that (I)V names.
    if (method) env->CallStaticVoidMethod(cls, method, static_cast<jint>(value));
    env->DeleteLocalRef(cls);
    if (method) MK_BRIDGE_LOG("--------------Native_toastReChargeWindow------------------ 3");
}
