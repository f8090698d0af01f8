#include "libcore/media/microphones/mac/device.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/microphones/mac/receiver.h"
#include "libcore/misc/tsan_annotations.h"
#include "platform/audio/capture.h"
#include "platform/audio/devices.h"

#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace core::media::microphone {

namespace {

// What the stream's thread gathered and the device thread has not taken yet; more than this (about two seconds of
// the largest format) means the device thread is stuck, and the oldest sound goes.
constexpr std::size_t devicePendingLimit = 2 * 384000 * 2 * 4;

platform::audio::CaptureFormat captureFormatOf(QAudioFormat const& format)
{
    platform::audio::CaptureFormat capture;
    capture.sampleFormat = format.sampleType() == QAudioFormat::Float ? platform::audio::SampleFormat::Float32LE
                                                                      : platform::audio::SampleFormat::S16LE;
    capture.channels = unsigned(format.channelCount());
    capture.rate = unsigned(format.sampleRate());
    return capture;
}

QString formatText(QAudioFormat const& format)
{
    QString text;
    QTextStream stream(&text);
    stream << format;
    return text;
}

} // namespace

class Device::Impl : public QThread
{
public:
    Impl(Device* owner, QString const& deviceName, QAudioFormat const& format, Callback* callback)
        : owner(owner), deviceName(deviceName), format(format), callback(callback)
    {
        moveToThread(this);
        pending.reserve(64 * 1024);
        drained.reserve(64 * 1024);
    }

    void run() override;
    void create();
    void createAudioInput(std::string const& source, QAudioFormat const& inputFormat);
    qint64 onData(char const* data, qint64 size);

    // On the stream's thread: hands the stream's news to the device thread and wakes it.
    void gathered(char const* data, std::size_t size);
    void streamStarted();
    void streamFailed(int code);
    void wake(std::unique_lock<std::mutex>& lock);
    // On the device thread, woken: started, the data, then a failure, in the order they happened.
    void drain();
    void fail(int code);
    void started();

    Device* owner;
    mutable QRecursiveMutex mutex;
    QString const deviceName;
    QAudioFormat const format;
    Callback* const callback;
    int state = Starting;
    int error = 0;
    std::unique_ptr<Receiver> receiver;
    std::unique_ptr<platform::audio::CaptureStream> audioInput;
    std::unique_ptr<QEventLoop> eventLoop;

    // The hand-over from the stream's thread: what it gathered since the device thread last looked, and whether a
    // wake-up is already on its way. An event counter rather than a posted Qt event wakes the device thread, so
    // that nothing is allocated per block and all that the two threads share is under this one lock.
    std::mutex pendingMutex;
    std::vector<char> pending;
    bool pendingStart = false;
    int pendingFailure = 0;
    bool wakePosted = false;
    int wakeDescriptor = -1;
    std::unique_ptr<QSocketNotifier> wakeNotifier;
    // The device thread's side of the hand-over, swapped with pending so that neither reallocates once grown.
    std::vector<char> drained;
};

void Device::Impl::run()
{
    {
        QMutexLocker locker(&mutex);
        if (!callback) {
            return;
        }
        eventLoop = std::make_unique<QEventLoop>();
    }
    QObject::connect(
        owner, &Device::creationRequested, this, [this] { create(); }, Qt::QueuedConnection);
    wakeDescriptor = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeDescriptor >= 0) {
        wakeNotifier = std::make_unique<QSocketNotifier>(wakeDescriptor, QSocketNotifier::Read);
        QObject::connect(wakeNotifier.get(), &QSocketNotifier::activated, this, [this] {
            std::uint64_t count = 0;
            [[maybe_unused]] auto const done = ::read(wakeDescriptor, &count, sizeof count);
            drain();
        });
    }
    // The sound server decides about access when the stream connects; a refusal comes back as a code then.
    create();
    eventLoop->exec();
    audioInput.reset();
    receiver.reset();
    wakeNotifier.reset();
    if (wakeDescriptor >= 0) {
        ::close(wakeDescriptor);
    }
    eventLoop.reset();
    // QThread::wait() orders this before the destructor, but ThreadSanitizer cannot see inside Qt.
    core::misc::tsan::release(this);
}

