/*
 * Checks that sounds are reached through the ids their callers chose, by comparing the manager's
 * map of ids to handles with the state the audio engine reports for those handles. The first two
 * tests call the manager directly and the last goes through a configured script. Each test works
 * with a manager and an engine fetched in SetUp and discarded in TearDown.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "src/animation/SoundEffectManager.h"
#include "tests/animation/ScriptFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WavWriter.h"

using engine::AudioEngine;
using State = engine::AudioEngine::State;

namespace {

class SoundEffectManagerTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // The silent device, the same on every machine.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        testsupport::writeWav(dir.path() + "long.wav", 5000);
        // Fetched after the driver variable is set, because SDL reads it when audio is opened.
        audio = AudioEngine::getInstance();
        ASSERT_TRUE(audio->isReady());
        // The reset comes before the fetch, so that sounds points at the new manager and not at
        // one an earlier test used.
        IDSSingleton<SoundEffectManager>::ResetForTests();
        sounds = IDSSingleton<SoundEffectManager>::GetInstance();
    }
    void TearDown() override {
        // The manager goes while the engine still exists. Neither pointer may be used after this.
        IDSSingleton<SoundEffectManager>::ResetForTests();
        AudioEngine::destroyInstance();
        ScriptFixture::TearDown();
    }

    testsupport::TempDir dir;
    AudioEngine* audio = nullptr;
    SoundEffectManager* sounds = nullptr;
};

TEST_F(SoundEffectManagerTest, startingAnIdAgainKeepsTheSecondHandle) {
    const std::string file = dir.path() + "long.wav";
    sounds->playSoundEffect(file, false, 3);
    // Copied out now, because the next call with id 3 replaces the entry.
    const AudioEngine::Handle first = sounds->getSoundEffectIds().at(3);
    sounds->playSoundEffect(file, true, 3);
    ASSERT_EQ(sounds->getSoundEffectIds().size(), 1u);
    const AudioEngine::Handle second = sounds->getSoundEffectIds().at(3);
    ASSERT_NE(first, AudioEngine::kInvalidHandle);
    ASSERT_NE(second, AudioEngine::kInvalidHandle);
    EXPECT_NE(first, second);

    sounds->pauseSoundEffect(3);
    EXPECT_EQ(audio->getState(second), State::Paused);
    // The first sound plays on, but id 3 no longer leads to it, so pausing and stopping by id
    // touch only the second.
    EXPECT_EQ(audio->getState(first), State::Playing);
    sounds->resumeSoundEffect(3);
    EXPECT_EQ(audio->getState(second), State::Playing);
    sounds->stopSoundEffect(3);
    EXPECT_EQ(audio->getState(second), State::Stopped);
    EXPECT_EQ(audio->getState(first), State::Playing);
    // The entry stays after a stop.
    EXPECT_EQ(sounds->getSoundEffectIds().at(3), second);
}

TEST_F(SoundEffectManagerTest, unknownIdsDoNothingAndTheAllOperationsKeepTheMap) {
    const std::string file = dir.path() + "long.wav";
    sounds->playSoundEffect(file, false, 1);
    sounds->playSoundEffect(file, false, 2);
    // A copy, not a reference, so the later comparisons would show a change to the map.
    const auto ids = sounds->getSoundEffectIds();
    sounds->stopSoundEffect(7);
    sounds->pauseSoundEffect(8);
    sounds->resumeSoundEffect(9);
    // Ids 7, 8 and 9 were never played: both sounds stay active and no entry is added for them.
    EXPECT_EQ(audio->getActiveCount(), 2);
    EXPECT_EQ(sounds->getSoundEffectIds(), ids);

    sounds->pauseAllSoundEffect();
    EXPECT_EQ(audio->getState(ids.at(1)), State::Paused);
    EXPECT_EQ(audio->getState(ids.at(2)), State::Paused);
    sounds->resumeAllSoundEffect();
    EXPECT_EQ(audio->getState(ids.at(1)), State::Playing);
    sounds->stopAllSoundEffect();
    EXPECT_EQ(audio->getActiveCount(), 0);
    EXPECT_EQ(sounds->getSoundEffectIds(), ids);
}

TEST_F(SoundEffectManagerTest, scriptsPlayAndStopSoundsByTheirIds) {
    const std::string file = dir.path() + "long.wav";
    load(itemXml(1, "playSoundEffect", {file, "1", "4"}) + itemXml(2, "waitTime", {"1"}) +
             itemXml(3, "pauseSoundEffect", {"4"}) + itemXml(4, "waitTime", {"1"}) +
             itemXml(5, "stopAllSoundEffect", {}),
         {1, 2, 3, 4, 5});
    StandInController* node = place(0, 0);
    ASSERT_TRUE(play(node));
    // Two frames in, the sound has started. The checks then fall two frames past each whole
    // second: after the pause at about 1 s but before the stop, then after the stop at about 2 s.
    testsupport::stepFrames(2);
    ASSERT_EQ(sounds->getSoundEffectIds().count(4), 1u);
    const AudioEngine::Handle handle = sounds->getSoundEffectIds().at(4);
    EXPECT_EQ(audio->getState(handle), State::Playing);
    stepSeconds(1);
    EXPECT_EQ(audio->getState(handle), State::Paused);
    stepSeconds(1);
    EXPECT_EQ(audio->getState(handle), State::Stopped);
}

}  // namespace
