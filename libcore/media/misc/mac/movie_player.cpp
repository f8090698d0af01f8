/*
 * Plays a network stream by decoding ahead on one thread and handing the results out against a
 * clock. PlayerItem::run fills the picture and sound buffers; each timer tick takes what the
 * StreamClock says is due, sends sound through the audio tap into audioQueue and pictures into
 * pictureQueue, on a GPU by way of an upload queue. popNextMovieFrame then pairs a queued picture
 * with the sound of its time span, once both pre-rolls allow it. PlayerItem::mutex guards what the
 * reading thread shares with the player, while videoLock and audioLock guard the output queues.
 * Where both output locks are held, videoLock is taken first. teardown ends it all in a fixed
 * order and takes effect once.
 */
#include "libcore/media/misc/mac/movie_player.h"

#include "libcore/audio/helpers.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/audio_frame.h"
#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/frame.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/misc/mac/movie_player_p.h"
#include "libcore/media/misc/mac/mp_timer_thread.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/network/i_proxy_settings.h"
#include "libcore/network/timeouts.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_task_manager.h"
#include "platform/av/media_decoder.h"
#include "platform/media/sample_buffer.h"

#include <QDebug>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <shared_mutex>
#include <vector>

namespace core::media::misc::mac {

namespace {

constexpr vz::log::Channel logModule = vz::log::Channel::Media;

// How far the reading thread decodes ahead of the clock: at most this many pictures, and, once a picture is
// buffered, at most this much sound.
constexpr std::size_t aheadPictures = 16;
// Measured from the first unread sample frame to the end of the last block, in microseconds of the
// stream.
constexpr std::int64_t aheadSoundUs = 3000000;
// The pre-roll before frames are handed out.
constexpr std::size_t prerollPictures = 10;
// After a start, a seek or a queue that ran dry, readAudio gives nothing until this much sound is
// queued beyond audioPosition, or until the stream has ended.
constexpr unsigned prerollAudioMs = 400;
constexpr unsigned long gpuPoolSize = 16;
constexpr unsigned long gpuQueueSize = 16;
// The sound format of the frames that popNextMovieFrame makes, whatever format the player was
// asked for; a 40 ms picture gets 40 * 44100 / 1000 = 1764 sample frames.
constexpr unsigned frameRate = 44100;
constexpr unsigned frameChannels = 2;

using platform::av::MediaDecoder;
using Clock = std::chrono::steady_clock;

// The stream's clock in microseconds of the input: it runs while playing, except while held (no data).
struct StreamClock
{
    // The time is derived on demand from the last change, so nothing has to advance the clock.
    // While it is stopped or held, baseUs alone is the time.
    std::int64_t now() const
    {
        if (!running || held)
            return baseUs;
        return baseUs + std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - since).count();
    }
    void setRunning(bool value) { change(running, value); }
    void setHeld(bool value) { change(held, value); }
    // Jumps to a new time without touching running or held: a clock that runs goes on from there
    // at once.
    void restartAt(std::int64_t us)
    {
        baseUs = us;
        since = Clock::now();
    }

    // The stream time at the moment `since`; both are moved together, or the time would jump.
    std::int64_t baseUs = 0;
    Clock::time_point since = Clock::now();
    bool running = false;
    bool held = false;

private:
    // Folds the time run so far into baseUs before the flag flips, as now() still has to see the
    // old flag and the old `since`. A clock with base 1000000 that ran for 250 ms and is then held
    // gets base 1250000 and stays there; on release it counts on from 1250000, so the held time is
    // not counted.
    void change(bool& flag, bool value)
    {
        if (flag == value)
            return;
        baseUs = now();
        since = Clock::now();
        flag = value;
    }
};

} // namespace

// The stream as the reading thread sees it, shared between the player and that thread. Teardown ends every blocking
// call of the thread: an opening through the options' cancel flag (the decoder does not exist yet), anything
// later through the decoder's interrupt().
struct PlayerItem
{
    // The address and options are filled in before the reading thread starts and are read by it
    // without the lock; only the cancel flag inside the options changes later, and that is atomic.
    std::string address;
    MediaDecoder::Options options;
    bool gpu = false;

    // Guards the fields from `stop` down to hasAudio. It must not be held when the observer is
    // called, because the observer's handlers lock it themselves.
    std::mutex mutex;
    // Signalled when the reading thread may have something to do: room in the buffers, a seek or
    // the stop.
    std::condition_variable wake;
    bool stop = false;
    // Set while the decoder exists; interrupted at teardown.
    MediaDecoder* decoder = nullptr;
    // Both buffers are in the order the decoder gave; the reading thread appends and the ticks
    // take from the front.
    std::deque<MediaDecoder::Picture> pictures;
    std::deque<MediaDecoder::Sound> sounds;
    // How many sample frames of the front block were taken already; the ticks take sound in pieces
    // that need not match the blocks.
    std::uint32_t soundOffset = 0;
    bool inputEnded = false;
    bool failed = false;
    int failure = 0;
    // A seek is left here as a request and carried out by the reading thread, which is the one
    // that uses the decoder for reading. A newer request simply overwrites the target.
    bool seekPending = false;
    std::int64_t seekTargetUs = 0;
    // Raised by each seek, so that a read which was under way when the seek came is recognised and
    // its result thrown away.
    std::uint64_t generation = 0;
    StreamClock clock;
    // Known once ready.
    std::int64_t durationUs = 0;
    std::int64_t minFrameUs = 0;
    int width = 0;
    int height = 0;
    bool hasVideo = false;
    bool hasAudio = false;

    // Guards observer; held while the observer is called, so clearing it waits for a call in progress.
    std::mutex observerMutex;
    MPObserverCallback* observer = nullptr;

