// The load hook's steps against a stand-in VM whose answers the test chooses (what a real VM
// rarely does: refuse an environment, fail a registration), the exact native table, and the
// calls into the host when no VM loaded the library. The real VM's road is tests/jvm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/HostLogBuffer.h"
#include "engine/platform/JniHelper.h"
#include "src/bridge/HostBridge.h"
#include "src/common/MKSettings.h"
#include "tests/support/LogLines.h"

namespace {

// What the stand-in VM answers and what it was asked.
struct FakeVmState {
    jint getEnvResult = JNI_OK;
    bool classFound = true;
    jint registerResult = 0;
    bool exceptionPending = false;
    jint askedVersion = 0;
    std::vector<std::string> foundClasses;
    int exceptionsCleared = 0;
    int registerCalls = 0;
    std::vector<JNINativeMethod> registered;
};
FakeVmState* state = nullptr;
// Only the address matters: it serves as the class reference that FindClass gives out and
// RegisterNatives expects back.
int hostClassObject = 0;

// A VM and environment made of real JNI function tables with only the entries below filled in. The
// rest stay null, so a hook that called any other JNI function would crash the test. The tables
// hold pointers into this object, so it must not be copied or moved while in use.
class FakeVm {
public:
    FakeVm() {
        invoke.GetEnv = [](JavaVM* vm, void** env, jint version) -> jint {
            // Recorded before the refusal, so the version can be checked in the failing cases too.
            state->askedVersion = version;
            if (state->getEnvResult != JNI_OK) return state->getEnvResult;
            *env = &static_cast<FakeVm*>(vm->functions->reserved0)->env;
            return JNI_OK;
        };
        // GetEnv is handed only the JavaVM, so the way back to this object's environment goes
        // through a reserved slot of the table.
        invoke.reserved0 = this;
        vm.functions = &invoke;
        native.FindClass = [](JNIEnv*, const char* name) -> jclass {
            state->foundClasses.push_back(name);
            if (state->classFound) return reinterpret_cast<jclass>(&hostClassObject);
            // As in a real VM, a class that is not found gives null and leaves an exception
            // pending, which the hook has to clear.
            state->exceptionPending = true;
            return nullptr;
        };
        native.ExceptionCheck = [](JNIEnv*) -> jboolean { return state->exceptionPending ? JNI_TRUE : JNI_FALSE; };
        native.ExceptionClear = [](JNIEnv*) {
            // Counts only clears that had something to clear, so a needless ExceptionClear does
            // not alter the expected numbers.
            if (state->exceptionPending) ++state->exceptionsCleared;
            state->exceptionPending = false;
        };
        native.RegisterNatives = [](JNIEnv*, jclass cls, const JNINativeMethod* methods, jint count) -> jint {
            EXPECT_EQ(cls, reinterpret_cast<jclass>(&hostClassObject));
            ++state->registerCalls;
            // Copies the entries, though their name and signature pointers still refer to the
            // bridge's own strings.
            state->registered.assign(methods, methods + count);
            if (state->registerResult < 0) state->exceptionPending = true;
            return state->registerResult;
        };
        native.DeleteLocalRef = [](JNIEnv*, jobject) {};
        env.functions = &native;
    }

    JNIInvokeInterface_ invoke{};
    JavaVM vm{};
    JNINativeInterface_ native{};
    JNIEnv env{};
};

class HostBridgeTest : public ::testing::Test {
protected:
    // The load hook leaves the VM's address in mJavaVM and in JniHelper, but each FakeVm is local
    // to its test. Both are reset so that no later test sees a dead VM, and the test without a VM
    // finds null.
    void TearDown() override {
        mJavaVM = nullptr;
        engine::JniHelper::setJavaVM(nullptr);
        engine::setLogSink({});
        state = nullptr;
    }

    // The load hook on `vm`; the bridge's lines it wrote, as the platform log shows them.
    static jint load(FakeVm& vm, std::vector<std::string>& lines) {
        // Emptied first, so the lines collected belong to this load alone, even when one test
        // loads several times.
        engine::HostLogBuffer::clear();
        const jint result = JNI_OnLoad(&vm.vm, nullptr);
        lines.clear();
        for (const engine::LogLine& line : engine::HostLogBuffer::lines()) lines.push_back(shownLine(line));
        return result;
    }

    static std::string bridge(const std::string& text) { return "I/MOREKA_NATIVE: " + text; }
};

}  // namespace

