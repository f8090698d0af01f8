#include "platform/cmio/client.h"

#include "platform/cmio/protocol.h"
#include "platform/cmio/runtime_folder.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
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
    media::Ref<media::SampleBuffer> held;
    std::uint64_t heldSequence = 0;
    // Cleared when the client goes or a newer queue replaces this one.
    bool attached = true;
    // The status of the last frame the extension refused since takeRefusal() was last called; status::ok if none.
    int refusal = status::ok;
};

// The connection's state is guarded by one mutex that is never held while the socket is written, read or waited
// on: a call takes what it needs under the mutex, lets go of it for the socket call, and takes it again to record
// the outcome. Writing and reading each have one owner at a time (flushing, reading), so that messages never
// interleave and the receiver is used by one thread only; a call that finds the other owner at work leaves its
// message in the outbox for that owner to send, or waits for its reply to be taken in by that owner. A peer that
// stops reading thus stalls only the thread whose send is stuck, never the others' state queries and frames.
struct ClientConnection::Link
{
    std::mutex mutex;
    // Signalled when replies have been taken in, when the reader or the sender is done, and when the connection
    // closes.
    std::condition_variable changed;
    int socket = -1;
    // Counts the connections made and closed, so that a call whose socket call outlived its connection does not
    // act on the next one.
    std::uint64_t generation = 0;
    std::uint32_t nextRequest = 1;
    std::uint64_t nextSequence = 1;
    // Used only by the thread that is reading (and, while none is, under the mutex).
    std::shared_ptr<protocol::Receiver> receiver;
    bool reading = false;
    // Messages waiting to be sent, in order, and whether a thread is sending them now.
    struct Outgoing
    {
        std::vector<std::uint8_t> bytes;
        // A copy of the descriptor to pass along, the outbox's own; -1 for none.
        int fd = -1;
        // Whether a send that ran out of time says so (status::timedOut) or tells of a gone peer.
        bool reportsTimeOut = true;
    };
    std::deque<Outgoing> outbox;
    bool flushing = false;
    // Sockets closed while another thread still sent or read on them: shut down at once, released once that
    // thread is done, so that their number is not reused under it.
    std::vector<int> retired;
    // Requests waiting for their reply, with the type the reply must have, and the replies taken in for them.
    std::map<std::uint32_t, std::uint16_t> awaited;
    std::map<std::uint32_t, protocol::Message> replies;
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
    // The callbacks due, run by the call that took their messages in once it has let go of the mutex.
    std::vector<std::function<void()>> notices;

    ~Link()
    {
        close();
        releaseRetired();
    }

    void releaseRetired()
    {
        if (flushing || reading)
            return;
        for (int fd : retired)
            ::close(fd);
        retired.clear();
    }

    void close()
    {
        if (socket >= 0) {
            if (flushing || reading) {
                // Ends the other thread's send or wait now.
                ::shutdown(socket, SHUT_RDWR);
                retired.push_back(socket);
            } else {
                ::close(socket);
            }
            ++generation;
        }
        socket = -1;
        receiver.reset();
        for (Outgoing const& out : outbox)
            if (out.fd >= 0)
                ::close(out.fd);
        outbox.clear();
        awaited.clear();
        replies.clear();
        known.clear();
        pendingFrames.clear();
        sinkStarted = false;
        if (queue) {
            queue->attached = false;
            if (queue->held && queue->held->pixelBuffer())
                // The extension may still be reading it.
                queue->held->pixelBuffer()->discardOnRelease();
            queue->held = {};
            queue = nullptr;
        }
        changed.notify_all();
    }

    // Fails the connection for a peer that broke the rules.
    int broken()
    {
        close();
        return status::protocolError;
    }

    void queueAltered()
    {
        if (queue && queue->altered)
            notices.push_back(queue->altered);
    }