    // The caller holds the mutex. Without a buffered picture the buffers never count as full,
    // however much sound there is, or reading would stop before the next picture and the held
    // clock would never go on.
    bool isFull() const
    {
        if (pictures.size() >= aheadPictures)
            return true;
        if (pictures.empty() || sounds.empty())
            return false;
        MediaDecoder::Sound const& first = sounds.front();
        MediaDecoder::Sound const& last = sounds.back();
        // With a front block at 2000000 us of which 24000 frames at 48000 Hz are used, `from` is
        // 2500000. A last block at 5480000 us with 960 frames ends at 5500000, and the 3000000 us
        // between them count as full. The max keeps a rate of zero from dividing.
        std::int64_t const from = first.timeUs + std::int64_t(soundOffset) * 1000000 / std::max(1u, first.sampleRate);
        std::int64_t const to = last.timeUs + std::int64_t(last.frameCount) * 1000000 / std::max(1u, last.sampleRate);
        return to - from >= aheadSoundUs;
    }

    // The caller holds the mutex. inputEnded goes too, or the reading thread would not read on
    // after a seek back from the end.
    void clearBuffers()
    {
        pictures.clear();
        sounds.clear();
        soundOffset = 0;
        inputEnded = false;
    }

    // Called without the item's mutex. The observer pointer is tested under observerMutex, so no
    // call starts after teardown has cleared it.
    template <class Call> void notify(Call const& call)
    {
        std::lock_guard<std::mutex> lock(observerMutex);
        if (observer)
            call(observer);
    }

    // The body of the reading thread; it returns once `stop` is set or when the first opening
    // fails.
    void run(std::int64_t startUs);
    std::unique_ptr<MediaDecoder> open();
};

// Makes a decoder and publishes it for teardown to interrupt. Null means either that opening
// failed or that teardown came first; the caller tells the two apart by `stop`.
std::unique_ptr<MediaDecoder> PlayerItem::open()
{
    std::unique_ptr<MediaDecoder> decoder;
    try {
        // Constructed without the lock, since opening may block on the network; teardown must be
        // able to take the lock meanwhile and set the cancel flag.
        decoder = std::make_unique<MediaDecoder>(address, options);
    } catch (std::exception const& e) {
        VZ_LOG(P7::Debug, logModule) << "Opening the stream failed: " << e.what();
        return {};
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Tested under the same lock that publishes the pointer: teardown either finds the decoder and
    // interrupts it, or has set `stop` before and the new decoder is dropped here.
    if (stop)
        return {};
    this->decoder = decoder.get();
    return decoder;
}

void PlayerItem::run(std::int64_t startUs)
{
    std::unique_ptr<MediaDecoder> decoder = open();
    if (!decoder) {
        std::lock_guard<std::mutex> lock(mutex);
        // A null decoder during teardown is no failure, and nothing is reported.
        if (stop)
            return;
        failed = true;
        failure = platform::av::media_error::noAsset;
    } else if (decoder->error() == 0 && gpu) {
        // The format asked for in the options is BGRA; a GPU player takes YUV pictures instead,
        // for its conversion to textures.
        decoder->setPixelFormat(decoder->isH264() ? platform::media::pixel_format::NV12
                                                  : platform::media::pixel_format::UYVY);
    }

    // Withdraws the pointer under the lock before the decoder is destroyed, so that teardown
    // cannot interrupt an object that is gone. The destruction itself happens without the lock.
    auto const finish = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        this->decoder = nullptr;
        lock.unlock();
        decoder.reset();
    };

    if (decoder && decoder->error() != 0) {
        std::lock_guard<std::mutex> lock(mutex);
        failed = true;
        failure = decoder->error();
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (failed) {
            // The handler for this status locks the mutex again to read the failure, so it has to
            // be free here.
            lock.unlock();
            notify([](MPObserverCallback* o) { o->onPlayerStatusChanged(2); });
            finish();
            return;
        }
        // The stream's properties are stored before the notifications below, whose handlers copy
        // them from here.
        durationUs = std::max<std::int64_t>(0, decoder->durationUs());
        minFrameUs = decoder->minFrameDurationUs();
        width = decoder->width();
        height = decoder->height();
        hasVideo = decoder->hasVideo();
        hasAudio = decoder->hasAudio();
        // The start position is handled as an ordinary seek. A seek the user made while the stream
        // was opening is newer and wins over it.
        if (startUs > 0 && !seekPending) {
            seekPending = true;
            seekTargetUs = startUs;
        }
    }
    // Tracks come before the ready status: the tap and the track flags are set by the time
    // `loading` turns false, so whoever waits for the end of loading sees whether there is sound.
    notify([](MPObserverCallback* o) { o->onPlayerTracksCountChanged(); });
    notify([](MPObserverCallback* o) { o->onPlayerStatusChanged(1); });

    // While set, what comes before the target is dropped: an input that cannot seek is read from its start again.
    bool dropping = false;
    std::int64_t dropBeforeUs = 0;
    // The latest picture at or before the target while dropping. It is the one visible at the
    // target time, so it must not be lost with the others.
    MediaDecoder::Picture candidate;

    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // A seek wakes the thread even when the buffers are full or the input has ended; plain
        // reading needs room and an input that still delivers.
        wake.wait(lock, [&] { return stop || seekPending || (!inputEnded && !failed && !isFull()); });
        if (stop)
            break;
        if (seekPending) {
            // Taken off before the unlocked work below: a seek that arrives during that work sets
            // it again and is handled on the next round.
            seekPending = false;
            failed = false;
            std::int64_t const target = seekTargetUs;
            clearBuffers();
            lock.unlock();
            candidate = {};
            bool sought = decoder->canSeek() && decoder->seek(target);
            if (!sought) {
                // Read again from the start, dropping what comes before the target.
                lock.lock();
                // The old decoder is withdrawn before it is destroyed, as in `finish`; open()
                // publishes the new one.
                this->decoder = nullptr;
                lock.unlock();
                decoder.reset();
                decoder = open();
                if (!decoder || decoder->error() != 0) {
                    lock.lock();
                    if (stop)
                        break;
                    failed = true;
                    failure = decoder ? decoder->error() : platform::av::media_error::noAsset;
                    lock.unlock();
                    notify([](MPObserverCallback* o) { o->onPlayerStatusChanged(2); });
                    lock.lock();
                    continue;
                }
                if (gpu)
                    decoder->setPixelFormat(decoder->isH264() ? platform::media::pixel_format::NV12
                                                              : platform::media::pixel_format::UYVY);
                // A target of 0 is the start itself, so nothing has to be dropped.
                dropping = target > 0;
                dropBeforeUs = target;
            } else {
                dropping = false;
            }
            lock.lock();
            continue;
        }
        // Remembered before the lock is released, as setPosition may run while the decoder is
        // reading.
        std::uint64_t const readGeneration = generation;
        lock.unlock();
        MediaDecoder::Picture picture;
        MediaDecoder::Sound sound;
        MediaDecoder::Result const result = decoder->read(picture, sound);
        lock.lock();
        if (stop)
            break;
        // The result belongs to the time before a seek and would put old pictures or sound into
        // the buffers that the seek has emptied.
        if (readGeneration != generation || seekPending)
            continue;
        switch (result) {
        case MediaDecoder::Result::Picture:
            if (dropping) {
                // With target 100000 us and pictures at 40000, 80000 and 120000, the first two
                // become the candidate in turn. The third ends the dropping, and 80000 is queued
                // ahead of it, as it covers the target time.
                if (picture.timeUs <= dropBeforeUs) {
                    candidate = std::move(picture);
                    break;
                }
                dropping = false;
                if (candidate.sample)
                    pictures.push_back(std::move(candidate));
                candidate = {};
            }
            pictures.push_back(std::move(picture));
            break;
        case MediaDecoder::Result::Sound:
            if (dropping || sound.timeUs < dropBeforeUs) {
                // The frames of this block that lie before the target. With target 2000000 us, a
                // 48000 Hz block of 960 frames at 1990000 gives skip = 10000 * 48000 / 1000000 =
                // 480: the first half is cut off and the block then starts at 2000000. A block
                // that lies wholly before the target is left out.
                std::int64_t const skip = (dropBeforeUs - sound.timeUs) * std::int64_t(sound.sampleRate) / 1000000;
                if (skip >= std::int64_t(sound.frameCount))
                    break;
                if (skip > 0) {
                    sound.samples.erase(sound.samples.begin(), sound.samples.begin() + skip * sound.channels);
                    sound.frameCount -= std::uint32_t(skip);
                    sound.timeUs += skip * 1000000 / std::max(1u, sound.sampleRate);
                }
            }
            // Empty blocks and zero rates are kept out of the buffer, since the tick divides by
            // the sample rate without a test of its own.
            if (sound.frameCount > 0 && sound.channels > 0 && sound.sampleRate > 0)
                sounds.push_back(std::move(sound));
            break;
        case MediaDecoder::Result::End:
            // The target lies at or beyond the last picture: that picture is still shown rather
            // than none.
            if (candidate.sample)
                pictures.push_back(std::move(candidate));
            candidate = {};
            dropping = false;
            inputEnded = true;
            break;
        case MediaDecoder::Result::Error:
            failed = true;
            failure = decoder->error() != 0 ? decoder->error() : platform::av::media_error::noAsset;
            // Released for the notification, whose handler takes the mutex, and taken again as the
            // loop expects it held.
            lock.unlock();
            VZ_LOG(P7::Debug, logModule) << "Invalid source media. (error " << failure << ")";
            notify([](MPObserverCallback* o) { o->onPlayerStatusChanged(2); });
            lock.lock();
            break;
        }
    }
    lock.unlock();
    finish();
}

