#pragma once

#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/misc/mac/audio_tap_manager.h"
#include "libcore/media/misc/mac/movie_player.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace core::media {
class AudioFrame;
class CMSampleBufferWrapper;
class IVideoSample;
class IVideoSamplePool;
} // namespace core::media

namespace core::media::misc::mac {

class MPTimerThread;
struct PlayerItem;

// What the reading thread of a stream reports to its player.
class MPObserverCallback
{
public:
    virtual ~MPObserverCallback() = default;

    // The input ended and every picture has been taken.
    virtual void onPlayerFinishedPlaying() = 0;
    // 1: ready (duration, size and tracks known); 2: failed.
    virtual void onPlayerStatusChanged(int status) = 0;
    virtual void onPlayerTracksCountChanged() = 0;
};

// The player's state. The stream itself is read by the item's thread (PlayerItem, in movie_player.cpp) into a
// small decode-ahead buffer; the item's clock says which picture is due, and each timer tick takes that picture
// and the sound up to the clock's time, the sound going through this object's audio tap.
//
// Threads: the caller's threads (construction, play, pause, seek, popNextMovieFrame, destruction); the item's
// reading thread (status and tracks, through the observer); the timer thread (ticks, tap blocks, end handling);
// the render task thread on a GPU core (onSampleConverted, onQueueCompleted).
// Locks: the video lock guards the picture queue, videoBuffering, the pending pictures and position; the audio lock
// guards the audio queue, its read offset, audioBuffering and the audio positions; the timer mutex serialises
// starting and stopping the timer; the stop lock serialises teardown and is taken by nothing else. Where both the
// video and the audio lock are held, the video lock comes first. The item's mutex is never held together with
// either of them. No lock a delivering thread takes is held while waiting for a thread: the timer's stop, the
// reading thread's end and removeQueueAsync run with only the stop lock held. The render queue's callbacks and
// the end handling check the atomic `stopped` instead of waiting on the stop lock, which teardown holds while it
// waits for them. Flags read across threads are atomics.
class MoviePlayer::Impl : public MPObserverCallback, public AudioTapCallback, public IVideoSampleCallback
{
public:
    Impl(MoviePlayer* owner, QString const& url, unsigned position, core::video::ICore* core, unsigned channels,
         unsigned sampleRate);
    ~Impl() override;

    void teardown();

    // MPObserverCallback
    void onPlayerFinishedPlaying() override;
    void onPlayerStatusChanged(int status) override;
    void onPlayerTracksCountChanged() override;

    // AudioTapCallback
    void prepareForAudioSamples(AudioStreamBasicDescription const* format) override;
    void receiveAudioSamples(long frameCount, AudioBufferList* buffers) override;

    // IVideoSampleCallback
    void onSampleConverted(std::shared_ptr<IVideoSample> const& sample) override;
    void onQueueCompleted() override;

    void play();
    void pause();
    void setPosition(unsigned ms);
    Frame* popNextMovieFrame();
    void onFrameTimerTick();

    bool gpu() const { return queueId >= 0; }
    void startTimer();
    void stopTimer();
    void setupAudioTap();
    void queuePicture(std::shared_ptr<CMSampleBufferWrapper> const& picture, std::int64_t endMs);
    void appendPicture(std::shared_ptr<IVideoSample> const& sample);
    void markEnded();
    void clearPictureQueue();
    void clearAudioQueue();
    unsigned readAudio(float* destination, unsigned frames);
    void forwardSound(std::int16_t const* samples, std::uint32_t frames, std::uint32_t channels, std::uint32_t rate,
                      std::int64_t timeUs);

    MoviePlayer* const owner;
    QString url;
    unsigned position;
    std::atomic<unsigned> duration{0};
    bool const isHls;
    QSize frameSize;
    mutable std::mutex infoMutex; // guards frameSize
    std::shared_ptr<PlayerItem> item;
    std::thread itemThread;

    std::atomic<bool> loading{true};
    std::atomic<bool> paused{false};
    std::atomic<bool> ended{false};
    std::atomic<int> error{0};
    // The end of the input was handled (the last picture queued); cleared by a seek.
    std::atomic<bool> finishing{false};

    std::deque<std::shared_ptr<IVideoSample>> pictureQueue;
    std::atomic<bool> videoBuffering{true};
    mutable std::shared_mutex videoLock;
    std::shared_ptr<CMSampleBufferWrapper> pendingPicture;
    std::atomic<bool> hasVideoTrack{false};
    std::atomic<unsigned> frameTimerPeriod{20};
    std::mutex timerMutex;
    std::unique_ptr<MPTimerThread> timer;
    unsigned lastPictureTime;

    std::deque<AudioFrame*> audioQueue;
    std::uint32_t audioReadOffset = 0;
    std::atomic<bool> audioBuffering{true};
    mutable std::shared_mutex audioLock;
    std::atomic<bool> hasAudioTrack{false};
    MTAudioProcessingTapRef tap;
    AudioStreamBasicDescription tapFormat;
    unsigned const channels;
    unsigned const sampleRate;
    unsigned audioPosition;
    unsigned audioBufferedPosition;
    // Tap side, timer thread only (and the caller's thread while the timer is stopped).
    unsigned lastTapTime;
    bool tapStarted = false;
    std::int64_t tapBlockTimeMs = 0;
    double preparedRate = 0.0;
    std::uint32_t preparedChannels = 0;

    core::video::ICore* const core;
    long queueId = -1;
    std::mutex stopLock;
    std::shared_ptr<IVideoSamplePool> pool;
    std::atomic<bool> stopped{false};
    std::shared_ptr<IVideoSample> pendingConvertedSample;
};

} // namespace core::media::misc::mac