    void consumed(protocol::Message const& message)
    {
        protocol::Reader reader(message.payload);
        std::uint64_t const sequence = reader.u64();
        reader.u64(); // the buffer: the sequence number alone names the queued sample
        if (!reader.complete() || !queue || !queue->held || queue->heldSequence != sequence)
            return;
        queue->held = {};
        queueAltered();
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
                queue->held = {};
            queueAltered();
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
            queueAltered();
        }
        return status::ok;
    }

    int propertiesChangedHeard(protocol::Message const& message)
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
            notices.push_back([handler = propertiesChanged, object, selectors] { handler(object, selectors); });
        return status::ok;
    }

    // Acts on messages taken in, in their order; a reply to a waiting request is kept for it. Returns status::ok,
    // or the failure that closed the connection.
    int dispatch(std::vector<protocol::Message>& messages)
    {
        for (protocol::Message& message : messages) {
            if (message.type == protocol::bufferConsumed && message.requestId == 0) {
                consumed(message);
            } else if (message.type == protocol::propertiesChanged && message.requestId == 0) {
                if (propertiesChangedHeard(message) != status::ok)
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
                auto const waiting = awaited.find(message.requestId);
                if (waiting != awaited.end()) {
                    if (message.type != (waiting->second | protocol::replyFlag))
                        return broken();
                    awaited.erase(waiting);
                    replies[message.requestId] = std::move(message);
                }
                // Else the late answer to a request that timed out.
            } else {
                return broken();
            }
        }
        return status::ok;
    }

    // Reads what has arrived, waiting up to waitMs for the first of it (not at all for 0), and acts on it. When
    // another thread is reading, leaves it to that one and returns at once. Returns status::ok, or the failure
    // that closed the connection.
    int readSome(std::unique_lock<std::mutex>& lock, int waitMs)
    {
        if (socket < 0)
            return status::peerGone;
        if (reading)
            return status::ok;
        reading = true;
        int const fd = socket;
        std::uint64_t const readGeneration = generation;
        std::shared_ptr<protocol::Receiver> const in = receiver;
        lock.unlock();

        std::vector<protocol::Message> messages;
        bool failed = false;
        auto result = protocol::Receiver::Result::wouldBlock;
        pollfd wait = {fd, POLLIN, 0};
        int const ready = waitMs > 0 ? ::poll(&wait, 1, waitMs) : 1;
        if (ready < 0 && errno != EINTR)
            failed = true;
        while (ready > 0) {
            result = in->receive(fd);
            protocol::Message message;
            while (in->next(message, nullptr))
                messages.push_back(std::move(message));
            if (result != protocol::Receiver::Result::ok || in->malformed())
                break;
        }

        lock.lock();
        reading = false;
        releaseRetired();
        changed.notify_all();
        if (generation != readGeneration)
            return status::peerGone;
        int const taken = dispatch(messages);
        if (taken != status::ok)
            return taken;
        // The server never sends descriptors: one that came along made the receiver refuse its message.
        if (in->malformed())
            return broken();
        if (failed) {
            close();
            return status::peerGone;
        }
        switch (result) {
        case protocol::Receiver::Result::ok:
        case protocol::Receiver::Result::wouldBlock:
            return status::ok;
        case protocol::Receiver::Result::closed:
            close();
            return status::peerGone;
        case protocol::Receiver::Result::malformed:
            return broken();
        }
        return status::ok;
    }

    // Reads whatever is waiting without blocking.
    int drain(std::unique_lock<std::mutex>& lock) { return readSome(lock, 0); }

    // Sends what the outbox holds, unless another thread is at it already: that one sends what was added too, in
    // order. Returns status::ok, or the failure of a send of this thread's, which closed the connection.
    int flush(std::unique_lock<std::mutex>& lock)
    {
        if (flushing)
            return status::ok;
        flushing = true;
        int result = status::ok;
        while (!outbox.empty() && socket >= 0) {
            Outgoing out = std::move(outbox.front());
            outbox.pop_front();
            int const fd = socket;
            std::uint64_t const sendGeneration = generation;
            lock.unlock();
            bool const sent = protocol::sendAll(fd, out.bytes, out.fd);
            bool const timedOut = !sent && (errno == EAGAIN || errno == EWOULDBLOCK);
            if (out.fd >= 0)
                ::close(out.fd);
            lock.lock();
            if (sent)
                continue;
            if (generation == sendGeneration) {
                // A message cut short leaves the stream unusable either way.
                close();
                result = timedOut && out.reportsTimeOut ? status::timedOut : status::peerGone;
            } else {
                result = status::peerGone;
            }
        }
        flushing = false;
        releaseRetired();
        changed.notify_all();
        return result;
    }

    // Queues a message under a new request id (0 for a message that takes no answer). fd, when >= 0, goes along
    // and stays the caller's.
    int post(std::uint16_t type, std::vector<std::uint8_t> const& payload, int fd, std::uint32_t* id,
             bool reportsTimeOut = true)
    {
        if (socket < 0)
            return status::peerGone;
        Outgoing out;
        if (fd >= 0) {
            out.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (out.fd < 0)
                return status::allocationFailed;
        }
        std::uint32_t requestId = 0;
        if (id) {
            requestId = nextRequest++;
            if (nextRequest == 0)
                nextRequest = 1;
            *id = requestId;
        }
        out.bytes = protocol::encode(type, requestId, payload);
        out.reportsTimeOut = reportsTimeOut;
        outbox.push_back(std::move(out));
        return status::ok;
    }

    // One request and its reply. The reply's status comes first in its payload; the caller reads the rest.
    int request(std::unique_lock<std::mutex>& lock, std::uint16_t type, std::vector<std::uint8_t> const& payload,
                int fd, protocol::Message& reply)
    {
        std::uint32_t id = 0;
        int result = post(type, payload, fd, &id);
        if (result != status::ok)
            return result;
        std::uint64_t const requestGeneration = generation;
        awaited[id] = type;
        result = flush(lock);
        if (result != status::ok)
            return result;
        auto const deadline = Clock::now() + replyTimeOut;
        for (;;) {
            if (generation != requestGeneration)
                return status::peerGone;
            auto const found = replies.find(id);
            if (found != replies.end()) {
                reply = std::move(found->second);
                replies.erase(found);
                return status::ok;
            }
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                awaited.erase(id);
                return status::timedOut;
            }
            if (reading) {
                // The reader takes the reply in for this call.
                changed.wait_for(lock, left);
                continue;
            }
            result = readSome(lock, int(left.count()) + 1);
            if (result != status::ok)
                return result;
        }
    }

    // A request whose reply is a status and then the fields read by readRest (which may be empty).
    template <typename ReadRest>
    int call(std::unique_lock<std::mutex>& lock, std::uint16_t type, std::vector<std::uint8_t> const& payload, int fd,
             ReadRest readRest)
    {
        protocol::Message reply;
        int const result = request(lock, type, payload, fd, reply);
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

    int call(std::unique_lock<std::mutex>& lock, std::uint16_t type, std::vector<std::uint8_t> const& payload)
    {
        return call(lock, type, payload, -1, [](protocol::Reader&) {});
    }

    // Queues word to the extension to unmap the buffers that are gone, so that its mappings do not pile up as
    // pools are replaced.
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
        return post(protocol::forgetBuffers, writer.data(), -1, nullptr, false);
    }
};