// A player whose address is refused gets no item and no thread, only an error; play, pause, seek
// and the ticks test `item` for that reason.
MoviePlayer::Impl::Impl(MoviePlayer* owner, QString const& url, unsigned position, core::video::ICore* core,
                        unsigned channels, unsigned sampleRate)
    : owner(owner), position(position), isHls(url.endsWith(".m3u8", Qt::CaseSensitive)), lastPictureTime(position),
      channels(channels), sampleRate(sampleRate), audioPosition(position), audioBufferedPosition(position),
      lastTapTime(position), core(core)
{
    video::render::IContext* const context = core ? core->uiContext() : nullptr;
    video::render::ITaskManager* const tasks = core ? core->taskManager() : nullptr;
    std::shared_ptr<video::render::IFactory> const factory = context ? context->factory() : nullptr;
    if (context && context->isGpuAccelerated() && tasks && factory) {
        // The pool and the upload queue exist only with an accelerated context; otherwise pictures
        // go to pictureQueue as native samples.
        pool = factory->createSamplePool(VideoSampleType::Texture, gpuPoolSize);
        queueId = long(tasks->prepareQueue(this, gpuQueueSize));
    }
    VZ_LOG(P7::Debug, logModule) << "core::media::misc::MoviePlayer::MoviePlayer() " << static_cast<void*>(owner)
                                 << " url = " << url;

    QUrl const address(url, QUrl::StrictMode);
    QString const scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != "http" && scheme != "https")) {
        // Only stream addresses are played: nothing is fetched for any other.
        error = 10;
        return;
    }

    item = std::make_shared<PlayerItem>();
    item->address = url.toStdString();
    item->options.input = MediaDecoder::Input::Network;
    item->options.video = true;
    item->options.audio = true;
    item->gpu = gpu();
    item->options.pixelFormat = platform::media::pixel_format::BGRA;
    // Shared with the decoder's options, so that teardown can end an opening that is still blocked
    // in the decoder's constructor.
    item->options.cancel = std::make_shared<std::atomic<bool>>(false);
    if (network::IProxySettings const* proxy = network::currentProxySettings(); proxy && proxy->isProxyEnabled())
        item->options.proxy = platform::av::proxyText(proxy->address().toStdString(), proxy->port(),
                                                      proxy->username().toStdString(), proxy->password().toStdString());
    network::RequestTimeouts const timeouts = network::requestTimeouts();
    item->options.stallLimit = timeouts.stall;
    item->options.connectLimit = timeouts.connect;
    // Widened before the multiplication: in 32 bits, milliseconds times 1000 would overflow after
    // about 71 minutes.
    item->clock.restartAt(std::int64_t(position) * 1000);
    // Set before the thread starts, since the first notification may come at once.
    item->observer = this;
    this->url = url;
    std::int64_t const startUs = std::int64_t(position) * 1000;
    // The thread holds its own reference to the item, and teardown joins it before the player
    // goes.
    itemThread = std::thread([item = item, startUs] { item->run(startUs); });
}

