#include "platform/cmio/client.h"

#include "platform/cmio/protocol.h"
#include "platform/cmio/runtime_folder.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

namespace platform::cmio {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds replyTimeOut{1000};

void putAddress(protocol::Writer& writer, ObjectId object, PropertyAddress const& address)
{
    writer.u32(object).u32(address.selector).u32(address.scope).u32(address.element);
}

} // namespace

struct SimpleQueue::Impl
{
    std::shared_ptr<ClientConnection::Link> link;
    ObjectId stream = 0;
    std::function<void()> altered;
    // The sample the extension has not consumed yet.
    std::shared_ptr<SampleBuffer> held;
    std::uint64_t heldSequence = 0;
    // Cleared when the client goes or a newer queue replaces this one.
    bool attached = true;
    // The status of the last frame the extension refused since takeRefusal() was last called; status::ok if none.
    int refusal = status::ok;
};

struct ClientConnection::Link
{
    // Recursive: a queue-altered callback may call back into the client.
    std::recursive_mutex mutex;
    int socket = -1;
    std::uint32_t nextRequest = 1;
    std::uint64_t nextSequence = 1;
    std::unique_ptr<protocol::Receiver> receiver;
    // Buffers whose memfd the extension holds, by id, with the token that expires when the buffer is freed.
    std::map<std::uint64_t, std::weak_ptr<void>> known;
    SimpleQueue::Impl* queue = nullptr;
    // Set by a successful startStream of the sink, cleared by stopStream and by the extension's refusal of a frame
    // as notStarted: frames offered meanwhile are refused here without a message.
    bool sinkStarted = false;
    // Frames sent whose answer has not arrived yet, by request id: the answer is not waited for, it is taken in
    // with the next messages.
    struct PendingFrame
    {
        std::uint64_t sequence = 0;
        std::uint64_t bufferId = 0;
        bool firstUse = false;
    };
    std::map<std::uint32_t, PendingFrame> pendingFrames;
    std::function<void(ObjectId, std::vector<Selector> const&)> propertiesChanged;

    ~Link() { close(); }

    void close()
    {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
        receiver.reset();
        known.clear();
        pendingFrames.clear();
        sinkStarted = false;
        if (queue) {
            queue->attached = false;
            if (queue->held && queue->held->imageBuffer())
                // The extension may still be reading it.
                queue->held->imageBuffer()->discardOnRelease();
            queue->held.reset();
            queue = nullptr;
        }
    }

    // Fails the connection for a peer that broke the rules.
    int broken()
    {
        close();
        return status::protocolError;
    }

    void consumed(protocol::Message const& message)
    {
        protocol::Reader reader(message.payload);
        std::uint64_t const sequence = reader.u64();
        reader.u64(); // the buffer: the sequence number alone names the queued sample
        if (!reader.complete() || !queue || !queue->held || queue->heldSequence != sequence)
            return;
        queue->held.reset();
        if (queue->altered)
            queue->altered();
    }

    // The late answer to a frame. A refused frame gives its place in the queue back, and its buffer is no longer
    // counted as known to the extension, which did not keep it.
    int frameAnswered(protocol::Message const& message, PendingFrame const& frame)
    {
        protocol::Reader reader(message.payload);
        int const answer = reader.i32();
        if (!reader.complete())
            return broken();
        if (answer == status::ok)
            return status::ok;
        if (frame.firstUse)
            known.erase(frame.bufferId);
        if (answer == status::notStarted)
            sinkStarted = false;
        if (queue) {
            queue->refusal = answer;
            if (queue->held && queue->heldSequence == frame.sequence)
                queue->held.reset();
            if (queue->altered)
                queue->altered();
        }
        return status::ok;
    }

    // The extension ended this connection's sink (another program took the camera): frames are refused here from
    // now on, and the queue tells its owner as it tells of a frame refused as not started.
    int sinkStopped(protocol::Message const& message)
    {
        protocol::Reader reader(message.payload);
        reader.u32(); // the stream: the sink is the only one that takes frames
        if (!reader.complete())
            return broken();
        sinkStarted = false;
        if (queue) {
            queue->refusal = status::notStarted;
            if (queue->altered)
                queue->altered();
        }
        return status::ok;
    }

