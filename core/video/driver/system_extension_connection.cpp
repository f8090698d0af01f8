#include "core/video/driver/system_extension_connection.h"
#include "core/video/driver/system_extension_installer.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/misc/process.h"
#include "platform/cmio/client.h"
#include "platform/cmio/little_endian.h"
#include "platform/cmio/other_producer.h"
#include "platform/cmio/protocol.h"
#include "platform/media/pixel_buffer_pool.h"
#include "platform/media/sample_buffer.h"

#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <set>

#include <unistd.h>

namespace core::video::driver {

namespace {

namespace cmio = platform::cmio;
namespace pm = platform::media;

// The extension's own mappings and the frame header count rows of whole 64-byte lines.
constexpr std::size_t kFrameRowAlignment = 64;
// More than the link ever has out at once (the one queued frame, the one being written, one on its way back).
constexpr std::size_t kFreeFrameBuffers = 4;

constexpr vz::log::Channel kModule = vz::log::Channel::VirtualCamera;

constexpr cmio::Selector kClientsSelector = cmio::makeFourCC('c', 'l', 'i', 'e');
constexpr cmio::Selector kForceResolutionSelector = cmio::makeFourCC('f', 'o', 'r', 'e');
constexpr cmio::Selector kFrameRateSelector = cmio::makeFourCC('r', 'a', 't', 'e');
constexpr cmio::Selector kCameraNameSelector = cmio::makeFourCC('n', 'a', 'm', 'e');

// 'clie': 32 packed little-endian records of pid, width, height (uint32 each), fps (float64), reserved (uint32).
constexpr std::size_t kClientRecordSize = 24;
constexpr std::size_t kClientRecordCount = 32;
constexpr std::size_t kClientsSize = kClientRecordSize * kClientRecordCount;
// 'fore': width, height, force (uint32 each).
constexpr std::size_t kForceResolutionSize = 12;

// System processes that open cameras without being applications of the user; they never count as clients.
std::array<char const*, 3> const kRejectedClientPaths = {
    "/System/Library/CoreServices/ControlCenter.app/Contents/MacOS/ControlCenter",
    "/usr/libexec/avconferenced",
    "/usr/libexec/PerfPowerServices",
};

cmio::PropertyAddress globalAddress(cmio::Selector selector)
{
    return cmio::PropertyAddress{selector, cmio::scopeGlobal, 0};
}

using platform::cmio::little_endian::load32;
using platform::cmio::little_endian::store32;

double loadDouble(std::uint8_t const* p)
{
    std::uint64_t const bits = std::uint64_t(load32(p)) | std::uint64_t(load32(p + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string bundleId()
{
    return cameraExtensionBundleId().toStdString();
}

bool isRejectedClient(std::int32_t pid)
{
    QString const path = misc::process::filePath(static_cast<unsigned long>(pid));
    for (char const* rejected : kRejectedClientPaths) {
        if (path == QLatin1String(rejected))
            return true;
    }
    return false;
}

// A property of any size, for the object lists and the identifier.
bool readWhole(cmio::ClientConnection& client, cmio::ObjectId object, cmio::Selector selector,
               std::vector<std::uint8_t>& value)
{
    std::uint32_t size = 0;
    if (client.getPropertyDataSize(object, globalAddress(selector), &size) != cmio::status::ok)
        return false;
    value.assign(size, 0);
    std::uint32_t used = 0;
    if (client.getPropertyData(object, globalAddress(selector), size, &used, value.data()) != cmio::status::ok)
        return false;
    value.resize(used);
    return true;
}

std::vector<cmio::ObjectId> readIds(cmio::ClientConnection& client, cmio::ObjectId object, cmio::Selector selector)
{
    std::vector<std::uint8_t> value;
    std::vector<cmio::ObjectId> ids;
    if (!readWhole(client, object, selector, value))
        return ids;
    for (std::size_t offset = 0; offset + 4 <= value.size(); offset += 4)
        ids.push_back(load32(value.data() + offset));
    return ids;
}

} // namespace

struct SystemExtensionConnection::Impl
{
    QString deviceName;
    bool sinkStarted = false;
    cmio::ObjectId deviceId = 0;
    cmio::ObjectId sinkStreamId = 0;
    std::shared_ptr<pm::PixelBufferPool> pixelBufferPool;
    std::shared_ptr<cmio::SimpleQueue> queue;
    // The link to the extension, opened by start().
    std::unique_ptr<cmio::ClientConnection> client;
    // Set by the extension's notification that 'clie' changed; taken by takeClientsChanged().
    bool clientsChanged = false;
    // The same for 'hold', and the last event of it taken (kept across starts: the extension's answer stays).
    bool otherProducerChanged = false;
    cmio::OtherProducer lastOtherProducer;
    bool log = true;
    // The selectors whose last read failed: an extension that does not answer (stopped, say) is asked again and
    // again, and the same failure is logged once, not at every try.
    std::set<cmio::Selector> failingReads;

    void readFailed(cmio::Selector selector, char const* what, int result)
    {
        if (!failingReads.insert(selector).second)
            return;
        VZ_LOG(P7::Error, kModule) << "Unable to read property " << selector << what << result;
    }

    void initSink(cmio::ObjectId device, cmio::ObjectId sinkStream)
    {
        // Nothing needs to happen when the queue changes: frames are offered as they come and a full queue
        // refuses them.
        int result = client->copyBufferQueue(
            sinkStream, [] {}, &queue);
        if (result != cmio::status::ok) {
            if (log)
                VZ_LOG(P7::Info, kModule) << "Error starting stream " << result;
            queue.reset();
            return;
        }
        result = client->startStream(device, sinkStream);
        if (result != cmio::status::ok) {
            if (log)
                VZ_LOG(P7::Info, kModule) << "Error starting sink stream: " << result;
            queue.reset();
            return;
        }
        if (log)
            VZ_LOG(P7::Info, kModule) << "Sink stream has been started";
        sinkStarted = true;
    }

    std::vector<std::uint8_t> readProperty(cmio::ObjectId device, cmio::Selector selector, std::size_t expectedSize)
    {
        if (device == 0 || !client)
            return {};
        auto const address = globalAddress(selector);
        std::uint32_t size = 0;
        int result = client->getPropertyDataSize(device, address, &size);
        if (result != cmio::status::ok) {
            readFailed(selector, " size ", result);
            return {};
        }
        std::vector<std::uint8_t> data(size, 0);
        // The extension fills the value in answer to a write of its size; the result of the write does not
        // matter, the read that follows tells.
        client->setPropertyData(device, address, size, data.data());
        std::uint32_t used = 0;
        result = client->getPropertyData(device, address, size, &used, data.data());
        if (result != cmio::status::ok || used != expectedSize) {
            readFailed(selector, " ", result);
            return {};
        }
        failingReads.erase(selector);
        return data;
    }

    int writeProperty(cmio::ObjectId device, cmio::Selector selector, void const* data, std::uint32_t size)
    {
        if (device == 0 || !client || !client->isConnected())
            return cmio::status::peerGone;
        auto const address = globalAddress(selector);
        // The settable question answers unknownProperty for a property the device lacks, and tells a slow
        // extension (timedOut) from one that says no.
        bool settable = false;
        int result = client->isPropertySettable(device, address, &settable);
        if (result == cmio::status::unknownProperty) {
            VZ_LOG(P7::Error, kModule) << "No property " << selector;
            return result;
        }
        // An extension too busy to answer in time is asked again by the driver: that is worth a warning, not an
        // error.
        if (result == cmio::status::timedOut) {
            VZ_LOG(P7::Warning, kModule) << "Property " << selector << ": the extension did not answer in time";
            return result;
        }
        if (result != cmio::status::ok || !settable) {
            VZ_LOG(P7::Error, kModule) << "Property not settable " << selector;
            return result != cmio::status::ok ? result : cmio::status::notSettable;
        }
        result = client->setPropertyData(device, address, size, data);
        if (result == cmio::status::timedOut)
            VZ_LOG(P7::Warning, kModule) << "Property " << selector << ": the extension did not answer in time";
        else if (result != cmio::status::ok)
            VZ_LOG(P7::Error, kModule) << "Property " << selector << " set failed " << result;
        return result;
    }

    int enqueue(QImage const& frame)
    {
        int const width = frame.width();
        int const height = frame.height();
        if (!pixelBufferPool || pixelBufferPool->width() != width || pixelBufferPool->height() != height) {
            pixelBufferPool.reset();
            if (width < 1 || height < 1 || unsigned(width) > cmio::protocol::maxFrameDimension ||
                unsigned(height) > cmio::protocol::maxFrameDimension) {
                VZ_LOG(P7::Info, kModule) << "Error creating pixel buffer pool: frame of " << width << " x " << height;
                return cmio::status::invalidArgument;
            }
            pm::PixelBufferPool::Options options;
            options.storage = pm::PixelBufferPool::Storage::SharedMemory;
            options.maximalFreeBuffers = kFreeFrameBuffers;
            options.rowAlignment = kFrameRowAlignment;
            pixelBufferPool = pm::PixelBufferPool::create(cmio::pixelFormatBGRA, width, height, options);
        }

        pm::Ref<pm::PixelBuffer> pixelBuffer;
        try {
            pixelBuffer = pm::Ref<pm::PixelBuffer>::adopt(pixelBufferPool->createPixelBuffer());
        } catch (std::exception const& error) {
            VZ_LOG(P7::Info, kModule) << "Error getting pixel buffer: " << error.what();
            return cmio::status::allocationFailed;
        }

        // The only copy of the frame on its way to the extension; the buffer's rows may be longer than the
        // frame's, so they are copied one by one.
        pixelBuffer->lockBaseAddress(pm::PixelBuffer::LockMode::ReadWrite);
        std::uint8_t* target = pixelBuffer->baseAddress();
        std::size_t const targetStride = pixelBuffer->bytesPerRow();
        std::size_t const rowBytes = std::size_t(width) * 4;
        for (int row = 0; row < height; ++row)
            std::memcpy(target + targetStride * std::size_t(row), frame.constScanLine(row), rowBytes);
        pixelBuffer->unlockBaseAddress(pm::PixelBuffer::LockMode::ReadWrite);

        auto sample = pm::Ref<pm::SampleBuffer>::adopt(pm::SampleBuffer::createForPixelBuffer(
            pixelBuffer.get(), pm::MediaTime::make(cmio::hostTimeNanoseconds(), 1000000000)));
        // From a successful enqueue on the sample is the queue's; a refused one is released here.
        int const result = queue->enqueue(sample);
        if (result != cmio::status::ok) {
            VZ_LOG(P7::Info, kModule) << "Error while enqueueing sample pixel buffer: " << result;
            sample = {};
        }
        return result;
    }
};

SystemExtensionConnection::SystemExtensionConnection(QString const& deviceName) : d(std::make_unique<Impl>())
{
    d->deviceName = deviceName;
}

SystemExtensionConnection::~SystemExtensionConnection()
{
    stop();
}

bool SystemExtensionConnection::start(bool log)
{
    // A start after a stop (the driver retries while the extension is away) begins from nothing.
    stop();
    d->deviceId = 0;
    d->sinkStreamId = 0;
    d->log = log;

    if (log)
        VZ_LOG(P7::Info, kModule) << "Starting connection to extension";

    d->client = std::make_unique<cmio::ClientConnection>();
    Impl* impl = d.get();
    // Runs on this connection's thread, inside whichever call takes the notification in.
    d->client->setPropertiesChangedHandler([impl](cmio::ObjectId object, std::vector<cmio::Selector> const& selectors) {
        if (object != impl->deviceId)
            return;
        if (std::find(selectors.begin(), selectors.end(), kClientsSelector) != selectors.end())
            impl->clientsChanged = true;
        if (std::find(selectors.begin(), selectors.end(), cmio::otherProducerSelector) != selectors.end())
            impl->otherProducerChanged = true;
    });
    std::vector<cmio::CaptureDevice> devices;
    if (d->client->connect(bundleId()) == cmio::status::ok)
        d->client->externalVideoDevices(&devices);
    cmio::CaptureDevice const* captureDevice = nullptr;
    for (auto const& device : devices) {
        if (QString::fromStdString(device.localizedName) == d->deviceName) {
            captureDevice = &device;
            break;
        }
    }
    if (!captureDevice) {
        if (log)
            VZ_LOG(P7::Info, kModule) << "Error while connection to extension is starting: can't get device";
        return false;
    }

    for (cmio::ObjectId device : readIds(*d->client, cmio::systemObject, cmio::selector::devices)) {
        std::vector<std::uint8_t> uid;
        if (readWhole(*d->client, device, cmio::selector::deviceUID, uid) &&
            std::string(uid.begin(), uid.end()) == captureDevice->uniqueId) {
            d->deviceId = device;
            break;
        }
    }
    if (d->deviceId == 0) {
        if (log)
            VZ_LOG(P7::Info, kModule) << "Error while connection to extension is starting: cmioDevice is not found";
        return false;
    }

    auto const streams = readIds(*d->client, d->deviceId, cmio::selector::streams);
    if (streams.size() != 2) {
        if (log)
            VZ_LOG(P7::Info, kModule) << "Error while connection to extension is starting: sink stream is not found";
        return false;
    }
    d->sinkStreamId = streams[1];
    d->initSink(d->deviceId, d->sinkStreamId);
    // Whatever the list was before, the one of this connection is read anew; so is the word on another program,
    // which the extension wrote as this connection came if another one held the camera then.
    d->clientsChanged = true;
    d->otherProducerChanged = true;
    // A sink that was found but did not start would drop every frame: the caller is told, and tries again.
    return d->sinkStarted;
}

void SystemExtensionConnection::stop()
{
    if (d->sinkStarted) {
        // A link already gone has no sink to stop.
        if (d->client->isConnected()) {
            int const result = d->client->stopStream(d->deviceId, d->sinkStreamId);
            VZ_LOG(P7::Info, kModule) << "Stop sink stream: " << result;
        }
        d->sinkStarted = false;
    }
    d->queue.reset();
    d->pixelBufferPool.reset();
}

std::vector<ClientInfo> SystemExtensionConnection::clientsInfo()
{
    std::vector<ClientInfo> clients;
    readClientsInfo(clients);
    return clients;
}

bool SystemExtensionConnection::readClientsInfo(std::vector<ClientInfo>& result)
{
    std::vector<ClientInfo> clients;
    auto const data = d->readProperty(d->deviceId, kClientsSelector, kClientsSize);
    if (data.empty())
        return false;
    for (std::size_t index = 0; index < kClientRecordCount; ++index) {
        std::uint8_t const* record = data.data() + index * kClientRecordSize;
        auto const pid = std::int32_t(load32(record));
        if (pid == 0 || isRejectedClient(pid))
            continue;
        ClientInfo info;
        info.index = std::int32_t(index);
        info.pid = pid;
        info.width = std::int32_t(load32(record + 4));
        info.height = std::int32_t(load32(record + 8));
        info.fps = float(loadDouble(record + 12));
        info.reserved = std::int32_t(load32(record + 20));
        clients.push_back(info);
    }
    result = std::move(clients);
    return true;
}

int SystemExtensionConnection::sendImage(std::shared_ptr<media::ImageSample> const& image)
{
    if (!d->queue || !d->sinkStarted)
        return cmio::status::notStarted;
    if (!image)
        return cmio::status::invalidArgument;
    QImage const& frame = image->image();
    // The sink carries bytes B, G, R, A: the 32-bit formats of the engine's frames, whatever their alpha.
    if (frame.isNull() || (frame.format() != QImage::Format_ARGB32 && frame.format() != QImage::Format_RGB32 &&
                           frame.format() != QImage::Format_ARGB32_Premultiplied))
        return cmio::status::invalidArgument;
    return d->enqueue(frame);
}

bool SystemExtensionConnection::isRunning() const
{
    return d->sinkStarted && d->client && d->client->isConnected();
}

int SystemExtensionConnection::descriptor() const
{
    return d->client ? d->client->descriptor() : -1;
}

bool SystemExtensionConnection::processIncoming()
{
    return d->client && d->client->processIncoming() == cmio::status::ok;
}

bool SystemExtensionConnection::takeClientsChanged()
{
    bool const changed = d->clientsChanged;
    d->clientsChanged = false;
    return changed;
}

bool SystemExtensionConnection::isSinkFree()
{
    return isRunning() && d->queue && d->queue->count() == 0;
}

int SystemExtensionConnection::takeSinkRefusal()
{
    return d->queue ? d->queue->takeRefusal() : cmio::status::ok;
}

bool SystemExtensionConnection::takeOtherProducer(OtherCameraProducer& producer)
{
    if (!d->otherProducerChanged || d->deviceId == 0 || !d->client || !d->client->isConnected())
        return false;
    d->otherProducerChanged = false;
    std::vector<std::uint8_t> value;
    cmio::OtherProducer event;
    // An extension without the property has nothing to say.
    if (!readWhole(*d->client, d->deviceId, cmio::otherProducerSelector, value) ||
        !cmio::OtherProducer::decode(value, event))
        return false;
    // Events of another run of the main program (the extension keeps its last one) are not this process's news.
    if (event.kind == cmio::OtherProducer::none || event.mainPid != std::int32_t(::getpid()))
        return false;
    cmio::OtherProducer const& last = d->lastOtherProducer;
    if (event.serial == last.serial && event.kind == last.kind && event.pid == last.pid)
        return false;
    d->lastOtherProducer = event;
    producer.pid = event.pid;
    producer.executable = event.executable;
    producer.cutOff = event.kind == cmio::OtherProducer::cutOff;
    return true;
}

int SystemExtensionConnection::forceOutputResolution(unsigned width, unsigned height, bool force)
{
    if (d->deviceId == 0)
        return cmio::status::peerGone;
    std::uint8_t record[kForceResolutionSize] = {};
    if (force) {
        store32(record, width);
        store32(record + 4, height);
        store32(record + 8, 1);
    }
    return d->writeProperty(d->deviceId, kForceResolutionSelector, record, kForceResolutionSize);
}

int SystemExtensionConnection::setOutputFrameRate(unsigned framesPerSecond)
{
    if (d->deviceId == 0)
        return cmio::status::peerGone;
    // 'rate': frames per second (uint32).
    std::uint8_t record[4] = {};
    store32(record, framesPerSecond);
    return d->writeProperty(d->deviceId, kFrameRateSelector, record, sizeof record);
}

int SystemExtensionConnection::setCameraName(std::string const& name)
{
    if (d->deviceId == 0)
        return cmio::status::peerGone;
    return d->writeProperty(d->deviceId, kCameraNameSelector, name.data(), std::uint32_t(name.size()));
}

} // namespace core::video::driver