MoviePlayer::Impl::~Impl()
{
    teardown();
    VZ_LOG(P7::Debug, logModule) << "core::media::misc::MoviePlayer::~MoviePlayer() " << static_cast<void*>(owner);
}

// May be called more than once and from more than one place, as both destructors do. A second
// caller waits at stopLock until the first is through and then returns. The sources of new work
// are closed first, then the queues they fed are emptied.
void MoviePlayer::Impl::teardown()
{
    std::lock_guard<std::mutex> stopLocker(stopLock);
    if (stopped.exchange(true))
        return;
    VZ_LOG(P7::Debug, logModule) << "core::media::misc::MoviePlayer::stop() " << static_cast<void*>(owner);
    if (item) {
        // Waits for a status or tracks call in progress; none comes afterwards, so no tap is made any more.
        std::lock_guard<std::mutex> lock(item->observerMutex);
        // Cleared before anything else is taken down. The item's mutex is not held here, because a
        // handler in progress may need it to finish.
        item->observer = nullptr;
    }
    // The ticks stop before the queues are cleared and the tap goes, or a late tick would fill
    // them again.
    stopTimer();
    clearPictureQueue();
    if (tap) {
        // After this returns no block is being delivered, so clearing the audio queue next is
        // final.
        AudioTapManager::instance().destroyAudioTap(tap);
        tap.reset();
    }
    clearAudioQueue();
    if (item) {
        {
            std::lock_guard<std::mutex> lock(item->mutex);
            // `stop`, the cancel flag and the interrupt are set under one lock, which is what
            // open() relies on when it publishes a decoder.
            item->stop = true;
            item->options.cancel->store(true);
            if (item->decoder)
                item->decoder->interrupt();
        }
        item->wake.notify_all();
        if (itemThread.joinable())
            itemThread.join();
    }
    if (queueId >= 0 && core) {
        if (video::render::ITaskManager* const tasks = core->taskManager()) {
            unsigned long const id = static_cast<unsigned long>(queueId);
            // The pool is handed to the task manager to be released on the queue, ahead of the
            // queue's own removal.
            std::shared_ptr<video::render::IResource> resource = std::move(pool);
            if (resource)
                tasks->releaseResourceAsync(std::move(resource), id);
            tasks->removeQueueAsync(id);
        }
    }
    {
        std::unique_lock<std::shared_mutex> locker(videoLock);
        pendingConvertedSample.reset();
    }
}

// Runs on the reading thread, with observerMutex held and the item's mutex free. Status 1 means
// the stream is open and its properties are known, 2 that it failed.
void MoviePlayer::Impl::onPlayerStatusChanged(int status)
{
    if (status == 2) {
        int failure = 0;
        {
            std::lock_guard<std::mutex> lock(item->mutex);
            failure = item->failure;
        }
        // The reader's own error says more than "no usable video track" when it has one.
        error = failure != 0 ? failure : 9;
        loading = false;
    } else if (status == 1) {
        {
            std::lock_guard<std::mutex> lock(item->mutex);
            std::lock_guard<std::mutex> info(infoMutex);
            frameSize = QSize(item->width, item->height);
            // The duration is kept in 32-bit milliseconds; a longer one is cut to the largest
            // value instead of wrapping to a short one.
            duration = unsigned(std::min<std::int64_t>(item->durationUs / 1000, 0xffffffffLL));
            // At 25 pictures a second this is 40 and the timer period 20 ms. A period of 8 ms
            // would give 4, which is raised to 5; an unknown one gives 20.
            std::int64_t const frameMs = item->minFrameUs / 1000;
            // Half the picture period: a tick at the period itself beats against the picture times and skips a
            // picture whenever it comes late.
            frameTimerPeriod = unsigned(frameMs > 0 ? std::clamp<std::int64_t>(frameMs / 2, 5, 100) : 20);
        }
        loading = false;
    }
}

void MoviePlayer::Impl::onPlayerTracksCountChanged()
{
    VZ_LOG(P7::Debug, logModule) << "core::media::misc::MoviePlayer::onPlayerTracksCountChanged() "
                                 << static_cast<void*>(owner);
    bool video = false;
    bool audio = false;
    {
        std::lock_guard<std::mutex> lock(item->mutex);
        video = item->hasVideo;
        audio = item->hasAudio;
    }
    if (video && !hasVideoTrack) {
        hasVideoTrack = true;
        qDebug() << "added video track!";
    }
    if (audio && !hasAudioTrack && !tap) {
        qDebug() << "added audio track!";
        setupAudioTap();
    }
}

