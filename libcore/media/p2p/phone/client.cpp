/*
 * Holds what one source shows and plays for a remote device, written by its hub and read by the
 * video and audio threads. Pictures and status pass through fields under the frame lock; sound
 * passes through an audio buffer outside that lock. Reading sound first asks the attached reader
 * for samples, which come back through pushAudioFrame(), and then drains the buffer. Crop calls
 * are forwarded to the hub.
 */
#include "libcore/media/p2p/phone/client.h"

#include "libcore/media/audio_buffer.h"
#include "libcore/media/p2p/phone/hub.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace core::media::p2p {

class Client::Impl
{
public:
    Impl(QString const& from, QString const& to, int apiVersion)
        : fromDeviceId(from), toDeviceId(to), toDeviceApiVersion(apiVersion)
    {}

    // Weak, so a client never keeps its hub alive; once the hub is gone, croppedRect() answers
    // with the default.
    std::weak_ptr<Hub> hub;
    QString const fromDeviceId;
    QString const toDeviceId;
    int const toDeviceApiVersion;
    State state = State::Idle;
    ErrorCode errorCode = ErrorCode::NoError;
    // Recursive because a caller holding lockVideoFrame() calls currentVideoFrame(), which locks
    // again on the same thread; a plain mutex would deadlock there.
    mutable QRecursiveMutex frameMutex;
    mutable QMutex readerMutex;
    bool paused = false;
    std::shared_ptr<IVideoSample> currentFrame;
    std::shared_ptr<IVideoSample> pausedFrame;
    mutable AudioBuffer audio{kAudioFrames, kAudioChannels, kAudioRate};
    channel::IAudioReader* reader = nullptr;
    std::atomic<bool> previewMode{false};
};

Client::Client(QString const& fromDeviceId, QString const& toDeviceId, int toDeviceApiVersion)
    : d(std::make_unique<Impl>(fromDeviceId, toDeviceId, toDeviceApiVersion))
{}

Client::~Client() = default;

Client::State Client::state() const
{
    QMutexLocker lock(&d->frameMutex);
    if (d->state == State::Connected && !d->currentFrame)
        return State::Connecting;
    return d->state;
}

void Client::setState(State state)
{
    bool changed = false;
    {
        QMutexLocker lock(&d->frameMutex);
        changed = d->state != state;
        d->state = state;
    }
    if (changed)
        emit stateChanged();
}

void Client::setErrorCode(ErrorCode code)
{
    ErrorCode previous;
    {
        QMutexLocker lock(&d->frameMutex);
        previous = d->errorCode;
        d->errorCode = code;
    }
    // Only the step from NoError to a failure posts the signal: a second, different failure just
    // replaces the stored code, and reset() arms it again.
    if (previous == ErrorCode::NoError && code != ErrorCode::NoError)
        QMetaObject::invokeMethod(this, &Client::didFail, Qt::QueuedConnection);
}

Client::ErrorCode Client::errorCode() const
{
    QMutexLocker lock(&d->frameMutex);
    return d->errorCode;
}

QString Client::fromDeviceId() const
{
    return d->fromDeviceId;
}

QString Client::toDeviceId() const
{
    return d->toDeviceId;
}

int Client::toDeviceApiVersion() const
{
    return d->toDeviceApiVersion;
}

void Client::play()
{
    QMutexLocker lock(&d->frameMutex);
    d->paused = false;
    d->pausedFrame.reset();
}

void Client::pause()
{
    QMutexLocker lock(&d->frameMutex);
    // A second pause() must not reach the assignment below, or the frozen picture would jump to a
    // newer frame.
    if (d->paused)
        return;
    d->paused = true;
    d->pausedFrame = d->currentFrame;
}

bool Client::isPaused() const
{
    QMutexLocker lock(&d->frameMutex);
    return d->paused;
}

void Client::lockVideoFrame() const
{
    d->frameMutex.lock();
}

void Client::unlockVideoFrame() const
{
    d->frameMutex.unlock();
}

std::shared_ptr<IVideoSample> Client::currentVideoFrame() const
{
    QMutexLocker lock(&d->frameMutex);
    return d->paused ? d->pausedFrame : d->currentFrame;
}

void Client::setCurrentVideoFrame(std::shared_ptr<IVideoSample> const& frame)
{
    QMutexLocker lock(&d->frameMutex);
    // Updated during a pause too, so play() resumes with the newest picture, not the frozen one.
    d->currentFrame = frame;
}

void Client::readAudioFrame(float* out, unsigned frames) const
{
    if (errorCode() != ErrorCode::NoError)
        return;
    {
        // Held for the whole pull, so setAudioReader(nullptr) returns only when no pull is running
        // and the old reader can go away. The pull comes before the read so that sound delivered
        // within it is already in this call's output.
        QMutexLocker lock(&d->readerMutex);
        if (d->reader)
            d->reader->signalNeedSamplesCount(frames);
    }
    d->audio.read(out, frames);
}

void Client::setAudioReader(channel::IAudioReader* reader)
{
    QMutexLocker lock(&d->readerMutex);
    d->reader = reader;
}

void Client::pushAudioFrame(float const* samples, unsigned frames)
{
    if (isPaused())
        return;
    d->audio.write(samples, frames);
}

void Client::mutePlayout(bool muted)
{
    QMutexLocker lock(&d->readerMutex);
    if (d->reader)
        d->reader->mutePlayout(muted);
}

unsigned Client::bufferedAudioFrames() const
{
    return d->audio.availableFrames();
}

QRectF Client::croppedRect() const
{
    if (auto const hub = d->hub.lock())
        return hub->croppedRect();
    return Hub::defaultCroppedRect();
}

void Client::setCroppedRect(QRectF const& rect)
{
    if (auto const hub = d->hub.lock())
        hub->setCroppedRect(rect);
}

void Client::reset()
{
    setErrorCode(ErrorCode::NoError);
    bool changed = false;
    {
        QMutexLocker lock(&d->frameMutex);
        changed = d->state != State::Idle;
        d->state = State::Idle;
        d->currentFrame.reset();
        d->pausedFrame.reset();
    }
    if (changed)
        emit stateChanged();
}

bool Client::isPreviewMode() const
{
    return d->previewMode;
}

void Client::setPreviewMode(bool preview)
{
    // The new value is stored before the signal, since the hub's directly connected slot reads
    // isPreviewMode() back from its clients. Setting the same value again emits nothing.
    if (d->previewMode.exchange(preview) != preview)
        emit previewModeChanged(preview);
}

void Client::setParent(std::shared_ptr<Hub> const& hub)
{
    d->hub = hub;
}

} // namespace core::media::p2p

#include "moc_client.cpp"