    int changed(protocol::Message const& message)
    {
        protocol::Reader reader(message.payload);
        ObjectId const object = reader.u32();
        std::uint32_t const count = reader.u32();
        if (reader.failed() || count > protocol::maxChangedSelectors)
            return broken();
        std::vector<Selector> selectors;
        for (std::uint32_t i = 0; i < count; ++i)
            selectors.push_back(reader.u32());
        if (!reader.complete())
            return broken();
        if (propertiesChanged)
            propertiesChanged(object, selectors);
        return status::ok;
    }

    // Takes in what has arrived. Returns status::ok, or the failure that closed the connection. A reply to
    // awaitedId is moved into reply and sets gotReply.
    int takeIn(std::uint32_t awaitedId, std::uint16_t awaitedType, protocol::Message* reply, bool* gotReply)
    {
        protocol::Message message;
        while (receiver->next(message, nullptr)) {
            if (message.type == protocol::bufferConsumed && message.requestId == 0) {
                consumed(message);
            } else if (message.type == protocol::propertiesChanged && message.requestId == 0) {
                if (changed(message) != status::ok)
                    return status::protocolError;
            } else if (message.type == protocol::sinkStopped && message.requestId == 0) {
                if (sinkStopped(message) != status::ok)
                    return status::protocolError;
            } else if (message.type == (protocol::enqueueFrame | protocol::replyFlag) &&
                       pendingFrames.count(message.requestId)) {
                PendingFrame const frame = pendingFrames[message.requestId];
                pendingFrames.erase(message.requestId);
                if (frameAnswered(message, frame) != status::ok)
                    return status::protocolError;
            } else if ((message.type & protocol::replyFlag) && message.requestId != 0 &&
                       message.requestId < nextRequest) {
                if (reply && message.requestId == awaitedId) {
                    if (message.type != (awaitedType | protocol::replyFlag))
                        return broken();
                    *reply = std::move(message);
                    *gotReply = true;
                    return status::ok;
                }
                // The late answer to a request that timed out.
            } else {
                return broken();
            }
            // A callback above may have made a call of its own that found the connection closed.
            if (socket < 0)
                return status::peerGone;
        }
        // The server never sends descriptors: one that came along made the receiver refuse its message.
        if (receiver->malformed())
            return broken();
        return status::ok;
    }

    // Reads whatever is waiting without blocking.
    int drain()
    {
        if (socket < 0)
            return status::peerGone;
        for (;;) {
            int const result = takeIn(0, 0, nullptr, nullptr);
            if (result != status::ok)
                return result;
            switch (receiver->receive(socket)) {
            case protocol::Receiver::Result::ok:
                continue;
            case protocol::Receiver::Result::wouldBlock:
                return status::ok;
            case protocol::Receiver::Result::closed:
                close();
                return status::peerGone;
            case protocol::Receiver::Result::malformed:
                return broken();
            }
        }
    }

    // One request and its reply. The reply's status comes first in its payload; the caller reads the rest.
    // Sends a request under a new id, without waiting for its answer.
    int send(std::uint16_t type, std::vector<std::uint8_t> const& payload, int fd, std::uint32_t& id)
    {
        if (socket < 0)
            return status::peerGone;
        id = nextRequest++;
        if (nextRequest == 0)
            nextRequest = 1;
        if (!protocol::sendAll(socket, protocol::encode(type, id, payload), fd)) {
            bool const timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
            // A message cut short leaves the stream unusable either way.
            close();
            return timedOut ? status::timedOut : status::peerGone;
        }
        return status::ok;
    }