// Nothing feeds the tap by itself: the ticks pass it sound in forwardSound, and it comes back
// through the two callbacks of this class.
void MoviePlayer::Impl::setupAudioTap()
{
    tapFormat = AudioStreamBasicDescription{};
    // Made without audioLock: the tap manager's callbacks take that lock while the manager holds
    // its own mutex, so the opposite order could deadlock.
    MTAudioProcessingTapRef created = AudioTapManager::instance().createAudioTap(this);
    if (!created)
        return;
    {
        // The tick thread reads the tap: it is published under the audio lock.
        std::unique_lock<std::shared_mutex> locker(audioLock);
        tap = std::move(created);
    }
    // Set last, since popNextMovieFrame begins to wait for sound once it sees this.
    hasAudioTrack = true;
    qDebug() << "Audio started!";
}

// Runs once per play-through, on the tick that finds the input ended and no picture left. It
// releases the picture that was waiting for a successor.
void MoviePlayer::Impl::onPlayerFinishedPlaying()
{
    VZ_LOG(P7::Debug, logModule) << "core::media::misc::MoviePlayer::onPlayerFinishedPlaying() "
                                 << static_cast<void*>(owner);
    if (stopped)
        return;
    std::shared_ptr<CMSampleBufferWrapper> last;
    {
        std::unique_lock<std::shared_mutex> locker(videoLock);
        last = std::move(pendingPicture);
    }
    // No next picture sets the end of the last one, so it lasts until the stream's duration, but
    // never ends before it starts.
    if (last)
        queuePicture(last, std::max<std::int64_t>(duration, last->startTimestamp().count()));
    if (gpu()) {
        if (!stopped && core)
            if (video::render::ITaskManager* const tasks = core->taskManager())
                tasks->completeQueue(static_cast<unsigned long>(queueId));
    } else {
        markEnded();
    }
    // The timer goes at the next pause, seek or teardown: this runs on its own thread, which cannot wait for
    // itself; ticks do nothing meanwhile.
}

void MoviePlayer::Impl::prepareForAudioSamples(AudioStreamBasicDescription const* format)
{
    tapFormat = *format;
}

// Turns one tap block into an interleaved AudioFrame in the player's own format and queues it. It
// is called with the tap registry's mutex held, so it must not make or destroy taps.
void MoviePlayer::Impl::receiveAudioSamples(long frameCount, AudioBufferList* buffers)
{
    // Sound has filled its pre-roll while pictures have not: further blocks are dropped rather
    // than piled up.
    if (videoBuffering && !audioBuffering)
        return;
    unsigned const now = unsigned(std::max<std::int64_t>(0, tapBlockTimeMs));
    // A block from before the last one is stale (the clock went back without a seek).
    if (tapStarted && lastTapTime > now)
        return;
    // The flag is cleared by a seek, so the first block after one is taken whatever its time.
    tapStarted = true;
    lastTapTime = now;
    // The loops that copy and convert use one buffer per channel, so a block with fewer buffers
    // than channels is refused.
    if (buffers->mNumberBuffers < tapFormat.mChannelsPerFrame || tapFormat.mChannelsPerFrame == 0) {
        qDebug() << "receiveAudioSamples error: num buffers (" << buffers->mNumberBuffers
                 << ") doesn't match num channels (" << tapFormat.mChannelsPerFrame << ")";
        return;
    }
    unsigned const sourceRate = unsigned(tapFormat.mSampleRate);
    if (sourceRate == 0 || frameCount <= 0)
        return;
    unsigned const sourceChannels = tapFormat.mChannelsPerFrame;
    // Same length in time at the new rate: 960 frames at 48000 Hz become 960 * 44100 / 48000 =
    // 882. The product is formed in 64 bits.
    std::uint64_t const outCount = std::uint64_t(frameCount) * sampleRate / sourceRate;
    auto* const frame = new AudioFrame(nullptr, std::uint32_t(outCount), channels, sampleRate, now);
    if (outCount > 0) {
        if (sourceRate == sampleRate && sourceChannels == channels)
            core::audio::helpers::copy(frame->data(), buffers->mBuffers, unsigned(frameCount), channels);
        else
            core::audio::helpers::convert(frame->data(), unsigned(outCount), channels, buffers->mBuffers,
                                          unsigned(frameCount), sourceChannels);
    }
    std::unique_lock<std::shared_mutex> locker(audioLock);
    audioBufferedPosition = frame->timeStamp() + frame->duration();
    // The queue owns its frames; readAudio deletes each one when it is used up and clearAudioQueue
    // deletes the rest.
    audioQueue.push_back(frame);
    // The first comparison guards the subtraction, which is unsigned and would wrap to a huge lead
    // if the read position were ahead.
    if (audioBuffering && audioBufferedPosition > audioPosition &&
        audioBufferedPosition - audioPosition >= prerollAudioMs)
        audioBuffering = false;
}

// Sends one span of 16-bit interleaved sound through the tap, which delivers it to
// receiveAudioSamples before this returns.
void MoviePlayer::Impl::forwardSound(std::int16_t const* samples, std::uint32_t frames, std::uint32_t channelCount,
                                     std::uint32_t rate, std::int64_t timeUs)
{
    MTAudioProcessingTapRef current;
    {
        std::shared_lock<std::shared_mutex> locker(audioLock);
        // A reference of its own, so the tap stays valid during the call although the lock is
        // released.
        current = tap;
    }
    if (!current || frames == 0)
        return;
    // The format is announced before the first block and again only when rate or channel count
    // changes.
    if (double(rate) != preparedRate || channelCount != preparedChannels) {
        AudioStreamBasicDescription format;
        format.mSampleRate = rate;
        format.mChannelsPerFrame = channelCount;
        AudioTapManager::instance().prepareForAudioSamples(current, &format);
        preparedRate = rate;
        preparedChannels = channelCount;
    }
    // Non-interleaved floats, as a tap delivers them.
    std::uint32_t const buffersUsed = std::min(channelCount, AudioBufferList::maxBuffers);
    // Must outlive the call at the end: the buffer list only points into these planes.
    std::vector<std::vector<float>> planes(buffersUsed, std::vector<float>(frames));
    AudioBufferList list;
    list.mNumberBuffers = buffersUsed;
    for (std::uint32_t c = 0; c < buffersUsed; ++c) {
        for (std::uint32_t i = 0; i < frames; ++i)
            planes[c][i] = float(samples[std::size_t(i) * channelCount + c]) / 32767.0f;
        list.mBuffers[c].mNumberChannels = 1;
        list.mBuffers[c].mDataByteSize = frames * sizeof(float);
        list.mBuffers[c].mData = planes[c].data();
    }
    // The callback has no parameter for the time, so receiveAudioSamples picks it up from this
    // member; it has to be set before the call.
    tapBlockTimeMs = timeUs / 1000;
    long framesOut = 0;
    std::uint32_t flags = 0;
    AudioTapManager::instance().processAudioSamples(current, long(frames), &list, &framesOut, &flags);
}