namespace {

// The mutex of a public call; the callbacks its messages made due run once it is let go.
class Guard
{
public:
    explicit Guard(ClientConnection::Link& link) : m_link(link), lock(link.mutex) {}
    ~Guard()
    {
        if (!lock.owns_lock())
            lock.lock();
        std::vector<std::function<void()>> due;
        due.swap(m_link.notices);
        lock.unlock();
        for (auto const& notice : due)
            notice();
    }

    Guard(Guard const&) = delete;
    Guard& operator=(Guard const&) = delete;

private:
    ClientConnection::Link& m_link;

public:
    std::unique_lock<std::mutex> lock;
};

} // namespace

ClientConnection::ClientConnection() : d(std::make_shared<Link>()) {}

ClientConnection::~ClientConnection()
{
    Guard guard(*d);
    d->close();
}

int ClientConnection::connect(std::string const& bundleId)
{
    Guard guard(*d);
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

    // Connecting may wait while the extension's backlog is full: not under the mutex.
    guard.lock.unlock();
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
    guard.lock.lock();
    // The last connect wins over one that ran meanwhile.
    d->close();
    d->socket = fd;
    d->receiver = std::make_shared<protocol::Receiver>();

    // A refused connection is closed by the extension at once: the greeting tells.
    protocol::Writer writer;
    writer.u32(protocol::version);
    int const result = d->call(guard.lock, protocol::hello, writer.data());
    if (result != status::ok)
        d->close();
    return result;
}

