#include "libcore/media/microphones/mac/device.h"

#include "libcore/audio/mix_clock.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/microphones/mac/receiver.h"
#include "platform/audio/capture.h"

#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QTextStream>

#include <stdexcept>

namespace core::media::microphone {

namespace {

platform::audio::CaptureFormat captureFormatOf(QAudioFormat const& format)
{
    platform::audio::CaptureFormat capture;
    capture.sampleFormat = format.sampleType() == QAudioFormat::Float ? platform::audio::SampleFormat::Float32LE
                                                                      : platform::audio::SampleFormat::S16LE;
    capture.channels = unsigned(format.channelCount());
    capture.rate = unsigned(format.sampleRate());
    // The mixer takes one block a period of its clock: the server hands over that much at a time, so that the
    // capture wakes once a period rather than for every few milliseconds of sound.
    capture.fragmentFrames =
        unsigned(std::uint64_t(core::audio::MixClock::kBlockFrames) * capture.rate / core::audio::MixClock::kFrameRate);
    return capture;
}

QString formatText(QAudioFormat const& format)
{
    QString text;
    QTextStream stream(&text);
    stream << format;
    return text;
}

platform::audio::CaptureSource sourceOf(QString const& deviceName)
{
    // An empty name is the system sound: what the default output plays.
    return deviceName.isEmpty() ? platform::audio::CaptureSource::defaultSinkMonitor()
                                : platform::audio::CaptureSource::described(deviceName.toStdString());
}

} // namespace

// Everything runs on the capture thread of platform/audio/capture.h, which the streams of all devices share: the
// look-up of the source, the stream's news, the receiver's conversion and the callback. The device's lock guards the
// state, which any thread may read.
class Device::Impl
{
public:
    Impl(QString const& deviceName, QAudioFormat const& format, Callback* callback)
        : deviceName(deviceName), format(format), callback(callback)
    {}

    void open();
    qint64 onData(char const* data, qint64 size);
    void started();
    void fail(int code);

    mutable QRecursiveMutex mutex;
    QString const deviceName;
    QAudioFormat const format;
    Callback* const callback;
    int state = Starting;
    int error = 0;
    Receiver receiver;
    std::unique_ptr<platform::audio::CaptureStream> audioInput;
};

void Device::Impl::open()
{
    platform::audio::CaptureListener listener;
    listener.started = [this] { started(); };
    listener.failed = [this](int code) { fail(code); };
    audioInput.reset();
    try {
        if (!receiver.isSupportedFormat(format)) {
            // A device that is not there says so first; one that is cannot give this format.
            audioInput =
                platform::audio::CaptureStream::refused(sourceOf(deviceName), NoUsableFormat, std::move(listener));
            return;
        }
        // The server converts whatever its source produces into what the stream asks for, and the stream takes
        // exactly the formats the receiver takes: the requested format is always the input format.
        receiver.setInputFormat(format);
        receiver.setOutputFormat(format);
        receiver.setDataCallback([this](char const* data, qint64 size) { return onData(data, size); });
        if (!receiver.isOpen()) {
            receiver.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        }
        VZ_LOG(P7::Info, vz::log::Channel::Audio)
            << "Creating audio input for device '" << deviceName << "' with format: " << formatText(format);
        listener.data = [this](char const* data, std::size_t size) { receiver.write(data, qint64(size)); };
        audioInput = std::make_unique<platform::audio::CaptureStream>(sourceOf(deviceName), captureFormatOf(format),
                                                                      std::move(listener));
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, vz::log::Channel::Audio)
            << "The audio input for device '" << deviceName << "' failed: " << e.what();
        fail(platform::audio::StreamFailed);
    }
}

qint64 Device::Impl::onData(char const* data, qint64 size)
{
    QMutexLocker locker(&mutex);
    callback->dataCaptured(data, size);
    return size;
}

void Device::Impl::started()
{
    QMutexLocker locker(&mutex);
    if (state == Failed) {
        return;
    }
    state = Capturing;
    callback->captureStarted();
}

void Device::Impl::fail(int code)
{
    VZ_LOG(P7::Warning, vz::log::Channel::Audio)
        << "The audio input for device '" << deviceName << "' failed with code " << code;
    QMutexLocker locker(&mutex);
    state = Failed;
    error = code;
    callback->errorOccurred(code);
}

Device::Device(QString const& deviceName, QAudioFormat const& format, Callback* callback)
{
    if (!callback) {
        throw std::invalid_argument("Callback parametr is null.");
    }
    d = new Impl(deviceName, format, callback);
    // Opened again on request, from the thread that owns the device.
    connect(this, &Device::creationRequested, this, [this] {
        {
            QMutexLocker locker(&d->mutex);
            d->state = Starting;
            d->error = 0;
        }
        d->audioInput.reset();
        d->open();
    });
    d->open();
}

Device::~Device()
{
    // Once the stream has gone no call of it runs any more.
    d->audioInput.reset();
    delete d;
}
QString Device::deviceName() const
{
    return d->deviceName;
}

QAudioFormat Device::format() const
{
    return d->format;
}

int Device::state() const
{
    QMutexLocker locker(&d->mutex);
    return d->state;
}

int Device::error() const
{
    QMutexLocker locker(&d->mutex);
    return d->error;
}

} // namespace core::media::microphone

#include "moc_device.cpp"