// Moves everything due at the clock's time from the item to the output queues. What is due is
// collected under the item's mutex and worked on after it is released, so the reading thread is
// not held up by conversion or uploads.
void MoviePlayer::Impl::onFrameTimerTick()
{
    if (error != 0 || ended || finishing || !item)
        return;
    // A copy of a piece of a sound block, which stays valid when the block itself is removed.
    struct Span
    {
        std::vector<std::int16_t> samples;
        std::uint32_t frames = 0;
        std::uint32_t channels = 0;
        std::uint32_t rate = 0;
        std::int64_t timeUs = 0;
    };
    std::vector<Span> spans;
    platform::media::Ref<platform::media::SampleBuffer> newest;
    bool finished = false;
    std::int64_t nowUs = 0;
    {
        std::lock_guard<std::mutex> lock(item->mutex);
        PlayerItem& it = *item;
        // No data, no time: the clock waits for the stream.
        it.clock.setHeld(it.pictures.empty() && !it.inputEnded);
        nowUs = it.clock.now();
        if (it.pictures.empty() && it.inputEnded) {
            finished = true;
        } else if (nowUs / 1000 > std::int64_t(lastPictureTime)) {
            // Only the newest due picture is kept. With the clock at 100 ms and pictures at 40, 80
            // and 120, the tick takes 80, drops 40 and leaves 120 for later.
            while (!it.pictures.empty() && it.pictures.front().timeUs <= nowUs) {
                newest = std::move(it.pictures.front().sample);
                it.pictures.pop_front();
            }
        }
        // The sound up to the clock's time.
        while (!it.sounds.empty()) {
            MediaDecoder::Sound& sound = it.sounds.front();
            std::int64_t const fromUs = sound.timeUs + std::int64_t(it.soundOffset) * 1000000 / sound.sampleRate;
            // At the end of the stream all remaining sound is taken, whatever the clock says,
            // since no later tick will fetch it.
            if (fromUs >= nowUs && !finished)
                break;
            std::uint32_t const left = sound.frameCount - it.soundOffset;
            std::uint32_t take = left;
            if (!finished) {
                // Rounded up so that the sound reaches the clock's time: 10000 us at 44100 Hz
                // gives 441 frames, 10001 us gives 442. At least one frame is taken, so the loop
                // always moves on.
                std::int64_t const due = ((nowUs - fromUs) * std::int64_t(sound.sampleRate) + 999999) / 1000000;
                take = std::uint32_t(std::min<std::int64_t>(left, std::max<std::int64_t>(1, due)));
            }
            Span span;
            span.frames = take;
            span.channels = sound.channels;
            span.rate = sound.sampleRate;
            span.timeUs = fromUs;
            auto const begin = sound.samples.begin() + std::ptrdiff_t(it.soundOffset) * sound.channels;
            span.samples.assign(begin, begin + std::ptrdiff_t(take) * sound.channels);
            spans.push_back(std::move(span));
            it.soundOffset += take;
            if (it.soundOffset >= sound.frameCount) {
                it.sounds.pop_front();
                it.soundOffset = 0;
            }
        }
    }
    // Room was probably made, so the reading thread may go on decoding.
    item->wake.notify_all();

    for (Span const& span : spans)
        forwardSound(span.samples.data(), span.frames, span.channels, span.rate, span.timeUs);

    if (newest) {
        std::shared_ptr<CMSampleBufferWrapper> picture;
        try {
            picture = std::make_shared<CMSampleBufferWrapper>(newest.get());
        } catch (std::exception const&) {
            // No picture for this tick.
        }
        if (picture) {
            std::shared_ptr<CMSampleBufferWrapper> previous;
            {
                std::shared_lock<std::shared_mutex> locker(videoLock);
                previous = pendingPicture;
            }
            // A picture is held back until its successor is known, because it ends where the next
            // one starts.
            if (previous)
                queuePicture(previous, picture->startTimestamp().count());
            std::unique_lock<std::shared_mutex> locker(videoLock);
            pendingPicture = std::move(picture);
            lastPictureTime = unsigned(std::max<std::int64_t>(0, nowUs / 1000));
        }
    }
    // The exchange lets one tick alone finish the stream; later ticks return at the top.
    if (finished && !finishing.exchange(true))
        onPlayerFinishedPlaying();
}