TEST_F(HostBridgeTest, LoadHookStepsAndWhatEachFailureReports) {
    const std::string first = bridge("--------------JNI_OnLoad is start------------------ 1");
    const std::string fifth = bridge("--------------JNI_OnLoad is start------------------ 5");
    const std::string failed = bridge("register native method failed ");
    // One row is a set of VM answers, then the expected return value, log lines and call counts.
    // With the class not found, for example, the hook returns -1 after three lines, with no
    // registration and one exception cleared.
    struct Case {
        const char* name;
        jint getEnvResult;
        bool classFound;
        jint registerResult;
        jint result;
        std::vector<std::string> lines;
        int registerCalls;
        int exceptionsCleared;
    };
    const Case cases[] = {
        {"no environment of 1.6", JNI_EVERSION, true, 0, -1, {first, bridge("call JavaVm::GetEnv failed")}, 0, 0},
        {"the thread is not attached", JNI_EDETACHED, true, 0, -1, {first, bridge("call JavaVm::GetEnv failed")}, 0, 0},
        {"no host class: never registered, its exception cleared", JNI_OK, false, 0, -1, {first, fifth, failed}, 0, 1},
        {"registration refused: its exception cleared", JNI_OK, true, -1, -1, {first, fifth, failed}, 1, 1},
        {"registered: JNI 1.4",
         JNI_OK,
         true,
         0,
         0x10004,
         {first, fifth, bridge("register native method success ")},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, so counts and recorded class names do not carry over from the row
        // before.
        FakeVmState s;
        s.getEnvResult = c.getEnvResult;
        s.classFound = c.classFound;
        s.registerResult = c.registerResult;
        state = &s;
        FakeVm vm;
        std::vector<std::string> lines;
        EXPECT_EQ(load(vm, lines), c.result);
        EXPECT_EQ(lines, c.lines);
        // The hook asks for JNI 1.6 (0x10006) yet reports 1.4 (0x10004) on success; the two
        // numbers are checked separately.
        EXPECT_EQ(s.askedVersion, 0x10006);
        EXPECT_EQ(s.registerCalls, c.registerCalls);
        EXPECT_EQ(s.exceptionsCleared, c.exceptionsCleared);
        EXPECT_FALSE(s.exceptionPending);
        // The VM is kept whatever happens next: the engine's glue has it before the first line.
        EXPECT_EQ(mJavaVM, &vm.vm);
        EXPECT_EQ(engine::JniHelper::getJavaVM(), &vm.vm);
        // Without an environment no class can be looked up; with one, the name asked for must be
        // exactly the one in the settings.
        if (c.getEnvResult == JNI_OK) {
            EXPECT_EQ(s.foundClasses, std::vector<std::string>{MKSettings::current().hostClassPath});
        } else {
            EXPECT_TRUE(s.foundClasses.empty());
        }
    }
}

TEST_F(HostBridgeTest, TheSixNativesAreRegisteredInOneCallInTheTablesOrder) {
    FakeVmState s;
    state = &s;
    FakeVm vm;
    std::vector<std::string> lines;
    ASSERT_EQ(load(vm, lines), 0x10004);
    struct Entry {
        const char* name;
        const char* signature;
        void* function;
    };
    const Entry expected[] = {
        {"enterZoneScene", "(I)V", reinterpret_cast<void*>(NativeHelper_enterZoneScene)},
        {"enterShopScene", "()V", reinterpret_cast<void*>(NativeHelper_enterShopScene)},
        {"enterChatScene", "(II)V", reinterpret_cast<void*>(NativeHelper_enterChatScene)},
        {"downLoadBaseAction", "()V", reinterpret_cast<void*>(NativeHelper_downLoadBaseAction)},
        {"exitScene", "()V", reinterpret_cast<void*>(NativeHelper_exitScene)},
        {"playAnimation", "(Ljava/lang/String;II[Ljava/lang/Integer;)V",
         reinterpret_cast<void*>(NativeHelper_playAnimation)},
    };
    EXPECT_EQ(s.registerCalls, 1);
    // Fatal on a mismatch, because the loop below indexes six entries.
    ASSERT_EQ(s.registered.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].name);
        // Compares the text, not the pointers, since the table and the expectations hold separate
        // strings.
        EXPECT_STREQ(s.registered[i].name, expected[i].name);
        EXPECT_STREQ(s.registered[i].signature, expected[i].signature);
        EXPECT_EQ(s.registered[i].fnPtr, expected[i].function);
    }
}

TEST_F(HostBridgeTest, CallsIntoTheHostWithoutAVmStopAfterTheirFirstLine) {
    testsupport::LogCapture log;
    // Precondition of the test: with a VM set, the calls could go past their first line.
    ASSERT_EQ(mJavaVM, nullptr);
    backFromShopScene();
    Native_toastReChargeWindow(7);
    // The whole list is compared, so any further line from either call would fail the test.
    EXPECT_EQ(shownLines(log),
              (std::vector<std::string>{bridge("--------------backFromShopScene------------------ 1"),
                                        bridge("--------------Native_toastReChargeWindow------------------ 1")}));
}