    int request(std::uint16_t type, std::vector<std::uint8_t> const& payload, int fd, protocol::Message& reply)
    {
        std::uint32_t id = 0;
        int const sent = send(type, payload, fd, id);
        if (sent != status::ok)
            return sent;
        auto const deadline = Clock::now() + replyTimeOut;
        for (;;) {
            bool gotReply = false;
            int const result = takeIn(id, type, &reply, &gotReply);
            if (result != status::ok)
                return result;
            if (gotReply)
                return status::ok;
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return status::timedOut;
            pollfd wait = {socket, POLLIN, 0};
            int const ready = ::poll(&wait, 1, int(left.count()) + 1);
            if (ready < 0 && errno != EINTR) {
                close();
                return status::peerGone;
            }
            if (ready <= 0)
                continue;
            switch (receiver->receive(socket)) {
            case protocol::Receiver::Result::ok:
            case protocol::Receiver::Result::wouldBlock:
                break;
            case protocol::Receiver::Result::closed:
                close();
                return status::peerGone;
            case protocol::Receiver::Result::malformed:
                return broken();
            }
        }
    }

    // A request whose reply is a status and then the fields read by readRest (which may be empty).
    template <typename ReadRest>
    int call(std::uint16_t type, std::vector<std::uint8_t> const& payload, int fd, ReadRest readRest)
    {
        protocol::Message reply;
        int const result = request(type, payload, fd, reply);
        if (result != status::ok)
            return result;
        protocol::Reader reader(reply.payload);
        int const answer = reader.i32();
        if (answer == status::ok)
            readRest(reader);
        if (!reader.complete())
            return broken();
        return answer;
    }

    int call(std::uint16_t type, std::vector<std::uint8_t> const& payload)
    {
        return call(type, payload, -1, [](protocol::Reader&) {});
    }

    // Tells the extension to unmap the buffers that are gone, so that its mappings do not pile up as pools are
    // replaced.
    int forgetFreedBuffers()
    {
        std::vector<std::uint64_t> gone;
        for (auto it = known.begin(); it != known.end();) {
            if (it->second.expired()) {
                gone.push_back(it->first);
                it = known.erase(it);
            } else {
                ++it;
            }
        }
        if (gone.empty())
            return status::ok;
        protocol::Writer writer;
        writer.u32(std::uint32_t(gone.size()));
        for (std::uint64_t id : gone)
            writer.u64(id);
        if (!protocol::sendAll(socket, protocol::encode(protocol::forgetBuffers, 0, writer.data()), -1)) {
            close();
            return status::peerGone;
        }
        return status::ok;
    }
};

ClientConnection::ClientConnection() : d(std::make_shared<Link>()) {}

ClientConnection::~ClientConnection()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->close();
}

int ClientConnection::connect(std::string const& bundleId)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->close();
    std::string path;
    try {
        path = socketPath(bundleId);
    } catch (std::exception const&) {
        return status::peerGone;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return status::invalidArgument;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return status::allocationFailed;
    if (::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0) {
        ::close(fd);
        return status::peerGone;
    }
    // The composed picture goes only to a server of this user.
    ucred peer = {};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
        ::close(fd);
        return status::peerGone;
    }
    timeval sendTimeOut = {1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeOut, sizeof sendTimeOut);
    d->socket = fd;
    d->receiver = std::make_unique<protocol::Receiver>();

    // A refused connection is closed by the extension at once: the greeting tells.
    protocol::Writer writer;
    writer.u32(protocol::version);
    int const result = d->call(protocol::hello, writer.data());
    if (result != status::ok)
        d->close();
    return result;
}

bool ClientConnection::isConnected() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->socket >= 0;
}

int ClientConnection::externalVideoDevices(std::vector<CaptureDevice>* devices)
{
    if (!devices)
        return status::invalidArgument;
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    std::vector<CaptureDevice> found;
    int const result = d->call(protocol::listDevices, {}, -1, [&](protocol::Reader& reader) {
        std::uint32_t const count = reader.u32();
        for (std::uint32_t i = 0; i < count && !reader.failed(); ++i) {
            auto const name = reader.sizedBytes(protocol::maxStringSize);
            auto const uid = reader.sizedBytes(protocol::maxStringSize);
            found.push_back({std::string(name.begin(), name.end()), std::string(uid.begin(), uid.end())});
        }
    });
    if (result == status::ok)
        *devices = std::move(found);
    return result;
}