void Device::Impl::create()
{
    int code = 0;
    std::string source;
    if (deviceName.isEmpty()) {
        // The system sound: what the default output plays.
        source = platform::audio::defaultSinkMonitor();
    } else {
        std::string const wanted = deviceName.toStdString();
        for (platform::audio::DeviceInfo const& device :
             platform::audio::listDevices(platform::audio::Direction::Capture)) {
            if (device.description == wanted) {
                source = device.name;
                break;
            }
        }
    }
    if (source.empty()) {
        code = DeviceNotFound;
    } else {
        auto created = std::make_unique<Receiver>();
        if (!created->isSupportedFormat(format)) {
            code = NoUsableFormat;
        } else {
            // The server converts whatever its source produces into what the stream asks for, and the stream
            // takes exactly the formats the receiver takes: the requested format is always the input format.
            QAudioFormat const inputFormat = format;
            created->setInputFormat(inputFormat);
            created->setOutputFormat(format);
            created->setDataCallback([this](char const* data, qint64 size) { return onData(data, size); });
            audioInput.reset();
            receiver = std::move(created);
            createAudioInput(source, inputFormat);
            return;
        }
    }
    fail(code);
}

void Device::Impl::createAudioInput(std::string const& source, QAudioFormat const& inputFormat)
{
    VZ_LOG(P7::Info, "Audio") << "Creating audio input for device '" << deviceName
                              << "' with format: " << formatText(inputFormat);
    // The server has no preferred format to offer: it converts its source's sound into whatever is asked for.
    VZ_LOG(P7::Debug, "Audio") << "Device '" << deviceName << "' is the server's source '"
                               << QString::fromStdString(source) << "'";
    if (wakeDescriptor < 0) {
        VZ_LOG(P7::Error, "Audio") << "The audio input for device '" << deviceName << "' has no wake-up counter";
        fail(platform::audio::StreamFailed);
        return;
    }
    {
        // Whatever an earlier stream left belongs to it.
        std::lock_guard<std::mutex> lock(pendingMutex);
        pending.clear();
        pendingStart = false;
        pendingFailure = 0;
    }
    platform::audio::CaptureListener listener;
    listener.started = [this] { streamStarted(); };
    listener.data = [this](char const* data, std::size_t size) { gathered(data, size); };
    listener.failed = [this](int code) { streamFailed(code); };
    receiver->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    try {
        audioInput =
            std::make_unique<platform::audio::CaptureStream>(source, captureFormatOf(inputFormat), std::move(listener));
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, "Audio") << "The audio input for device '" << deviceName << "' failed: " << e.what();
        fail(platform::audio::StreamFailed);
    }
}

qint64 Device::Impl::onData(char const* data, qint64 size)
{
    QMutexLocker locker(&mutex);
    callback->dataCaptured(data, size);
    return size;
}

void Device::Impl::gathered(char const* data, std::size_t size)
{
    std::unique_lock<std::mutex> lock(pendingMutex);
    if (pending.size() + size > devicePendingLimit) {
        pending.clear();
    }
    pending.insert(pending.end(), data, data + size);
    wake(lock);
}

void Device::Impl::streamStarted()
{
    std::unique_lock<std::mutex> lock(pendingMutex);
    pendingStart = true;
    wake(lock);
}

void Device::Impl::streamFailed(int code)
{
    std::unique_lock<std::mutex> lock(pendingMutex);
    pendingFailure = code;
    wake(lock);
}

void Device::Impl::wake(std::unique_lock<std::mutex>& lock)
{
    bool const post = !wakePosted;
    wakePosted = true;
    lock.unlock();
    if (post) {
        std::uint64_t const one = 1;
        [[maybe_unused]] auto const done = ::write(wakeDescriptor, &one, sizeof one);
    }
}

void Device::Impl::drain()
{
    bool start = false;
    int failure = 0;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        drained.swap(pending);
        start = pendingStart;
        failure = pendingFailure;
        pendingStart = false;
        pendingFailure = 0;
        wakePosted = false;
    }
    if (start) {
        started();
    }
    if (receiver && !drained.empty()) {
        receiver->write(drained.data(), qint64(drained.size()));
    }
    drained.clear();
    if (failure != 0) {
        fail(failure);
    }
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
    VZ_LOG(P7::Warning, "Audio") << "The audio input for device '" << deviceName << "' failed with code " << code;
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
    d = new Impl(this, deviceName, format, callback);
    d->start(QThread::InheritPriority);
}

Device::~Device()
{
    d->quit();
    d->wait();
    core::misc::tsan::acquire(d);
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
