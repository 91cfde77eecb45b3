/*
 * Keeps a map from script ids to audio handles: playSoundEffect fills it, the single-id calls look
 * a handle up in it, and the "all" calls pass it by and address the whole audio engine.
 */
#include "src/animation/SoundEffectManager.h"

void SoundEffectManager::playSoundEffect(std::string file, bool loop, int id) {
    soundEffectIds.erase(id);
    const float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
    soundEffectIds[id] = engine::AudioEngine::getInstance()->play2d(file, loop, gain, pitch, pan);
}

void SoundEffectManager::stopSoundEffect(int id) {
    auto found = soundEffectIds.find(id);
    // The entry is not erased, so a later pause or resume of this id still passes the old handle
    // to the engine.
    if (found != soundEffectIds.end()) engine::AudioEngine::getInstance()->stop(found->second);
}

void SoundEffectManager::pauseSoundEffect(int id) {
    auto found = soundEffectIds.find(id);
    if (found != soundEffectIds.end()) engine::AudioEngine::getInstance()->pause(found->second);
}

void SoundEffectManager::resumeSoundEffect(int id) {
    auto found = soundEffectIds.find(id);
    if (found != soundEffectIds.end()) engine::AudioEngine::getInstance()->resume(found->second);
}

void SoundEffectManager::stopAllSoundEffect() { engine::AudioEngine::getInstance()->stopAll(); }

void SoundEffectManager::pauseAllSoundEffect() { engine::AudioEngine::getInstance()->pauseAll(); }

void SoundEffectManager::resumeAllSoundEffect() { engine::AudioEngine::getInstance()->resumeAll(); }