int ClientConnection::getPropertyDataSize(ObjectId object, PropertyAddress const& address, std::uint32_t* dataSize)
{
    if (!dataSize)
        return status::invalidArgument;
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    protocol::Writer writer;
    putAddress(writer, object, address);
    std::uint32_t size = 0;
    int const result = d->call(protocol::getPropertyDataSize, writer.data(), -1,
                               [&](protocol::Reader& reader) { size = reader.u32(); });
    if (result != status::ok)
        return result;
    // Callers allocate what is answered here; the extension never has a value this large, so a larger size is a
    // broken peer, not a reason to allocate gigabytes.
    if (size > protocol::maxPropertySize) {
        d->close();
        return status::protocolError;
    }
    *dataSize = size;
    return status::ok;
}

int ClientConnection::getPropertyData(ObjectId object, PropertyAddress const& address, std::uint32_t dataSize,
                                      std::uint32_t* dataUsed, void* data)
{
    if (!dataUsed || (dataSize && !data))
        return status::invalidArgument;
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    protocol::Writer writer;
    putAddress(writer, object, address);
    writer.u32(dataSize);
    std::vector<std::uint8_t> value;
    int const result = d->call(protocol::getPropertyData, writer.data(), -1,
                               [&](protocol::Reader& reader) { value = reader.sizedBytes(protocol::maxPropertySize); });
    if (result != status::ok)
        return result;
    // The extension answers only what fits; more would be a broken peer.
    if (value.size() > dataSize) {
        d->close();
        return status::protocolError;
    }
    if (!value.empty())
        std::memcpy(data, value.data(), value.size());
    *dataUsed = std::uint32_t(value.size());
    return status::ok;
}

int ClientConnection::setPropertyData(ObjectId object, PropertyAddress const& address, std::uint32_t dataSize,
                                      void const* data)
{
    if (dataSize > protocol::maxPropertySize || (dataSize && !data))
        return status::invalidArgument;
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    protocol::Writer writer;
    putAddress(writer, object, address);
    writer.sizedBytes(data, dataSize);
    return d->call(protocol::setPropertyData, writer.data());
}

bool ClientConnection::hasProperty(ObjectId object, PropertyAddress const& address)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    protocol::Writer writer;
    putAddress(writer, object, address);
    std::uint32_t has = 0;
    int const result =
        d->call(protocol::hasProperty, writer.data(), -1, [&](protocol::Reader& reader) { has = reader.u32(); });
    return result == status::ok && has != 0;
}

int ClientConnection::isPropertySettable(ObjectId object, PropertyAddress const& address, bool* settable)
{
    if (!settable)
        return status::invalidArgument;
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    protocol::Writer writer;
    putAddress(writer, object, address);
    std::uint32_t answer = 0;
    int const result = d->call(protocol::isPropertySettable, writer.data(), -1,
                               [&](protocol::Reader& reader) { answer = reader.u32(); });
    if (result == status::ok)
        *settable = answer != 0;
    return result;
}

int ClientConnection::copyBufferQueue(ObjectId stream, std::function<void()> queueAltered,
                                      std::shared_ptr<SimpleQueue>* queue)
{
    if (!queue)
        return status::invalidArgument;
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    protocol::Writer writer;
    writer.u32(stream);
    int const result = d->call(protocol::copyBufferQueue, writer.data());
    if (result != status::ok)
        return result;
    auto impl = std::make_unique<SimpleQueue::Impl>();
    impl->link = d;
    impl->stream = stream;
    impl->altered = std::move(queueAltered);
    if (d->queue) {
        d->queue->attached = false;
        d->queue = nullptr;
    }
    d->queue = impl.get();
    queue->reset(new SimpleQueue(std::move(impl)));
    return status::ok;
}

