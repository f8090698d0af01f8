/*
 * Keeps a process-wide registry of audio taps and forwards format and sample notifications to the
 * callback behind each one. A notification is delivered only while its tap is registered, and the
 * registry mutex is held throughout the call. Destroying a tap therefore waits for a delivery in
 * progress, and none starts for it afterwards. In return, a callback must not call back into the
 * manager on the same thread, as the mutex is not recursive.
 */
#include "libcore/media/misc/mac/audio_tap_manager.h"

#include <QDebug>

#include <algorithm>
#include <mutex>
#include <vector>

namespace core::media::misc::mac {

class AudioTap
{
public:
    explicit AudioTap(AudioTapCallback* callback) : storage(callback) {}

    // Not owned: the callback has to stay alive until destroyAudioTap() has returned for this tap.
    AudioTapCallback* const storage;
};

struct AudioTapManager::Impl
{
    // Call with the mutex held; taps are compared by address.
    bool isRegistered(AudioTap const* tap) const
    {
        return std::any_of(taps.begin(), taps.end(),
                           [tap](MTAudioProcessingTapRef const& t) { return t.get() == tap; });
    }

    std::mutex mutex;
    std::vector<MTAudioProcessingTapRef> taps;
};

AudioTapManager::AudioTapManager() : d(std::make_unique<Impl>()) {}

AudioTapManager::~AudioTapManager() = default;

AudioTapManager& AudioTapManager::instance()
{
    static AudioTapManager manager;
    return manager;
}

MTAudioProcessingTapRef AudioTapManager::createAudioTap(AudioTapCallback* callback)
{
    if (!callback) {
        qDebug() << "Unable to create the Audio Processing Tap, error = " << -1;
        return {};
    }
    auto tap = std::make_shared<AudioTap>(callback);
    std::lock_guard<std::mutex> lock(d->mutex);
    d->taps.push_back(tap);
    return tap;
}

void AudioTapManager::destroyAudioTap(MTAudioProcessingTapRef const& tap)
{
    if (!tap)
        return;
    MTAudioProcessingTapRef released;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // A tap that is not registered, or was already removed, is simply not found, so destroying
        // it twice does no harm.
        auto const found = std::find(d->taps.begin(), d->taps.end(), tap);
        if (found != d->taps.end()) {
            released = std::move(*found);
            d->taps.erase(found);
        }
    }
    // The registry's reference goes after unlocking: the last release may run the tap's destructor.
    released.reset();
}

void AudioTapManager::prepareForAudioSamples(MTAudioProcessingTapRef const& tap,
                                             AudioStreamBasicDescription const* format)
{
    if (!tap || !format)
        return;
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->isRegistered(tap.get()))
        tap->storage->prepareForAudioSamples(format);
}

void AudioTapManager::processAudioSamples(MTAudioProcessingTapRef const& tap, long frameCount, AudioBufferList* buffers,
                                          long* framesOut, std::uint32_t* flagsOut)
{
    if (flagsOut)
        *flagsOut = 0;
    bool const fetched = tap && buffers && frameCount >= 0;
    // Reported before the registry is consulted: a request for 512 frames on a removed tap still
    // answers 512, with the buffers left as they were. A negative count or a missing tap or buffer
    // list answers 0.
    if (framesOut)
        *framesOut = fetched ? frameCount : 0;
    if (!fetched)
        return;
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->isRegistered(tap.get()))
        tap->storage->receiveAudioSamples(frameCount, buffers);
}

} // namespace core::media::misc::mac
