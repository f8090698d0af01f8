/*
 * Joins the web-video back-end to the layer, with the mixer setting the pace. readAudio pops
 * buffered frames as it uses up their sound and publishes the frame in use with its read offset
 * under the lock; draw and currentFrame take a shared copy of that frame under the same lock. The
 * picture therefore advances only while sound is being read and the source is not paused. State,
 * errors, duration and position are asked of the back-end on each call.
 */
#include "libcore/video/source/youtube_source.h"

#include "libcore/audio/helpers.h"
#include "libcore/media/audio_frame.h"
#include "libcore/media/frame.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/youtube/youtube.h"
#include "libcore/media/youtube/youtube_quality.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/source/croppable_source_impl.h"
#include "libcore/video/source/info/youtube_info.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace core::video::source {
namespace {

// The back-end's states.
constexpr int kWebVideoLoading = 0;
// These numbers do not line up with Source::State, where 1 is Ready and 2 is Failed, so a back-end
// state has to be mapped as state() does and cannot be cast.
constexpr int kWebVideoFailed = 1;
constexpr int kWebVideoReady = 2;

constexpr unsigned int kWebVideoChannels = 2;

// The media error values the back-end reports (core::media::Error numbering), as the user reads them.
QString webVideoErrorText(int error)
{
    // A value outside 9 to 16 gives an empty string, for which drawForUser draws nothing.
    switch (error) {
    case 9:
        return QCoreApplication::translate("Youtube", "Video is not available for current movie file.");
    case 10:
        return QCoreApplication::translate("Youtube", "Movie file does not exist.");
    case 11:
        return QCoreApplication::translate("Youtube", "Decode failed.");
    case 12:
        return QCoreApplication::translate("Youtube", "Invalid source media.");
    case 13:
        return QCoreApplication::translate("Youtube", "Movie file format not recognized.");
    case 14:
        return QCoreApplication::translate("Youtube", "File failed to parse.");
    case 15:
        return QCoreApplication::translate("Youtube", "Decoder not found.");
    case 16:
        return QCoreApplication::translate("Youtube", "Encoder not found.");
    default:
        return {};
    }
}

// Sound this source can read: interleaved stereo with at least one sample frame.
media::AudioFrame const* webVideoSoundOf(std::shared_ptr<media::Frame> const& frame)
{
    media::AudioFrame const* audio = frame ? frame->audioFrame() : nullptr;
    // Null stands for no frame, no sound, another channel count or an empty block, so callers need
    // one test only. The pointer belongs to the frame: it is good only as long as the caller holds
    // that frame.
    return audio && audio->channels() == kWebVideoChannels && audio->sampleCount() > 0 ? audio : nullptr;
}

// The frame lock, with the ordering it gives made visible to ThreadSanitizer, which cannot see inside Qt.
class WebVideoFrameLocker
{
public:
    explicit WebVideoFrameLocker(QMutex* mutex) : m_locker(mutex), m_mutex(mutex)
    {
        core::misc::tsan::acquire(m_mutex);
    }
    // The body runs before the members are destroyed, so the release is noted while the mutex is
    // still held, just as the acquire is noted after it was locked.
    ~WebVideoFrameLocker() { core::misc::tsan::release(m_mutex); }
    WebVideoFrameLocker(WebVideoFrameLocker const&) = delete;
    WebVideoFrameLocker& operator=(WebVideoFrameLocker const&) = delete;

private:
    QMutexLocker m_locker;
    QMutex* const m_mutex;
};

} // namespace

struct Youtube::Impl : public CroppableSourceImpl
{
    Impl(info::CropInfo* cropInfo, QString const& url, media::YoutubeQuality quality, ICore* core)
        : CroppableSourceImpl(cropInfo), videoCore(core), backEnd(url, quality, core)
    {}

    std::shared_ptr<media::IVideoSample> currentSample() const
    {
        // Returns a shared copy, so the caller can draw without the lock even if readAudio moves
        // on to another frame meanwhile.
        WebVideoFrameLocker locker(&lock);
        return currentFrame ? currentFrame->videoSample : nullptr;
    }

    std::atomic<bool> paused{false};
    mutable QMutex lock;
    std::shared_ptr<media::Frame> currentFrame; // the frame whose sound is being read
    unsigned int readOffset = 0;                // sample frames of the current frame's sound already read
    ICore* const videoCore;
    // Declared last, so it is destroyed first, while the lock and the current frame still exist.
    media::youtube::Youtube backEnd;
};

media::YoutubeQuality Youtube::qualityOf(std::int32_t value)
{
    switch (value) {
    case 0:
        return media::YoutubeQuality::Low;
    case 1:
        return media::YoutubeQuality::Standard;
    default:
        return media::YoutubeQuality::High;
    }
}

// The descriptor is copied into the base, not moved, because the arguments for Impl still read it.
// A null one gives no crop info, an empty address and the value 2, which qualityOf turns into
// High.
Youtube::Youtube(ICore* core, QSharedPointer<info::YoutubeInfo> info, int id)
    : Source(core, info, id),
      d(std::make_unique<Impl>(info ? info->cropInfo() : nullptr, info ? info->url() : QString(),
                               qualityOf(info ? static_cast<std::int32_t>(info->quality()) : 2), core))
{
    qDebug("core::video::source::Youtube::Youtube()");
    std::fflush(stderr);
}

Youtube::~Youtube()
{
    // Done by hand so that the back-end is gone before the line below is logged.
    d.reset();
    qDebug("core::video::source::Youtube::~Youtube()");
    std::fflush(stderr);
}

