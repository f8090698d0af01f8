#include "core/video/driver/driver.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/feature_video_device.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/video/interfaces/i_core.h"
#include "platform/video_daemon/daemon_port.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTextStream>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace core::video::driver {

namespace {

namespace daemon = platform::video_daemon;
using daemon::Status;

constexpr vz::log::Channel logModule = vz::log::Channel::VirtualCamera;

// The routines of the daemon's MIG subsystem; a reply's id is the request's plus 100.
enum Routine : std::uint32_t
{
    VZVideoDeviceConnect = 2016,
    VZVideoDeviceDisconnect = 2017,
    VZVideoDeviceStartStream = 2018,
    VZVideoDeviceStopStream = 2019,
    VZVideoDeviceGetDeviceClients = 2020,
    VZVideoDeviceGetDeviceClientsExt = 2021,
};

constexpr std::uint32_t copySend = 0x13;
// Copy send to the destination, a send-once reply right.
constexpr std::uint32_t requestBits = copySend | (0x15u << 8);
constexpr std::uint32_t complexBit = 0x80000000u;
constexpr std::size_t ndrSize = 8;
// Header, NDR record, return code.
constexpr std::size_t replyBase = daemon::headerSize + ndrSize + 4;
constexpr std::size_t clientRecordSize = 24;
constexpr auto replyTime = std::chrono::seconds(2);
constexpr auto sendTime = std::chrono::milliseconds(100);
constexpr int maxConnectRetries = 4;

std::vector<std::uint8_t> message(std::size_t size, std::uint32_t bits, std::uint32_t remote, std::uint32_t id)
{
    std::vector<std::uint8_t> bytes(size, 0);
    daemon::putU32(bytes, 0, bits);
    daemon::putU32(bytes, 4, static_cast<std::uint32_t>(size));
    daemon::putU32(bytes, 8, remote);
    daemon::putU32(bytes, 20, id);
    return bytes;
}

std::vector<std::uint8_t> request(std::size_t bodySize, std::uint32_t remote, Routine routine)
{
    auto bytes = message(daemon::headerSize + bodySize, requestBits, remote, routine);
    if (bodySize >= ndrSize)
        bytes[daemon::headerSize + 4] = 1; // NDR record: little-endian integers.
    return bytes;
}

std::uint32_t frameRateCode(std::uint32_t fps)
{
    std::uint32_t bit = 0x20;
    switch (fps) {
    case 5:
        bit = 0x01;
        break;
    case 10:
        bit = 0x02;
        break;
    case 15:
        bit = 0x04;
        break;
    case 20:
        bit = 0x08;
        break;
    case 25:
        bit = 0x10;
        break;
    case 60:
        bit = 0x40;
        break;
    default:
        break;
    }
    return 0x20000u | bit;
}

// The frame's bytes in a sealed memory file, the stand-in for out-of-line memory; -1 when it cannot be made.
int pixelFile(std::uint8_t const* data, std::size_t size)
{
    int const fd = ::memfd_create("vz-driver-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    std::size_t done = 0;
    while (done < size) {
        ssize_t const written = ::write(fd, data + done, size - done);
        if (written <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(written);
    }
    ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

} // namespace

struct Driver::Impl
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t fps = 30;
    std::uint32_t pixelFormat = media::pixelFormatToMacPixelFormat(media::PixelFormat::ARGB32);
    std::uint8_t force = 0;
    std::uint8_t rotateVertical = 0;
    std::uint32_t connection = 0;
    std::uint32_t stream = 0;
    ICore* videoCore = nullptr;
    std::string serviceName;
    std::unique_ptr<daemon::Port> port;
    // A restore in progress: a failed send inside it does not start another.
    bool restoring = false;

    // One MIG call: the request, then its reply, checked to be that request's and at least minimumSize long.
    Status call(std::vector<std::uint8_t> const& bytes, std::vector<std::uint8_t>& reply, std::size_t minimumSize)
    {
        if (!port)
            return daemon::sendInvalidDest;
        if (Status const sent = port->send(bytes, -1, replyTime); sent != daemon::success)
            return sent;
        std::uint32_t const replyId = daemon::getU32(bytes, 20) + 100;
        auto const deadline = std::chrono::steady_clock::now() + replyTime;
        for (;;) {
            auto const left = std::max(
                std::chrono::milliseconds(0),
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
            if (Status const got = port->receive(reply, left); got != daemon::success)
                return got;
            if (reply.size() >= daemon::headerSize && daemon::getU32(reply, 20) == replyId)
                break;
            // The late answer to an earlier request that gave up waiting: not this one's, and dropped, so that the
            // answers do not stay one behind their requests from then on.
        }
        if (reply.size() < std::max(minimumSize, replyBase))
            return daemon::replyMismatch;
        return static_cast<Status>(daemon::getU32(reply, daemon::headerSize + ndrSize));
    }

    Status connect(std::int32_t pid, std::uint32_t& result)
    {
        auto bytes = request(ndrSize + 4, 0, VZVideoDeviceConnect);
        daemon::putU32(bytes, daemon::headerSize + ndrSize, static_cast<std::uint32_t>(pid));
        std::vector<std::uint8_t> reply;
        Status const status = call(bytes, reply, replyBase + 4);
        result = status == daemon::success ? daemon::getU32(reply, replyBase) : 0;
        return status;
    }

    Status simpleCall(Routine routine, std::uint32_t* answer = nullptr, std::uint32_t argument = 0,
                      bool withArgument = false)
    {
        auto bytes = request(withArgument ? ndrSize + 4 : 0, connection, routine);
        if (withArgument)
            daemon::putU32(bytes, daemon::headerSize + ndrSize, argument);
        std::vector<std::uint8_t> reply;
        Status const status = call(bytes, reply, replyBase + (answer ? 4 : 0));
        if (answer)
            *answer = status == daemon::success ? daemon::getU32(reply, replyBase) : 0;
        return status;
    }

    // The counted array of a client-list reply, bounds-checked against what arrived.
    Status clientTable(Routine routine, std::size_t recordSize, std::vector<std::uint8_t>& reply, std::uint32_t& count)
    {
        Status const status = call(request(0, connection, routine), reply, replyBase + 4);
        count = 0;
        if (status != daemon::success)
            return status;
        count = daemon::getU32(reply, replyBase);
        if ((reply.size() - replyBase - 4) / recordSize < count)
            return daemon::replyMismatch;
        return status;
    }

    void openDaemonConnection()
    {
        for (int retries = 0;; ++retries) {
            Status status = daemon::Port::lookUp(serviceName, port);
            if (status != daemon::success) {
                VZ_LOG(P7::Error, logModule) << "bootstrap_look_up failed, error code = " << status;
                throw std::runtime_error("Driver::Impl::openDaemonConnection: bootstrap_look_up() failed");
            }
            std::uint32_t result = 0;
            status = connect(static_cast<std::int32_t>(::getpid()), result);
            if (status == daemon::success && result != 0) {
                connection = result;
                VZ_LOG(P7::Debug, logModule) << "openDaemonConnection() returns " << connection;
                return;
            }
            // A reply without a connection counts as a vanished destination.
            if (status == daemon::success)
                status = daemon::sendInvalidDest;
            VZ_LOG(P7::Error, logModule) << "VZVideoDeviceConnect failed, error code = " << status;
            port.reset();
            if (status != daemon::sendInvalidDest || retries >= maxConnectRetries)
                throw std::runtime_error("Driver::Impl::openDaemonConnection: couldn't send Connect message");
        }
    }

    void startStream()
    {
        if (!connection)
            return;
        std::uint32_t result = 0;
        Status const status = simpleCall(VZVideoDeviceStartStream, &result);
        if (status != daemon::success || result == 0) {
            VZ_LOG(P7::Error, logModule) << "Driver::Impl::run() VZVideoDeviceStartStream fails with error code = "
                                         << status;
            return;
        }
        stream = result;
        // Forget what was sent on the old stream: the new one is told the format afresh.
        width = height = 0;
        fps = 0;
        if (videoCore) {
            QSize const size = videoCore->frameSize();
            setVideoFormatIntoDriver(static_cast<std::uint32_t>(size.width()),
                                     static_cast<std::uint32_t>(size.height()), videoCore->fps(), pixelFormat,
                                     videoCore->isForceDriverOutputResolution(), videoCore->isRotateVerticalInDriver());
        } else {
            setVideoFormatIntoDriver(640, 480, 30, pixelFormat, false, false);
        }
    }

    void stopStream()
    {
        if (!connection)
            return;
        Status const status = simpleCall(VZVideoDeviceStopStream, nullptr, stream, true);
        if (status != daemon::success)
            VZ_LOG(P7::Error, logModule) << "Driver::Impl::run() VZVideoDeviceStopStream fails with error " << status;
        stream = 0;
    }

    void disconnect()
    {
        if (!connection)
            return;
        simpleCall(VZVideoDeviceDisconnect);
        connection = 0;
        port.reset();
    }

    void restoreDaemonConnection()
    {
        VZ_LOG(P7::Trace, logModule) << "Driver::Impl::restoreDaemonConnection()";
        restoring = true;
        if (connection) {
            stopStream();
            disconnect();
        }
        connection = 0;
        stream = 0;
        port.reset();
        try {
            openDaemonConnection();
            startStream();
        } catch (std::exception const&) {
            // Frames are dropped until the next restore.
            connection = 0;
            stream = 0;
            port.reset();
        }
        restoring = false;
    }

    Status sendFormat()
    {
        auto bytes = message(48, copySend, stream, 0);
        daemon::putU32(bytes, 24, pixelFormat);
        daemon::putU32(bytes, 28, frameRateCode(fps));
        daemon::putU32(bytes, 32, width);
        daemon::putU32(bytes, 36, height);
        daemon::putU32(bytes, 40, force);
        daemon::putU32(bytes, 44, rotateVertical);
        // Bounded like a frame: a daemon that stops reading must not hold the video thread.
        return port ? port->send(bytes, -1, sendTime) : daemon::sendInvalidDest;
    }

    void setVideoFormatIntoDriver(std::uint32_t newWidth, std::uint32_t newHeight, std::uint32_t newFps,
                                  std::uint32_t newPixelFormat, bool newForce, bool newRotate)
    {
        if (newWidth == width && newHeight == height && newFps == fps && newPixelFormat == pixelFormat &&
            std::uint8_t(newForce) == force && std::uint8_t(newRotate) == rotateVertical)
            return;
        width = newWidth;
        height = newHeight;
        fps = newFps;
        pixelFormat = newPixelFormat;
        force = newForce;
        rotateVertical = newRotate;
        VZ_LOG(P7::Info, logModule) << "set driver format: " << width << "x" << height << " force: " << force
                                    << " rotate vertical: " << rotateVertical;
        if (!stream)
            return;
        Status status = sendFormat();
        if (status != daemon::success) {
            VZ_LOG(P7::Error, logModule) << "Driver::Impl::setVideoFormatIntoDriver() error sending message to daemon: "
                                         << status;
            if (status != daemon::sendInvalidDest || restoring)
                return;
            restoreDaemonConnection();
            if (!stream)
                return;
            status = sendFormat();
            if (status != daemon::success) {
                VZ_LOG(P7::Error, logModule)
                    << "Driver::Impl::setVideoFormatIntoDriver() error sending message to daemon: " << status;
                return;
            }
        }
        VZ_LOG(P7::Debug, logModule) << "Driver::Impl::setVideoFormatIntoDriver() set format succeeded!";
    }

    Status sendFrame(media::ImageSample const& frame)
    {
        if (!port)
            return daemon::sendInvalidDest;
        std::uint8_t const* data = frame.data();
        std::size_t const size = frame.bufferSize();
        auto bytes = message(44, complexBit | copySend, stream, 1);
        daemon::putU32(bytes, 24, 1);
        daemon::putU64(bytes, 28, reinterpret_cast<std::uintptr_t>(data));
        bytes[36] = 0; // deallocate
        bytes[37] = 1; // virtual copy
        bytes[38] = 0;
        bytes[39] = 1; // out-of-line
        daemon::putU32(bytes, 40, static_cast<std::uint32_t>(size));
        int const fd = pixelFile(data, size);
        if (fd < 0)
            return daemon::sendTimedOut;
        Status const status = port->send(bytes, fd, sendTime);
        ::close(fd);
        return status;
    }

    void push(media::ImageSample const& frame)
    {
        auto const frameWidth = static_cast<std::uint32_t>(frame.width());
        auto const frameHeight = static_cast<std::uint32_t>(frame.height());
        std::uint32_t const format = media::pixelFormatToMacPixelFormat(frame.format());
        std::uint32_t const rate = videoCore ? videoCore->fps() : 30;
        bool const forced = videoCore && videoCore->isForceDriverOutputResolution();
        bool const rotate = videoCore && videoCore->isRotateVerticalInDriver();
        setVideoFormatIntoDriver(frameWidth, frameHeight, rate, format, forced, rotate);
        if (!stream)
            return;
        Status status = sendFrame(frame);
        if (status == daemon::success)
            return;
        qDebug() << "core::video::driver::Driver::Impl::push() failed to send frame to recipient, error =" << status;
        if (status != daemon::sendInvalidDest)
            return;
        restoreDaemonConnection();
        if (!stream)
            return;
        status = sendFrame(frame);
        if (status == daemon::success)
            return;
        qDebug() << "core::video::driver::Driver::Impl::push() failed to send frame to recipient, error =" << status;
        if (status == daemon::sendInvalidDest)
            restoreDaemonConnection();
    }
};

Driver::Driver() : d(std::make_unique<Impl>())
{
    d->serviceName = feature::manager()->videoDevice()->coreMediaIOAgentName();
    d->openDaemonConnection();
    d->startStream();
}

Driver::~Driver()
{
    QMutexLocker locker(&m_mutex);
    VZ_LOG(P7::Trace, logModule) << "Driver::Impl::~Impl()";
    d->stopStream();
    d->disconnect();
}

void Driver::setVideoCore(ICore* core)
{
    QMutexLocker locker(&m_mutex);
    d->videoCore = core;
}

std::vector<int> Driver::clients()
{
    QMutexLocker locker(&m_mutex);
    if (!d->connection)
        return {};
    std::vector<std::uint8_t> reply;
    std::uint32_t count = 0;
    Status const status = d->clientTable(VZVideoDeviceGetDeviceClients, 4, reply, count);
    if (status != daemon::success) {
        qDebug() << "core::video::driver::Driver::Impl::clients() VZVideoDeviceGetDeviceClients fails with error "
                 << status;
        return {};
    }
    std::vector<int> pids;
    for (std::uint32_t i = 0; i < count; ++i)
        pids.push_back(static_cast<int>(daemon::getU32(reply, replyBase + 4 + 4 * i)));
    return pids;
}

std::vector<ClientInfo> Driver::clientsInfo()
{
    QMutexLocker locker(&m_mutex);
    if (!d->connection)
        return {};
    std::vector<std::uint8_t> reply;
    std::uint32_t count = 0;
    Status const status = d->clientTable(VZVideoDeviceGetDeviceClientsExt, clientRecordSize, reply, count);
    if (status != daemon::success) {
        qDebug() << "core::video::driver::Driver::Impl::clientsInfo() VZVideoDeviceGetDeviceClientsExt fails with "
                    "error "
                 << status;
        return {};
    }
    std::vector<ClientInfo> clients;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t const at = replyBase + 4 + clientRecordSize * i;
        ClientInfo info;
        info.index = static_cast<std::int32_t>(i);
        info.pid = static_cast<std::int32_t>(daemon::getU32(reply, at));
        info.width = static_cast<std::int32_t>(daemon::getU32(reply, at + 4));
        info.height = static_cast<std::int32_t>(daemon::getU32(reply, at + 8));
        info.fps = static_cast<float>(daemon::getF64(reply, at + 12));
        info.reserved = static_cast<std::int32_t>(daemon::getU32(reply, at + 20));
        clients.push_back(info);
    }
    return clients;
}

void Driver::push(std::shared_ptr<media::ImageSample> const& sample)
{
    QMutexLocker locker(&m_mutex);
    if (sample)
        d->push(*sample);
}

} // namespace core::video::driver
