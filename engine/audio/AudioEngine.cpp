/*
 * Plays sound effects through SDL_mixer and lets callers steer each one by a number instead of a
 * channel. Starting a sound finds or loads its chunk, picks an idle channel and records the new
 * handle in two tables, channelOwner and channelOf, that point at each other. Later calls turn the
 * handle back into a channel through liveChannel, which filters out sounds that have ended. The
 * device is opened in the constructor and closed in the destructor; calls made while it is not
 * open do nothing or report failure.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

AudioEngine* s_instance = nullptr;

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

// A failed device open also takes the audio subsystem down again, so a second call starts afresh
// and picks its driver anew.
bool openMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Left and right gains for a pan of -1 (left only) .. 1 (right only).
void applyPan(int channel, float pan) {
    // Only the side away from the pan is lowered: 0.5 gives left 127 and right 255, and 0 leaves
    // both at 255.
    auto left = static_cast<Uint8>(255.0f * (pan > 0.0f ? 1.0f - pan : 1.0f));
    auto right = static_cast<Uint8>(255.0f * (pan < 0.0f ? 1.0f + pan : 1.0f));
    Mix_SetPanning(channel, left, right);
}

}  // namespace

struct AudioEngine::Impl {
    bool ready = false;
    std::string driver;
    std::unordered_map<std::string, ChunkPtr> chunks;  // by full path
    // Which handle each channel was last started for; a handle whose channel has moved on ended.
    std::vector<Handle> channelOwner;
    // An ended handle keeps its entry until its channel is reused, so the map never outgrows the
    // number of channels.
    std::unordered_map<Handle, int> channelOf;
    Handle nextHandle = 1;

    void open() {
        ready = openMixer();
        if (!ready) {
            log("AudioEngine: no audio device (%s), using the silent driver", SDL_GetError());
            // Must come before the second attempt, because SDL reads the driver hint when the
            // audio subsystem starts.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            ready = openMixer();
        }
        if (!ready) {
            log("AudioEngine: cannot open audio: %s", Mix_GetError());
            return;
        }
        // The mixer marks a channel paused with the current tick count, so a pause within the
        // first millisecond after SDL started (tick 0) would silently not pause.
        while (SDL_GetTicks() == 0) SDL_Delay(1);
        Mix_Init(MIX_INIT_OGG);
        const char* name = SDL_GetCurrentAudioDriver();
        driver = name ? name : "";
        int allocated = Mix_AllocateChannels(kChannels);
        // Sized by what the mixer really allocated, so each index is a valid channel number.
        channelOwner.assign(static_cast<size_t>(allocated), kInvalidHandle);
    }

    void close() {
        if (!ready) return;
        // Sounds stop before their chunks are freed, and the chunks are freed while the mixer is
        // still open.
        Mix_HaltChannel(-1);
        chunks.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ready = false;
    }

    // Keyed by the resolved path, so two names for one file share a chunk. The cache keeps
    // ownership; the returned pointer is good until close() clears it.
    Mix_Chunk* load(const std::string& file) {
        std::string path = file.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(file);
        if (path.empty() || !FileUtils::getInstance()->isFileExist(path)) {
            log("AudioEngine: sound file not found: %s", file.c_str());
            return nullptr;
        }
        auto found = chunks.find(path);
        if (found != chunks.end()) return found->second.get();
        ChunkPtr chunk(Mix_LoadWAV(path.c_str()));
        if (!chunk) {
            log("AudioEngine: cannot read sound file %s: %s", path.c_str(), Mix_GetError());
            return nullptr;
        }
        Mix_Chunk* raw = chunk.get();
        chunks.emplace(path, std::move(chunk));
        return raw;
    }

    // Mix_Playing also counts a paused channel as busy, so a paused sound never loses its channel
    // to a new one.
    int freeChannel() const {
        for (size_t i = 0; i < channelOwner.size(); ++i) {
            if (Mix_Playing(static_cast<int>(i)) == 0) return static_cast<int>(i);
        }
        return -1;
    }

    Handle takeHandle() {
        Handle handle = nextHandle++;
        // The unsigned counter wraps to 0, which is kInvalidHandle, so that value is skipped.
        if (nextHandle == kInvalidHandle) nextHandle = 1;
        return handle;
    }

    // The channel `handle` still plays or pauses on, or -1.
    int liveChannel(Handle handle) const {
        // The map is empty when the device could not be opened, so the callers by handle need no
        // ready check of their own.
        auto found = channelOf.find(handle);
        if (found == channelOf.end()) return -1;
        int channel = found->second;
        if (channelOwner[static_cast<size_t>(channel)] != handle || Mix_Playing(channel) == 0) return -1;
        return channel;
    }
};

AudioEngine* AudioEngine::getInstance() {
    if (s_instance == nullptr) s_instance = new AudioEngine();
    return s_instance;
}

void AudioEngine::destroyInstance() {
    delete s_instance;
    // Cleared so that the next getInstance() builds a new engine; pointers obtained earlier are
    // dead.
    s_instance = nullptr;
}

AudioEngine::AudioEngine() : _impl(std::make_unique<Impl>()) { _impl->open(); }

AudioEngine::~AudioEngine() { _impl->close(); }

AudioEngine::Handle AudioEngine::play2d(const std::string& file, bool loop, float volume) {
    return play2d(file, loop, volume, 1.0f, 0.0f);
}

AudioEngine::Handle AudioEngine::play2d(const std::string& file, bool loop, float volume, float pitch, float pan) {
    (void)pitch;
    if (!_impl->ready) {
        log("AudioEngine: cannot play %s: audio is not open", file.c_str());
        return kInvalidHandle;
    }
    Mix_Chunk* chunk = _impl->load(file);
    if (chunk == nullptr) return kInvalidHandle;
    int channel = _impl->freeChannel();
    if (channel < 0) {
        log("AudioEngine: cannot play %s: all %zu channels are busy", file.c_str(), _impl->channelOwner.size());
        return kInvalidHandle;
    }
    // Set before starting, so the first samples already have the right level and side.
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    applyPan(channel, std::clamp(pan, -1.0f, 1.0f));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log("AudioEngine: cannot play %s: %s", file.c_str(), Mix_GetError());
        return kInvalidHandle;
    }
    // Taken only once the sound has started, so a failed start uses up no handle and leaves both
    // tables alone.
    Handle handle = _impl->takeHandle();
    Handle previous = _impl->channelOwner[static_cast<size_t>(channel)];
    if (previous != kInvalidHandle) _impl->channelOf.erase(previous);
    _impl->channelOwner[static_cast<size_t>(channel)] = handle;
    _impl->channelOf[handle] = channel;
    return handle;
}

void AudioEngine::stop(Handle handle) {
    int channel = _impl->liveChannel(handle);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void AudioEngine::pause(Handle handle) {
    int channel = _impl->liveChannel(handle);
    if (channel >= 0) Mix_Pause(channel);
}

void AudioEngine::resume(Handle handle) {
    int channel = _impl->liveChannel(handle);
    if (channel >= 0) Mix_Resume(channel);
}

void AudioEngine::stopAll() {
    if (_impl->ready) Mix_HaltChannel(-1);
}

void AudioEngine::pauseAll() {
    if (_impl->ready) Mix_Pause(-1);
}

void AudioEngine::resumeAll() {
    if (_impl->ready) Mix_Resume(-1);
}

AudioEngine::State AudioEngine::getState(Handle handle) const {
    int channel = _impl->liveChannel(handle);
    if (channel < 0) return State::Stopped;
    return Mix_Paused(channel) ? State::Paused : State::Playing;
}

float AudioEngine::getVolume(Handle handle) const {
    int channel = _impl->liveChannel(handle);
    if (channel < 0) return 0.0f;
    // Passing -1 asks without changing. The mixer stores whole steps out of 128, so a sound
    // started at 0.3 is held as 38 and reads back as about 0.297.
    return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

int AudioEngine::getActiveCount() const {
    int count = 0;
    for (size_t i = 0; i < _impl->channelOwner.size(); ++i) {
        if (_impl->channelOwner[i] != kInvalidHandle && Mix_Playing(static_cast<int>(i))) ++count;
    }
    return count;
}

bool AudioEngine::preload(const std::string& file) {
    if (!_impl->ready) {
        log("AudioEngine: cannot load %s: audio is not open", file.c_str());
        return false;
    }
    return _impl->load(file) != nullptr;
}

bool AudioEngine::isReady() const { return _impl->ready; }

const std::string& AudioEngine::getDriverName() const { return _impl->driver; }

}  // namespace engine