int Youtube::state() const
{
    switch (d->backEnd.state()) {
    case kWebVideoLoading:
        return Loading;
    case kWebVideoReady:
        return Ready;
    case kWebVideoFailed:
    // An unknown state counts as failed; draw treats it the same way and paints noise.
    default:
        return Failed;
    }
}

void Youtube::play()
{
    d->paused = false;
    d->backEnd.play();
}

void Youtube::pause()
{
    // The flag goes first, so the mixer's next read is silent without waiting for the back-end. A
    // read already past its check still finishes its buffer.
    d->paused = true;
    d->backEnd.pause();
}

bool Youtube::isPaused() const
{
    // The back-end's answer, not the flag: that one exists for readAudio.
    return d->backEnd.isPaused();
}

void Youtube::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    // Read once, so that both comparisons judge the same state even if it changes meanwhile.
    int const backEndState = d->backEnd.state();
    if (backEndState != kWebVideoLoading && backEndState != kWebVideoReady) {
        if (painter)
            painter->drawNoise(target, paintedRect);
        return;
    }
    std::shared_ptr<media::IVideoSample> const frame = d->currentSample();
    if (!frame)
        return; // the layer stays empty while the video opens or buffers
    drawCroppedFrame(painter, target, frame, croppedRect(), sourceSize, paintedRect);
}

void Youtube::drawForUser(QPainter* painter, QRectF const& rect)
{
    QString const text = errorMessage();
    if (!text.isEmpty())
        drawMessage(painter, rect, text);
}

QString Youtube::errorMessage() const
{
    return webVideoErrorText(d->backEnd.error());
}

void Youtube::readAudio(float* buffer, unsigned int frames)
{
    if (!buffer)
        return;
    // The whole buffer is silenced first, so every way out below, paused or short of frames,
    // leaves valid samples behind.
    std::fill(buffer, buffer + std::size_t(frames) * kWebVideoChannels, 0.0f);
    if (d->paused)
        return;

    std::shared_ptr<media::Frame> frame;
    unsigned int offset = 0;
    {
        WebVideoFrameLocker locker(&d->lock);
        frame = d->currentFrame;
        offset = d->readOffset;
    }
    // Only this thread changes the current frame, so the copies above stay true while the sound is copied.
    while (frames > 0) {
        media::AudioFrame const* audio = webVideoSoundOf(frame);
        if (!audio || offset >= audio->sampleCount()) {
            // When nothing is buffered, the current frame and offset stay as they were: the
            // picture remains, and the next read tries to pop again.
            std::shared_ptr<media::Frame> next = d->backEnd.popBufferedFrame();
            if (!next)
                break; // the rest stays silent
            frame = std::move(next);
            offset = 0;
            audio = webVideoSoundOf(frame);
            if (!audio) {
                // A frame without sound is shown for no time at all: the next one is heard.
                WebVideoFrameLocker locker(&d->lock);
                // Published although it has no sound, so if nothing follows it stays the picture
                // shown. The next read finds no sound in it and pops again.
                d->currentFrame = frame;
                d->readOffset = 0;
                continue;
            }
        }
        // At least 1 here, since the offset lies below the sample count and frames is above 0, so
        // the loop makes progress. Example: 1024 frames are wanted and the current block has 1000
        // with 800 read. The first round copies 200, the next pops a block of 1000 and copies 824,
        // leaving the offset at 824.
        unsigned int const count = std::min(audio->sampleCount() - offset, frames);
        core::audio::helpers::copy(buffer, audio->data(offset), count, kWebVideoChannels);
        offset += count;
        {
            // Frame and offset change together under one lock, and only after the copy. An offset
            // equal to the sample count is allowed: it makes the next round pop a new frame.
            WebVideoFrameLocker locker(&d->lock);
            d->currentFrame = frame;
            d->readOffset = offset;
        }
        buffer += std::size_t(count) * kWebVideoChannels;
        frames -= count;
    }
}

unsigned int Youtube::duration() const
{
    return d->backEnd.duration();
}

void Youtube::setPosition(float position)
{
    // A fraction outside 0 to 1 (or not a number) would make the conversion to unsigned undefined.
    float const fraction = position > 0.0f ? std::min(position, 1.0f) : 0.0f;
    // The result is cut to a whole number: 0.25 of a duration of 200001 gives 50000. While the
    // duration is 0, the target is 0 whatever the fraction.
    d->backEnd.setPosition(static_cast<unsigned int>(fraction * static_cast<float>(d->backEnd.duration())));
}

float Youtube::position() const
{
    unsigned int const duration = d->backEnd.duration();
    // Avoids 0 / 0, which would give callers a NaN instead of a fraction.
    if (duration == 0)
        return 0.0f;
    return static_cast<float>(d->backEnd.position()) / static_cast<float>(duration);
}

bool Youtube::hasAudio() const
{
    return d->backEnd.hasAudio();
}

std::shared_ptr<media::IVideoSample> Youtube::currentFrame() const
{
    return d->currentSample();
}

QSize Youtube::frameSize() const
{
    // Comes from the back-end rather than the current frame, so it does not depend on readAudio
    // having published one.
    return d->backEnd.frameSize();
}

QRectF Youtube::croppedRect() const
{
    return d->CroppableSourceImpl::croppedRect();
}

void Youtube::setCroppedRect(QRectF const& rect)
{
    d->CroppableSourceImpl::setCroppedRect(rect);
}

} // namespace core::video::source

#include "moc_youtube_source.cpp"