// Sets the picture's end, never before its start, and passes it on: straight to pictureQueue
// without a GPU, otherwise to the upload queue.
void MoviePlayer::Impl::queuePicture(std::shared_ptr<CMSampleBufferWrapper> const& picture, std::int64_t endMs)
{
    picture->setEndTime(std::chrono::milliseconds(std::max<std::int64_t>(endMs, picture->startTimestamp().count())));
    if (!gpu()) {
        auto sample = std::make_shared<ImageSample>(QImage());
        sample->setNativeSample(picture);
        appendPicture(sample);
        return;
    }
    if (stopped || !pool || !core)
        return;
    std::shared_ptr<IVideoSample> const target = pool->getSampleOfSize(picture->size(), PixelFormat::Unknown);
    if (!target)
        return; // No free texture: the picture is dropped.
    auto upload = std::make_shared<RawFrameSample>();
    upload->setNativeSample(picture);
    if (target->size() != picture->size())
        target->resize(picture->size());
    // The times are copied by hand, as the texture sample is an object of its own from the pool.
    target->m_startTime = picture->startTimestamp();
    target->setEndTime(picture->endTimestamp());
    if (video::render::ITaskManager* const tasks = core->taskManager())
        tasks->uploadFrame(upload, target, static_cast<unsigned long>(queueId));
}

void MoviePlayer::Impl::appendPicture(std::shared_ptr<IVideoSample> const& sample)
{
    std::unique_lock<std::shared_mutex> locker(videoLock);
    pictureQueue.push_back(sample);
    // Picture pre-roll ends with the tenth picture; from then on single pictures are enough until
    // the queue runs dry.
    if (videoBuffering && pictureQueue.size() >= prerollPictures)
        videoBuffering = false;
}

// Holds each converted sample back by one, so its end can be set to the start of the next. With
// starts 0, 40 and 80, the arrival of 40 queues the first as 0 to 40, and 80 queues the second as
// 40 to 80.
void MoviePlayer::Impl::onSampleConverted(std::shared_ptr<IVideoSample> const& sample)
{
    if (stopped || !sample)
        return;
    std::shared_ptr<IVideoSample> previous;
    {
        std::unique_lock<std::shared_mutex> locker(videoLock);
        if (pendingConvertedSample)
            pendingConvertedSample->setEndTime(sample->startTime());
        previous = std::exchange(pendingConvertedSample, sample);
    }
    // Outside the block above, because appendPicture takes videoLock itself.
    if (previous)
        appendPicture(previous);
}

// All uploads are done: the sample still held back has no successor, so it lasts to the stream's
// duration, and only then is the end marked.
void MoviePlayer::Impl::onQueueCompleted()
{
    if (stopped)
        return;
    std::shared_ptr<IVideoSample> last;
    {
        std::unique_lock<std::shared_mutex> locker(videoLock);
        last = std::move(pendingConvertedSample);
    }
    if (last) {
        last->setEndTime(std::chrono::milliseconds(std::max<unsigned>(duration, unsigned(last->startTime().count()))));
        appendPicture(last);
    }
    markEnded();
}

void MoviePlayer::Impl::markEnded()
{
    // No more pictures or sound come to complete a pre-roll: what is queued is handed out as it is, or the tail of
    // a stream whose queue ran dry shortly before its end would never be shown.
    std::unique_lock<std::shared_mutex> video(videoLock);
    // Always after videoLock, as in setPosition; the opposite order in one place could deadlock
    // the two.
    std::unique_lock<std::shared_mutex> audio(audioLock);
    ended = true;
    if (!pictureQueue.empty())
        videoBuffering = false;
    audioBuffering = false;
}

void MoviePlayer::Impl::clearPictureQueue()
{
    std::unique_lock<std::shared_mutex> locker(videoLock);
    pendingPicture.reset();
    pictureQueue.clear();
    pendingConvertedSample.reset();
}

void MoviePlayer::Impl::clearAudioQueue()
{
    std::unique_lock<std::shared_mutex> locker(audioLock);
    for (AudioFrame* frame : audioQueue)
        delete frame;
    audioQueue.clear();
    audioReadOffset = 0;
}

// Replaces any timer that is there, so calling play twice leaves one timer running.
void MoviePlayer::Impl::startTimer()
{
    std::lock_guard<std::mutex> lock(timerMutex);
    timer.reset();
    timer = std::make_unique<MPTimerThread>(owner);
    timer->startFrameTimer(int(frameTimerPeriod.load()));
}

void MoviePlayer::Impl::stopTimer()
{
    std::unique_ptr<MPTimerThread> old;
    {
        std::lock_guard<std::mutex> lock(timerMutex);
        // Taken out under the lock but stopped after it, so nobody waits for timerMutex while the
        // timer ends.
        old = std::move(timer);
    }
    if (old)
        old->stopFrameTimer();
}

void MoviePlayer::Impl::play()
{
    if (!item)
        return;
    startTimer();
    {
        std::lock_guard<std::mutex> lock(item->mutex);
        item->clock.setRunning(true);
    }
    paused = false;
}

// The clock is stopped first, which fixes the time; the tick after the timer has gone then
// delivers what was due up to it, on the caller's thread.
void MoviePlayer::Impl::pause()
{
    if (item) {
        std::lock_guard<std::mutex> lock(item->mutex);
        item->clock.setRunning(false);
    }
    stopTimer();
    onFrameTimerTick();
    paused = true;
}