int ClientConnection::startStream(ObjectId device, ObjectId stream)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    protocol::Writer writer;
    writer.u32(device).u32(stream);
    int const result = d->call(protocol::startStream, writer.data());
    // Only the sink can be started.
    if (result == status::ok)
        d->sinkStarted = true;
    return result;
}

int ClientConnection::stopStream(ObjectId device, ObjectId stream)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    protocol::Writer writer;
    writer.u32(device).u32(stream);
    int const result = d->call(protocol::stopStream, writer.data());
    if (result == status::ok || result == status::notStarted)
        d->sinkStarted = false;
    return result;
}

int ClientConnection::descriptor() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->socket;
}

int ClientConnection::processIncoming()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->drain();
}

void ClientConnection::setPropertiesChangedHandler(std::function<void(ObjectId, std::vector<Selector> const&)> handler)
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->propertiesChanged = std::move(handler);
}

SimpleQueue::SimpleQueue(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

SimpleQueue::~SimpleQueue()
{
    std::lock_guard<std::recursive_mutex> lock(d->link->mutex);
    if (d->link->queue == d.get())
        d->link->queue = nullptr;
    if (d->held && d->held->imageBuffer())
        d->held->imageBuffer()->discardOnRelease();
}

std::size_t SimpleQueue::capacity() const
{
    return 1;
}

int SimpleQueue::takeRefusal()
{
    std::lock_guard<std::recursive_mutex> lock(d->link->mutex);
    int const refusal = d->refusal;
    d->refusal = status::ok;
    return refusal;
}

std::size_t SimpleQueue::count()
{
    std::lock_guard<std::recursive_mutex> lock(d->link->mutex);
    if (d->attached)
        d->link->drain();
    return d->held ? 1 : 0;
}

int SimpleQueue::enqueue(std::shared_ptr<SampleBuffer>& sample)
{
    std::lock_guard<std::recursive_mutex> lock(d->link->mutex);
    ClientConnection::Link& link = *d->link;
    if (!d->attached || link.socket < 0)
        return status::peerGone;
    int result = link.drain();
    if (result != status::ok)
        return result;
    if (d->held)
        return status::queueFull;
    if (!link.sinkStarted)
        return status::notStarted;
    if (!sample || !sample->imageBuffer() || !sample->formatDescription())
        return status::invalidArgument;
    PixelBuffer& image = *sample->imageBuffer();
    if (image.pixelFormat() != pixelFormatBGRA)
        return status::invalidArgument;

    result = link.forgetFreedBuffers();
    if (result != status::ok)
        return result;

    protocol::FrameMessage frame;
    frame.stream = d->stream;
    bool const firstUse = link.known.count(image.id()) == 0;
    frame.flags = firstUse ? protocol::frameFlagDescriptor : 0;
    frame.bufferId = image.id();
    frame.sequence = link.nextSequence++;
    auto const& pts = sample->timing().presentationTime;
    frame.presentationTime = pts.valid ? pts.nanoseconds : hostTimeNanoseconds();
    frame.pixelFormat = image.pixelFormat();
    frame.width = std::uint32_t(image.width());
    frame.height = std::uint32_t(image.height());
    frame.bytesPerRow = std::uint32_t(image.bytesPerRow());
    protocol::Writer writer;
    protocol::writeFrame(writer, frame);
    // The answer is not waited for: a stalled extension must not stall the sender. It arrives with the next
    // messages, and a refusal then gives the queue's place back.
    std::uint32_t id = 0;
    result = link.send(protocol::enqueueFrame, writer.data(), firstUse ? image.descriptor() : -1, id);
    if (result != status::ok)
        return result;
    link.pendingFrames[id] = {frame.sequence, image.id(), firstUse};
    link.known[image.id()] = image.lifeToken();
    d->held = std::move(sample);
    sample.reset();
    d->heldSequence = frame.sequence;
    if (d->altered)
        d->altered();
    return status::ok;
}

} // namespace platform::cmio
