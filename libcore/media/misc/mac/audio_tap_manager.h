#pragma once

#include "libcore/audio/helpers.h"

#include <cstdint>
#include <memory>

namespace core::media::misc::mac {

// The format of the sound a tap delivers: non-interleaved 32-bit floats, one buffer per channel.
struct AudioStreamBasicDescription
{
    double mSampleRate = 0.0;
    std::uint32_t mChannelsPerFrame = 0;
    bool mIsFloat = true;
    bool mIsNonInterleaved = true;
};

// One tap block: a buffer per channel, each holding the block's frames as floats.
struct AudioBufferList
{
    static constexpr std::uint32_t maxBuffers = 8;
    std::uint32_t mNumberBuffers = 0;
    core::audio::AudioBuffer mBuffers[maxBuffers] = {};
};

// The receiver of a tap's sound.
class AudioTapCallback
{
public:
    virtual ~AudioTapCallback() = default;

    virtual void prepareForAudioSamples(AudioStreamBasicDescription const* format) = 0;
    virtual void receiveAudioSamples(long frameCount, AudioBufferList* buffers) = 0;
};

// A tap on a stream's sound; it keeps its callback (not owned) as its storage. Whoever feeds sound through a tap
// holds a reference of its own, so the tap stays valid for that caller after the owner destroyed it.
class AudioTap;
using MTAudioProcessingTapRef = std::shared_ptr<AudioTap>;

// The process-wide registry of live taps: sound is forwarded to a tap's callback only while the tap is
// registered, under the registry's mutex, so once destroyAudioTap has returned no callback of that tap runs and
// its owner may go.
//
// Threads: any. Lock: the registry mutex guards the list and is held while a callback runs, so a callback must
// not create or destroy taps.
class AudioTapManager
{
public:
    // Made on first use, destroyed at exit.
    static AudioTapManager& instance();

    // A registered tap delivering to `callback`; null for a null callback.
    MTAudioProcessingTapRef createAudioTap(AudioTapCallback* callback);
    // Unregisters the tap and lets go of the registry's reference; waits for a callback of it in progress.
    void destroyAudioTap(MTAudioProcessingTapRef const& tap);

    // Forwards the format to the tap's callback while the tap is registered.
    void prepareForAudioSamples(MTAudioProcessingTapRef const& tap, AudioStreamBasicDescription const* format);
    // The block's source sound is what `buffers` holds (frameCount frames in each buffer); it is forwarded to the
    // tap's callback while the tap is registered and left unchanged. framesOut receives the frames fetched, 0
    // when nothing could be (a null tap or buffer list, a negative count); flagsOut receives 0.
    void processAudioSamples(MTAudioProcessingTapRef const& tap, long frameCount, AudioBufferList* buffers,
                             long* framesOut, std::uint32_t* flagsOut);

    AudioTapManager(AudioTapManager const&) = delete;
    AudioTapManager& operator=(AudioTapManager const&) = delete;

private:
    AudioTapManager();
    ~AudioTapManager();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::misc::mac