// Empties both ends of the pipeline and leaves the repositioning to the reading thread, so it does
// not wait for the input. The timer stops first, or a tick could refill the queues with old data.
void MoviePlayer::Impl::setPosition(unsigned ms)
{
    stopTimer();
    clearPictureQueue();
    clearAudioQueue();
    if (item) {
        {
            std::lock_guard<std::mutex> lock(item->mutex);
            item->clearBuffers();
            item->failed = false;
            item->seekPending = true;
            item->seekTargetUs = std::int64_t(ms) * 1000;
            // Makes the reading thread discard a read that was under way before this seek.
            ++item->generation;
            item->clock.restartAt(std::int64_t(ms) * 1000);
        }
        item->wake.notify_all();
    }
    {
        std::unique_lock<std::shared_mutex> video(videoLock);
        std::unique_lock<std::shared_mutex> audio(audioLock);
        // All positions start from the target together, so the stale-block test, the picture test
        // and the pre-roll measure from the same time.
        lastTapTime = audioBufferedPosition = audioPosition = lastPictureTime = position = ms;
        // From an ended stream, only a target before the duration starts playing again; otherwise
        // `ended` stays, and `finishing` with it, and the ticks remain idle.
        if (ms < duration)
            ended = false;
        finishing = ended.load();
        tapStarted = false;
        audioBuffering = true;
        videoBuffering = true;
    }
    if (gpu() && core) {
        if (video::render::ITaskManager* const tasks = core->taskManager())
            tasks->clearQueueTasks(static_cast<unsigned long>(queueId));
        // Cleared once more, since an upload that finished between the first clearing and the
        // removal of the tasks may have added an old picture.
        clearPictureQueue();
    }
    if (!paused && item) {
        startTimer();
        std::lock_guard<std::mutex> lock(item->mutex);
        item->clock.setRunning(true);
    }
}

// Copies up to `frames` interleaved sample frames and returns how many it copied; `destination`
// needs room for frames * channels floats. It returns 0 while sound is in its pre-roll.
unsigned MoviePlayer::Impl::readAudio(float* destination, unsigned frames)
{
    std::unique_lock<std::shared_mutex> locker(audioLock);
    if (audioBuffering)
        return 0;
    unsigned wanted = frames;
    while (wanted > 0 && !audioQueue.empty()) {
        AudioFrame* const frame = audioQueue.front();
        unsigned const take = std::min(frame->sampleCount() - audioReadOffset, wanted);
        core::audio::helpers::copy(destination + std::size_t(frames - wanted) * channels, frame->data(audioReadOffset),
                                   take, channels);
        audioReadOffset += take;
        wanted -= take;
        // The time of the next unread frame: in a block that starts at 2000 ms, 441 frames read at
        // 44100 Hz give 2010.
        audioPosition = frame->timeStamp() + unsigned(std::uint64_t(audioReadOffset) * 1000 / sampleRate);
        if (audioReadOffset >= frame->sampleCount()) {
            audioQueue.pop_front();
            delete frame;
            audioReadOffset = 0;
        }
    }
    if (audioQueue.empty()) {
        if (ended)
            audioPosition = duration;
        else
            audioBuffering = true;
    }
    return frames - wanted;
}

// Returns null while a pre-roll is running or no picture is queued. The caller owns the returned
// frame, as nothing here keeps it.
Frame* MoviePlayer::Impl::popNextMovieFrame()
{
    // Sound gates the pre-roll only where sound comes at all: not for HLS, and not for a stream without sound.
    if (videoBuffering || (audioBuffering && !isHls && hasAudioTrack))
        return nullptr;
    std::shared_ptr<IVideoSample> picture;
    {
        std::unique_lock<std::shared_mutex> locker(videoLock);
        // Tested again under the lock, since a seek may have emptied the queue after the test
        // above.
        if (videoBuffering || pictureQueue.empty())
            return nullptr;
        picture = std::move(pictureQueue.front());
        pictureQueue.pop_front();
        // The position is the end of the picture handed out, so it runs up to the duration with
        // the last one.
        position = unsigned(std::max<std::int64_t>(0, picture->endTime().count()));
        if (pictureQueue.empty()) {
            if (ended)
                position = duration;
            else
                videoBuffering = true;
        }
    }
    std::int64_t const start = picture->startTime().count();
    std::int64_t const end = picture->endTime().count();
    // 64-bit and never negative: a picture whose end lies before its start carries no sound.
    std::int64_t const n = std::max<std::int64_t>(0, end - start) * frameRate / 1000;
    auto* const audio = new AudioFrame(nullptr, std::uint32_t(n), frameChannels, frameRate,
                                       std::uint32_t(std::max<std::int64_t>(0, start)));
    // readAudio writes `channels` floats per sample frame, so its layout fits this buffer only
    // when the counts agree.
    if (hasAudioTrack && n > 0 && channels == frameChannels)
        readAudio(audio->data(), std::uint32_t(n));
    auto* const frame = new Frame(audio, nullptr);
    frame->videoSample = std::move(picture);
    return frame;
}

// MoviePlayer

MoviePlayer::MoviePlayer(QString url, unsigned position, core::video::ICore* core, unsigned channels,
                         unsigned sampleRate)
    : d(std::make_unique<Impl>(this, url, position, core, channels, sampleRate))
{}

MoviePlayer::~MoviePlayer()
{
    // Done while `d` is still whole, because onFrameTimerTick reaches the implementation through
    // it.
    d->teardown();
}

int MoviePlayer::error() const
{
    return d->error;
}

QString MoviePlayer::url() const
{
    return d->url;
}

bool MoviePlayer::isLoading() const
{
    return d->loading;
}

bool MoviePlayer::isAudioAvailable() const
{
    return d->hasAudioTrack;
}

void MoviePlayer::play()
{
    d->play();
}

void MoviePlayer::pause()
{
    d->pause();
}

bool MoviePlayer::isPaused() const
{
    return d->paused;
}

unsigned MoviePlayer::duration() const
{
    return d->duration;
}

QSize MoviePlayer::frameSize() const
{
    std::lock_guard<std::mutex> lock(d->infoMutex);
    return d->frameSize;
}

unsigned MoviePlayer::position() const
{
    // popNextMovieFrame and setPosition write the position under this lock.
    std::shared_lock<std::shared_mutex> locker(d->videoLock);
    return d->position;
}

void MoviePlayer::setPosition(unsigned position)
{
    d->setPosition(position);
}

Frame* MoviePlayer::popNextMovieFrame()
{
    return d->popNextMovieFrame();
}

void MoviePlayer::onFrameTimerTick()
{
    d->onFrameTimerTick();
}

} // namespace core::media::misc::mac
