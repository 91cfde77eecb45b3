/*
 * Plays real sound files through the engine on SDL's silent driver and watches the state behind
 * each handle as effects are paused, resumed, stopped or run out. The fixture writes its sounds to
 * a temporary directory and creates the engine anew for each of its tests. Time passes for real
 * here, so tests that need an effect to end poll its state with a limit instead of assuming a
 * duration. The last test works without the fixture because it needs the engine to start under a
 * different driver name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "tests/engine/audio/OggWriter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WavWriter.h"

using engine::AudioEngine;
using State = engine::AudioEngine::State;

namespace {

// Holds the sounds and the engine for one test. The long sound is meant to be still playing when a
// test's checks run, the short one to end within the wait limit.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Same silent device on every machine, so the states seen here do not depend on speakers.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        testsupport::writeWav(_dir.path() + "long.wav", 3000);
        testsupport::writeWav(_dir.path() + "short.wav", 60);
        ASSERT_TRUE(writeOggTone(_dir.path() + "short.ogg", 60));
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // any test opens the file.
        std::ofstream(_dir.path() + "broken.wav") << "this is not a sound";
        // Lets tests name a sound by its bare file name, such as "long.wav"; full paths are used
        // as well.
        engine::FileUtils::getInstance()->addSearchPath(_dir.path());
        _audio = AudioEngine::getInstance();
        ASSERT_TRUE(_audio->isReady());
    }

    // Destroying the singleton ends whatever still plays, so the next test starts with no busy
    // channels and reads the driver variable again.
    void TearDown() override { AudioEngine::destroyInstance(); }

    // Keeps the order of the handles, so one comparison checks the target of an operation and its
    // neighbours together.
    std::vector<State> states(const std::vector<AudioEngine::Handle>& handles) const {
        std::vector<State> result;
        for (AudioEngine::Handle handle : handles) result.push_back(_audio->getState(handle));
        return result;
    }

    // Plays a short non-looping effect and waits for it to end: proof that the device has
    // consumed more than the short sound's length meanwhile.
    bool letShortSoundPass() {
        // The probe needs a free channel of its own. False means that it could not start or had
        // not ended within 5 seconds.
        AudioEngine::Handle probe = _audio->play2d("short.wav");
        if (probe == AudioEngine::kInvalidHandle) return false;
        return testsupport::waitUntil([&] { return _audio->getState(probe) == State::Stopped; }, 5.0);
    }

    testsupport::TempDir _dir;
    AudioEngine* _audio = nullptr;
};

TEST_F(AudioEngineTest, RunsOnTheSilentDriver) { EXPECT_EQ(_audio->getDriverName(), "dummy"); }

TEST_F(AudioEngineTest, TwoEffectsPlayAtOnceWithDifferentHandles) {
    AudioEngine::Handle first = _audio->play2d("long.wav");
    // The same sound by its full path, with explicit settings, must work alongside the one found
    // by name.
    AudioEngine::Handle second = _audio->play2d(_dir.path() + "long.wav", false, 0.5f, 1.0f, -0.5f);
    ASSERT_NE(first, AudioEngine::kInvalidHandle);
    ASSERT_NE(second, AudioEngine::kInvalidHandle);
    EXPECT_NE(first, second);
    EXPECT_EQ(states({first, second}), (std::vector<State>{State::Playing, State::Playing}));
    EXPECT_EQ(_audio->getActiveCount(), 2);
}

TEST_F(AudioEngineTest, PlaysWavAndOggUntilTheirEnd) {
    for (const char* file : {"short.wav", "short.ogg"}) {
        AudioEngine::Handle handle = _audio->play2d(file);
        ASSERT_NE(handle, AudioEngine::kInvalidHandle) << file;
        EXPECT_EQ(_audio->getState(handle), State::Playing) << file;
        EXPECT_TRUE(testsupport::waitUntil([&] { return _audio->getState(handle) == State::Stopped; }, 5.0)) << file;
    }
}

TEST_F(AudioEngineTest, ByHandleOperationsChangeOnlyThatEffect) {
    std::vector<AudioEngine::Handle> h = {_audio->play2d("long.wav"), _audio->play2d("long.wav", true),
                                          _audio->play2d("long.wav")};
    // One letter per state keeps the table readable. Its rows build on each other: after "pause 1"
    // gives {Z, Z, P}, "resume 0" must give {P, Z, P}. Repeating a resume, or pausing or resuming
    // a stopped effect, changes nothing.
    const State P = State::Playing, Z = State::Paused, S = State::Stopped;
    enum Operation { Pause, Resume, Stop };
    struct Step {
        const char* what;
        Operation operation;
        size_t target;
        std::vector<State> expected;
    } steps[] = {
        {"pause 0", Pause, 0, {Z, P, P}},      {"pause 1", Pause, 1, {Z, Z, P}},
        {"resume 0", Resume, 0, {P, Z, P}},    {"resume 0 again", Resume, 0, {P, Z, P}},
        {"stop 2", Stop, 2, {P, Z, S}},        {"resume stopped 2", Resume, 2, {P, Z, S}},
        {"stop paused 1", Stop, 1, {P, S, S}}, {"pause stopped 1", Pause, 1, {P, S, S}},
    };
    for (const Step& step : steps) {
        switch (step.operation) {
            case Pause: _audio->pause(h[step.target]); break;
            case Resume: _audio->resume(h[step.target]); break;
            case Stop: _audio->stop(h[step.target]); break;
        }
        EXPECT_EQ(states(h), step.expected) << step.what;
    }
}

TEST_F(AudioEngineTest, AllFormsChangeEveryEffect) {
    std::vector<AudioEngine::Handle> h = {_audio->play2d("long.wav"), _audio->play2d("long.wav", true)};
    // One effect is already paused when all are, so the test also shows that resuming all wakes an
    // effect that was paused by its own handle.
    _audio->pause(h[1]);
    _audio->pauseAll();
    EXPECT_EQ(states(h), (std::vector<State>{State::Paused, State::Paused}));
    _audio->resumeAll();
    EXPECT_EQ(states(h), (std::vector<State>{State::Playing, State::Playing}));
    _audio->stopAll();
    EXPECT_EQ(states(h), (std::vector<State>{State::Stopped, State::Stopped}));
    EXPECT_EQ(_audio->getActiveCount(), 0);
}

TEST_F(AudioEngineTest, LoopingEffectOutlivesItsLengthAndAPlainOneEnds) {
    AudioEngine::Handle looping = _audio->play2d("short.wav", true);
    AudioEngine::Handle once = _audio->play2d("short.wav", false);
    // The looping effect started first, so once the plain one has ended it has had about one
    // length; the probe then adds another before the check.
    ASSERT_TRUE(testsupport::waitUntil([&] { return _audio->getState(once) == State::Stopped; }, 5.0));
    ASSERT_TRUE(letShortSoundPass());
    EXPECT_EQ(_audio->getState(looping), State::Playing);
}

TEST_F(AudioEngineTest, PausedEffectDoesNotRunOut) {
    AudioEngine::Handle paused = _audio->play2d("short.wav");
    _audio->pause(paused);
    // A full short sound plays meanwhile, so an effect that kept advancing while paused would have
    // ended by now.
    ASSERT_TRUE(letShortSoundPass());
    EXPECT_EQ(_audio->getState(paused), State::Paused);
    _audio->resume(paused);
    EXPECT_TRUE(testsupport::waitUntil([&] { return _audio->getState(paused) == State::Stopped; }, 5.0));
}

TEST_F(AudioEngineTest, EndedHandleDoesNotReachTheEffectThatReusedItsChannel) {
    AudioEngine::Handle old = _audio->play2d("short.wav");
    ASSERT_TRUE(testsupport::waitUntil([&] { return _audio->getState(old) == State::Stopped; }, 5.0));
    // Nothing else is playing, so the ended effect's channel is free to be taken again. The new
    // handle must still differ, or the calls on the old one below would pause and stop the wrong
    // effect.
    AudioEngine::Handle current = _audio->play2d("long.wav");
    ASSERT_NE(current, old);
    _audio->pause(old);
    EXPECT_EQ(_audio->getState(current), State::Playing);
    _audio->stop(old);
    EXPECT_EQ(_audio->getState(current), State::Playing);
    EXPECT_EQ(_audio->getState(old), State::Stopped);
}

TEST_F(AudioEngineTest, VolumeIsClamped) {
    struct Case {
        float volume;
        float expected;
    } cases[] = {{1.0f, 1.0f}, {0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}};
    for (const Case& c : cases) {
        // None of these effects is stopped, so all the cases hold channels at once. A volume of 2
        // is read back as 1, and −1 as 0.
        AudioEngine::Handle handle = _audio->play2d("long.wav", false, c.volume);
        EXPECT_NEAR(_audio->getVolume(handle), c.expected, 0.01f) << c.volume;
    }
    EXPECT_EQ(_audio->getVolume(AudioEngine::kInvalidHandle), 0.0f);
}

TEST_F(AudioEngineTest, MissingOrUnreadableFileGivesInvalidHandleAndALogLine) {
    struct Case {
        std::string file;
        std::string logged;
    } cases[] = {
        {"nowhere.wav", "nowhere.wav"},
        {_dir.path() + "absent/x.ogg", "absent/x.ogg"},
        {"broken.wav", "broken.wav"},
        {"", "sound file not found"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so a line logged for an earlier file cannot satisfy this
        // one.
        testsupport::LogCapture log;
        EXPECT_EQ(_audio->play2d(c.file), AudioEngine::kInvalidHandle) << c.file;
        EXPECT_TRUE(log.contains(c.logged)) << c.file;
        EXPECT_FALSE(_audio->preload(c.file)) << c.file;
    }
    EXPECT_TRUE(_audio->preload("short.wav"));
    // Preloading starts no effect, and the failed plays above left no channel in use.
    EXPECT_EQ(_audio->getActiveCount(), 0);
    EXPECT_EQ(_audio->getState(AudioEngine::kInvalidHandle), State::Stopped);
}

TEST_F(AudioEngineTest, EveryChannelBusyGivesInvalidHandle) {
    // Looping effects cannot run out, so no channel frees itself before the extra play below.
    for (int i = 0; i < AudioEngine::kChannels; ++i)
        ASSERT_NE(_audio->play2d("long.wav", true), AudioEngine::kInvalidHandle) << i;
    testsupport::LogCapture log;
    EXPECT_EQ(_audio->play2d("long.wav"), AudioEngine::kInvalidHandle);
    EXPECT_TRUE(log.contains("channels are busy"));
}

TEST(AudioEngineDevice, FallsBackToTheSilentDriverWhenNoDeviceOpens) {
    // An engine left over from earlier would keep its open device, and the driver name set below
    // would not be tried.
    AudioEngine::destroyInstance();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testsupport::LogCapture log;
    AudioEngine* audio = AudioEngine::getInstance();
    // The environment belongs to the whole process, so the working name is put back for whatever
    // runs next.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(audio->isReady());
    EXPECT_EQ(audio->getDriverName(), "dummy");
    EXPECT_TRUE(log.contains("using the silent driver"));
    AudioEngine::destroyInstance();
}

}  // namespace