bool ClientConnection::isConnected() const
{
    Guard guard(*d);
    return d->socket >= 0;
}

int ClientConnection::externalVideoDevices(std::vector<CaptureDevice>* devices)
{
    if (!devices)
        return status::invalidArgument;
    Guard guard(*d);
    std::vector<CaptureDevice> found;
    int const result = d->call(guard.lock, protocol::listDevices, {}, -1, [&](protocol::Reader& reader) {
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
    Guard guard(*d);
    protocol::Writer writer;
    putAddress(writer, object, address);
    std::uint32_t size = 0;
    int const result = d->call(guard.lock, protocol::getPropertyDataSize, writer.data(), -1,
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
    Guard guard(*d);
    protocol::Writer writer;
    putAddress(writer, object, address);
    writer.u32(dataSize);
    std::vector<std::uint8_t> value;
    int const result = d->call(guard.lock, protocol::getPropertyData, writer.data(), -1,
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
    Guard guard(*d);
    protocol::Writer writer;
    putAddress(writer, object, address);
    writer.sizedBytes(data, dataSize);
    return d->call(guard.lock, protocol::setPropertyData, writer.data());
}

bool ClientConnection::hasProperty(ObjectId object, PropertyAddress const& address)
{
    Guard guard(*d);
    protocol::Writer writer;
    putAddress(writer, object, address);
    std::uint32_t has = 0;
    int const result = d->call(guard.lock, protocol::hasProperty, writer.data(), -1,
                               [&](protocol::Reader& reader) { has = reader.u32(); });
    return result == status::ok && has != 0;
}

int ClientConnection::isPropertySettable(ObjectId object, PropertyAddress const& address, bool* settable)
{
    if (!settable)
        return status::invalidArgument;
    Guard guard(*d);
    protocol::Writer writer;
    putAddress(writer, object, address);
    std::uint32_t answer = 0;
    int const result = d->call(guard.lock, protocol::isPropertySettable, writer.data(), -1,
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
    Guard guard(*d);
    protocol::Writer writer;
    writer.u32(stream);
    int const result = d->call(guard.lock, protocol::copyBufferQueue, writer.data());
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
    Guard guard(*d);
    protocol::Writer writer;
    writer.u32(device).u32(stream);
    int const result = d->call(guard.lock, protocol::startStream, writer.data());
    // Only the sink can be started.
    if (result == status::ok)
        d->sinkStarted = true;
    return result;
}

int ClientConnection::stopStream(ObjectId device, ObjectId stream)
{
    Guard guard(*d);
    protocol::Writer writer;
    writer.u32(device).u32(stream);
    int const result = d->call(guard.lock, protocol::stopStream, writer.data());
    if (result == status::ok || result == status::notStarted)
        d->sinkStarted = false;
    return result;
}

int ClientConnection::descriptor() const
{
    Guard guard(*d);
    return d->socket;
}

int ClientConnection::processIncoming()
{
    Guard guard(*d);
    return d->drain(guard.lock);
}

void ClientConnection::setPropertiesChangedHandler(std::function<void(ObjectId, std::vector<Selector> const&)> handler)
{
    Guard guard(*d);
    d->propertiesChanged = std::move(handler);
}

SimpleQueue::SimpleQueue(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

SimpleQueue::~SimpleQueue()
{
    Guard guard(*d->link);
    if (d->link->queue == d.get())
        d->link->queue = nullptr;
    if (d->held && d->held->pixelBuffer())
        d->held->pixelBuffer()->discardOnRelease();
}

std::size_t SimpleQueue::capacity() const
{
    return 1;
}

int SimpleQueue::takeRefusal()
{
    Guard guard(*d->link);
    int const refusal = d->refusal;
    d->refusal = status::ok;
    return refusal;
}

std::size_t SimpleQueue::count()
{
    Guard guard(*d->link);
    if (d->attached)
        d->link->drain(guard.lock);
    return d->held ? 1 : 0;
}

int SimpleQueue::enqueue(media::Ref<media::SampleBuffer>& sample)
{
    Guard guard(*d->link);
    ClientConnection::Link& link = *d->link;
    if (!d->attached || link.socket < 0)
        return status::peerGone;
    int result = link.drain(guard.lock);
    if (result != status::ok)
        return result;
    if (d->held)
        return status::queueFull;
    if (!link.sinkStarted)
        return status::notStarted;
    if (!sample || !sample->pixelBuffer())
        return status::invalidArgument;
    media::PixelBuffer& image = *sample->pixelBuffer();
    // The extension maps the buffer's memory by its descriptor and knows it by its id afterwards.
    if (image.pixelFormat() != pixelFormatBGRA || image.descriptor() < 0 || image.memoryId() == 0 ||
        unsigned(image.width()) > protocol::maxFrameDimension || unsigned(image.height()) > protocol::maxFrameDimension)
        return status::invalidArgument;

    result = link.forgetFreedBuffers();
    if (result != status::ok)
        return result;

    protocol::FrameMessage frame;
    frame.stream = d->stream;
    bool const firstUse = link.known.count(image.memoryId()) == 0;
    frame.flags = firstUse ? protocol::frameFlagDescriptor : 0;
    frame.bufferId = image.memoryId();
    frame.sequence = link.nextSequence++;
    media::MediaTime const pts = media::convertScale(sample->presentationTimeStamp(), 1000000000);
    frame.presentationTime = pts.isValid() ? pts.value : hostTimeNanoseconds();
    frame.pixelFormat = image.pixelFormat();
    frame.width = std::uint32_t(image.width());
    frame.height = std::uint32_t(image.height());
    frame.bytesPerRow = std::uint32_t(image.bytesPerRow());
    protocol::Writer writer;
    protocol::writeFrame(writer, frame);
    // The answer is not waited for: a stalled extension must not stall the sender. It arrives with the next
    // messages, and a refusal then gives the queue's place back. While another thread's send is under way the
    // frame waits in the outbox behind it and this call returns at once.
    std::uint32_t id = 0;
    result = link.post(protocol::enqueueFrame, writer.data(), firstUse ? image.descriptor() : -1, &id);
    if (result != status::ok)
        return result;
    // Recorded before the send: its answer may be taken in by another thread as soon as it is out.
    link.pendingFrames[id] = {frame.sequence, image.memoryId(), firstUse};
    link.known[image.memoryId()] = image.lifeToken();
    d->held = sample;
    d->heldSequence = frame.sequence;
    result = link.flush(guard.lock);
    // A failed send closed the connection, which dropped the sample from the queue: it stays the caller's.
    if (result != status::ok)
        return result;
    sample = {};
    if (d->attached && d->altered)
        link.notices.push_back(d->altered);
    return status::ok;
}

} // namespace platform::cmio
