#pragma once

#include <map>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "src/common/IDSSingleton.h"

// Sound effects of animation scripts, reached by the number a script chooses. Engine thread only.
class SoundEffectManager : public IDSSingleton<SoundEffectManager> {
public:
    // Starts `file` and files its handle under `id`, replacing (not stopping) an earlier effect of
    // that id: the earlier one plays on, reachable only by the "all" operations.
    void playSoundEffect(std::string file, bool loop, int id);
    // Act on the effect filed under `id`; an id never started does nothing. A stopped id keeps its
    // entry.
    void stopSoundEffect(int id);
    void pauseSoundEffect(int id);
    void resumeSoundEffect(int id);
    // Every effect of the audio engine; the ids stay filed.
    void stopAllSoundEffect();
    void pauseAllSoundEffect();
    void resumeAllSoundEffect();

    // Script id -> audio engine handle of the effect last started under it.
    const std::map<int, engine::AudioEngine::Handle>& getSoundEffectIds() const { return soundEffectIds; }

private:
    std::map<int, engine::AudioEngine::Handle> soundEffectIds;
};
