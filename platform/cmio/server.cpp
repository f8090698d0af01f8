/*
 * Serves the virtual camera's property and frame protocol on a Unix socket from a single thread.
 * start() takes a lock, binds the socket and launches Impl::run(), a poll loop that accepts peers,
 * turns their messages into handler calls and sends the replies. An accepted frame reaches the
 * handler as a SinkSample over shared memory; completing it, from whatever thread, queues a record
 * and wakes the loop, which then tells the peer. Connections belong to the loop's thread and need
 * no lock, while Completions is the mutex-guarded place where other threads leave work for it.
 * stop() joins the thread before it closes the descriptors.
 */
#include "platform/cmio/server.h"

#include "platform/cmio/protocol.h"
#include "platform/cmio/runtime_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::cmio {

namespace {

// A peer that does not read its replies is dropped rather than buffered for without end.
constexpr std::size_t maxPendingOutput = 1024 * 1024;
// Buffers a connection may have registered at once; the main program uses two or three per frame size and tells
// the server when it lets go of them.
constexpr std::size_t maxBuffersPerConnection = 32;
// Bounds the loop that reads the ids. A full list takes 4 + 1024 * 8 = 8196 bytes, well inside
// maxPayload.
constexpr std::uint32_t maxForgetCount = 1024;
// The widest BGRA row takes 16384 * 4 = 65536 bytes, and 64 more are left for padding, so a row
// has at most 65600 bytes. With the height limit the largest mapping is just over 1 GiB.
constexpr std::uint32_t maxBytesPerRow = protocol::maxFrameDimension * 4 + 64;

// One of the main program's frame buffers, mapped read-only.
struct Mapping
{
    // Set only after mmap() succeeded, and unmapped by the destructor. The struct is handed around
    // by shared_ptr and must not be copied, since two copies would unmap the same range.
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bytesPerRow = 0;

    ~Mapping()
    {
        if (data)
            ::munmap(data, size);
    }
};

using Clock = std::chrono::steady_clock;

// A notification waiting to be sent; deliverChanges() splits it when it has more selectors than
// one message may carry.
struct Change
{
    ObjectId object = 0;
    std::vector<Selector> selectors;
};

// Names the connection by id, not by pointer, because it may be gone by the time the server's
// thread looks at the record.
struct Completion
{
    std::uint64_t connection = 0;
    std::uint64_t sequence = 0;
    std::uint64_t bufferId = 0;
};

// Where samples report their completion from any thread; the server's thread picks them up when woken.
struct Completions
{
    std::mutex mutex;
    std::vector<Completion> pending;
    // Changed properties to tell the peers of, and connections whose sink the handler ended; they ride on the
    // same wake-up.
    std::vector<Change> changes;
    std::vector<std::uint64_t> sinkStops;
    // The eventfd that interrupts poll(). stop() closes it under the mutex and sets closed, so
    // later posts return before they could write to a descriptor number that has been reused.
    int wake = -1;
    bool closed = false;

    // The record is queued and the wake-up written under one lock, so the server's thread finds
    // the record once it is woken.
    void post(Completion const& completion)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed)
            return;
        pending.push_back(completion);
        wakeLocked();
    }

    void postChange(Change change)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed)
            return;
        changes.push_back(std::move(change));
        wakeLocked();
    }

    void postSinkStop(std::uint64_t connection)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (closed)
            return;
        sinkStops.push_back(connection);
        wakeLocked();
    }

    // Call with the mutex held, which keeps stop() from closing wake between the check of closed
    // and the write. A write adds 1 to the counter and one read takes the whole sum, so several
    // posts may share a single turn of the loop.
    void wakeLocked()
    {
        std::uint64_t const one = 1;
        ssize_t const written = ::write(wake, &one, sizeof one);
        (void)written; // a full counter still wakes the server
    }
};

// One kind of failure of the server's own calls: the first of a run is told, the rest only counted, and the count
// is told once the run ends.
struct Trouble
{
    char const* what = "";
    // Length of the current run of failures, touched by the server's thread only. total never goes
    // back, and is atomic because pollFailures() and acceptFailures() may read it from other
    // threads.
    std::uint64_t run = 0;
    std::atomic<std::uint64_t> total{0};

    void failed(IServerHandler& handler, int error)
    {
        ++total;
        if (run++ == 0)
            tell(handler, std::string(what) + " failed: " + std::strerror(error));
    }

    // To be called after a success. Five failures in a row give one message at the first and one
    // with the count here; a single failure gives nothing more, as it was already told in full.
    void passed(IServerHandler& handler)
    {
        if (run > 1)
            tell(handler, std::string(what) + " failed " + std::to_string(run) + " times in a row");
        run = 0;
    }

    // Swallows what the handler throws, since an exception leaving the server's thread would end
    // the process.
    static void tell(IServerHandler& handler, std::string const& message)
    {
        try {
            handler.serverTrouble(message);
        } catch (...) {
        }
    }
};

// State of one accepted peer, used by the server's thread alone. At most one of its frames is in
// flight, and inFlightSequence means something only while inFlight is true.
struct Connection
{
    int fd = -1;
    Client client;
    protocol::Receiver receiver;
    // Encoded bytes the socket has not taken yet, in order. While there are some, the loop also
    // waits for POLLOUT.
    std::vector<std::uint8_t> output;
    // Registered buffers by the peer's own ids. Samples share the pointer, so forgetting a buffer
    // or dropping the connection leaves the pixels mapped until the last sample lets go.
    std::map<std::uint64_t, std::shared_ptr<Mapping>> buffers;
    bool sinkStarted = false;
    // Until the greeting, the connection hears of no property changes, and it is closed at helloDeadline.
    bool greeted = false;
    Clock::time_point helloDeadline;
    bool inFlight = false;
    std::uint64_t inFlightSequence = 0;
};

// Tells the receiver whether a message must come with a descriptor. The flags are the second u32
// of a frame message, so the stream id before them is read and thrown away.
bool frameCarriesDescriptor(protocol::Message const& message)
{
    if (message.type != protocol::enqueueFrame || message.payload.size() != protocol::frameMessageSize)
        return false;
    protocol::Reader reader(message.payload);
    reader.u32();
    return (reader.u32() & protocol::frameFlagDescriptor) != 0;
}

// Such a value is u32 ids back to back without a count: the two streams give 8 bytes.
std::vector<std::uint8_t> idList(std::initializer_list<ObjectId> ids)
{
    protocol::Writer writer;
    for (ObjectId id : ids)
        writer.u32(id);
    return std::move(writer.data());
}

// The program a process runs, as the kernel names it; empty when it cannot be read (the process is gone).
std::string executableOf(pid_t pid)
{
    std::string const link = "/proc/" + std::to_string(pid) + "/exe";
    std::vector<char> path(4096);
    ssize_t const length = ::readlink(link.c_str(), path.data(), path.size());
    // readlink() neither terminates the string nor reports truncation, so a result that fills the
    // whole buffer counts as unreadable rather than as a path cut short.
    if (length <= 0 || std::size_t(length) >= path.size())
        return {};
    return std::string(path.data(), std::size_t(length));
}

} // namespace

struct SinkSample::Impl
{
    Client client;
    std::uint64_t sequence = 0;
    std::uint64_t bufferId = 0;
    std::int64_t presentationTime = 0;
    std::shared_ptr<Mapping> mapping;
    // Weak, so that a sample kept after stop() does not hold the queue alive; complete() then
    // finds nothing to post to.
    std::weak_ptr<Completions> completions;
    std::atomic<bool> completed{false};
};

SinkSample::SinkSample(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

// A sample the handler simply lets go of counts as completed too, otherwise its connection would
// go on answering queueFull.
SinkSample::~SinkSample()
{
    complete();
}

Client const& SinkSample::client() const
{
    return d->client;
}

std::uint64_t SinkSample::sequenceNumber() const
{
    return d->sequence;
}

FourCC SinkSample::pixelFormat() const
{
    // Nothing is stored for this, because enqueue() refuses frames in other formats.
    return pixelFormatBGRA;
}

int SinkSample::width() const
{
    return int(d->mapping->width);
}

int SinkSample::height() const
{
    return int(d->mapping->height);
}

std::size_t SinkSample::bytesPerRow() const
{
    return d->mapping->bytesPerRow;
}

// Points into memory shared with the peer, read-only here and valid while the sample lives. After
// complete() the peer is told that the buffer is consumed, and whatever it writes from then on
// shows through this pointer.
std::uint8_t const* SinkSample::data() const
{
    return d->mapping->data;
}

std::size_t SinkSample::dataSize() const
{
    // Widened before multiplying. The result is the size that map() checked against the file and
    // mapped.
    return std::size_t(d->mapping->bytesPerRow) * d->mapping->height;
}

std::int64_t SinkSample::presentationTimeNanoseconds() const
{
    return d->presentationTime;
}

// The exchange lets exactly one caller through, so an explicit call, a call from a second thread
// and the destructor together post one completion.
void SinkSample::complete()
{
    if (d->completed.exchange(true))
        return;
    if (auto completions = d->completions.lock())
        completions->post({d->client.id, d->sequence, d->bufferId});
}

struct Server::Impl
{
    IServerHandler& handler;
    std::uint32_t requiredUid = ::getuid();
    std::string path;
    int listener = -1;
    // Replaced with atomic_store by start() and stop(), since other threads may load it meanwhile.
    // The server's thread reads it plainly: it is set before that thread starts and cleared after
    // the join.
    std::shared_ptr<Completions> completions;
    std::atomic<bool> stopping{false};
    std::thread thread;
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections;
    // Counts up and does not hand out an id twice, so a late completion or sink stop for a dropped
    // connection cannot hit a newer one.
    std::uint64_t nextClientId = 1;
    int lockFd = -1;
    Trouble pollTrouble{"poll"};
    Trouble acceptTrouble{"accept"};
    // After a failed accept the listener is left alone for a while: the connection waiting there keeps it
    // readable, and trying again at once would spin.
    Clock::time_point acceptPausedUntil;

    explicit Impl(IServerHandler& handler) : handler(handler) {}

    // Milliseconds until the next thing the loop must do unasked (a greeting's deadline, the listener's pause),
    // or -1 for none.
    int nextTimeout(Clock::time_point now) const
    {
        Clock::time_point next = Clock::time_point::max();
        if (acceptPausedUntil > now)
            next = acceptPausedUntil;
        for (auto const& [id, connection] : connections)
            if (!connection->greeted)
                next = std::min(next, connection->helloDeadline);
        if (next == Clock::time_point::max())
            return -1;
        // Rounded up: with 0.4 ms left the cast gives 0 and the wait becomes 1, so poll() does not
        // return just before the deadline and spin. A deadline 5 ms in the past gives -4, clamped
        // to 0. Long waits are cut to a minute, which merely costs an extra turn.
        auto const wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
        return int(std::clamp<long long>(wait, 0, 60000));
    }

    // Body of the server's thread. Each turn rebuilds the poll list: entry 0 is the listener,
    // entry 1 the wake-up, and entry i + 2 the connection ids[i]. Once stopping is set the
    // remaining connections are dropped here, so the handler hears of their end before stop()
    // returns.
    void run()
    {
        while (!stopping) {
            Clock::time_point const now = Clock::now();
            std::vector<pollfd> waits;
            // A negative descriptor is left out by poll.
            waits.push_back({acceptPausedUntil > now ? -1 : listener, POLLIN, 0});
            waits.push_back({completions->wake, POLLIN, 0});
            std::vector<std::uint64_t> ids;
            for (auto const& [id, connection] : connections) {
                short const events = short(POLLIN | (connection->output.empty() ? 0 : POLLOUT));
                waits.push_back({connection->fd, events, 0});
                ids.push_back(id);
            }
            if (::poll(waits.data(), waits.size(), nextTimeout(now)) < 0) {
                int const error = errno;
                if (error == EINTR)
                    continue;
                // Too many descriptors for the limit, no memory for the kernel's copy: passing troubles, so the
                // loop goes on, at a pace that leaves the processor alone.
                pollTrouble.failed(handler, error);
                std::this_thread::sleep_for(std::chrono::milliseconds(Server::retryMilliseconds));
                continue;
            }
            pollTrouble.passed(handler);
            // Checked again after the wait, because stop() sets the flag first and then wakes
            // poll().
            if (stopping)
                break;
            if (waits[1].revents) {
                std::uint64_t count = 0;
                // The counter is emptied before the queues are taken. A post that lands in between
                // then wakes the loop again; in the other order its wake-up could be swallowed and
                // the record left lying.
                ssize_t const taken = ::read(completions->wake, &count, sizeof count);
                (void)taken;
                deliverCompletions();
                deliverChanges();
                deliverSinkStops();
            }
            if (waits[0].fd >= 0 && (waits[0].revents & POLLIN))
                acceptAll();
            dropSilentConnections();
            for (std::size_t i = 0; i < ids.size(); ++i) {
                short const revents = waits[i + 2].revents;
                // Looked up afresh, since the steps above may have dropped the connection. Those
                // accepted in this turn are not in ids and wait for the next poll().
                auto it = connections.find(ids[i]);
                if (!revents || it == connections.end())
                    continue;
                Connection& connection = *it->second;
                bool alive = true;
                // Hang-ups and errors go through readFrom() too, which takes in what the peer sent
                // last before it finds the socket closed.
                if (revents & (POLLIN | POLLHUP | POLLERR))
                    alive = readFrom(connection);
                if (alive && (revents & POLLOUT))
                    alive = flush(connection);
                if (!alive)
                    drop(ids[i]);
            }
        }
        while (!connections.empty())
            drop(connections.begin()->first);
    }

    // Takes waiting peers until accept4() reports none left or fails. A peer is kept only if its
    // user matches, there is room and the handler agrees; otherwise its socket is closed without a
    // message.
    void acceptAll()
    {
        for (;;) {
            int const fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                int const error = errno;
                if (error == EINTR || error == ECONNABORTED)
                    continue;
                if (error == EAGAIN || error == EWOULDBLOCK) {
                    acceptTrouble.passed(handler);
                    return;
                }
                // Out of descriptors, say: the peer stays in the backlog until the next try.
                acceptTrouble.failed(handler, error);
                acceptPausedUntil = Clock::now() + std::chrono::milliseconds(Server::retryMilliseconds);
                return;
            }
            acceptTrouble.passed(handler);
            ucred peer = {};
            socklen_t length = sizeof peer;
            // The kernel recorded these credentials when the peer connected, so nothing the peer
            // sends has a say in them.
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != requiredUid) {
                // Only this user's own programs may feed the camera or change its formats.
                ::close(fd);
                continue;
            }
            if (connections.size() >= Server::maxConnections) {
                ::close(fd);
                continue;
            }
            auto connection = std::make_unique<Connection>();
            connection->fd = fd;
            connection->client.id = nextClientId++;
            connection->client.pid = std::int32_t(peer.pid);
            connection->client.uid = peer.uid;
            // Read once, now: the handler decides from it, and a later exec of the peer changes nothing.
            connection->client.executable = executableOf(peer.pid);
            // A handler that throws counts as a refusal.
            bool accepted = false;
            try {
                accepted = handler.acceptClient(connection->client);
            } catch (...) {
                accepted = false;
            }
            if (!accepted) {
                ::close(fd);
                continue;
            }
            // Counted from here, so the time the handler took to decide is not taken from the
            // peer.
            connection->helloDeadline = Clock::now() + std::chrono::milliseconds(Server::helloTimeoutMilliseconds);
            connections[connection->client.id] = std::move(connection);
        }
    }

    // Connections that never said hello would hold their place for ever.
    void dropSilentConnections()
    {
        Clock::time_point const now = Clock::now();
        // Collected first and dropped afterwards, because drop() erases from the map being walked.
        std::vector<std::uint64_t> silent;
        for (auto const& [id, connection] : connections)
            if (!connection->greeted && connection->helloDeadline <= now)
                silent.push_back(id);
        for (std::uint64_t id : silent)
            drop(id);
    }

    // Ends a connection. An unknown id is ignored, so callers may pass one that is already gone.
    // The entry leaves the map before the handler is called, and stopSink() comes before
    // clientGone(), only when the sink is still marked as started.
    void drop(std::uint64_t id)
    {
        auto it = connections.find(id);
        if (it == connections.end())
            return;
        std::unique_ptr<Connection> connection = std::move(it->second);
        connections.erase(it);
        ::close(connection->fd);
        // Its mappings go before the handler hears of it (samples the handler holds keep theirs).
        connection->buffers.clear();
        try {
            if (connection->sinkStarted)
                handler.stopSink(connection->client);
            handler.clientGone(connection->client);
        } catch (...) {
        }
    }

    // False when the connection is to be dropped.
    bool readFrom(Connection& connection)
    {
        for (;;) {
            // Messages completed by this read are handled before its result is looked at, so
            // requests that arrived ahead of a close still take effect.
            auto const result = connection.receiver.receive(connection.fd);
            protocol::Message message;
            while (connection.receiver.next(message, frameCarriesDescriptor)) {
                bool handled = false;
                try {
                    // An exception from the handler costs this connection only; it does not leave
                    // the server's thread.
                    handled = handle(connection, message);
                } catch (...) {
                    handled = false;
                }
                // Closed whatever handle() said, as a mapping made from the descriptor stays valid
                // without it.
                if (message.fd >= 0)
                    ::close(message.fd);
                if (!handled)
                    return false;
            }
            if (connection.receiver.malformed())
                return false;
            switch (result) {
            case protocol::Receiver::Result::ok:
                continue;
            case protocol::Receiver::Result::wouldBlock:
                return flush(connection);
            case protocol::Receiver::Result::closed:
            case protocol::Receiver::Result::malformed:
                return false;
            }
        }
    }

    // Sends what the socket takes now. When the socket is full the rest stays in output and the
    // result is still true, for the loop comes back on POLLOUT. MSG_NOSIGNAL turns a vanished peer
    // into an error instead of a SIGPIPE, which by default ends the process.
    bool flush(Connection& connection)
    {
        while (!connection.output.empty()) {
            ssize_t const sent =
                ::send(connection.fd, connection.output.data(), connection.output.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR)
                    continue;
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            connection.output.erase(connection.output.begin(), connection.output.begin() + sent);
        }
        return true;
    }

    // Appends behind whatever is still unsent, so messages keep their order and do not mix. False,
    // for too much unread output or a dead socket, means that the connection has to be dropped by
    // the caller.
    bool send(Connection& connection, std::uint16_t type, std::uint32_t requestId, protocol::Writer& payload)
    {
        auto const bytes = protocol::encode(type, requestId, payload.data());
        connection.output.insert(connection.output.end(), bytes.begin(), bytes.end());
        if (connection.output.size() > maxPendingOutput)
            return false;
        return flush(connection);
    }

    // For replies that carry a status alone. The flag is added to the request's type: startStream,
    // 9, is answered as 0x8009.
    bool reply(Connection& connection, protocol::Message const& request, int result)
    {
        protocol::Writer payload;
        payload.i32(result);
        return send(connection, std::uint16_t(request.type | protocol::replyFlag), request.requestId, payload);
    }

    void deliverCompletions()
    {
        std::vector<Completion> done;
        {
            std::lock_guard<std::mutex> lock(completions->mutex);
            // The swap keeps the lock short, and sending and dropping happen without it. This
            // matters because drop() calls the handler, which may let go of samples there; their
            // post() takes the same mutex and would deadlock if it were still held.
            done.swap(completions->pending);
        }
        for (Completion const& completion : done) {
            auto it = connections.find(completion.connection);
            if (it == connections.end())
                continue;
            Connection& connection = *it->second;
            // Only the frame in flight can be finished. Clearing inFlight makes room for the
            // connection's next frame.
            if (!connection.inFlight || connection.inFlightSequence != completion.sequence)
                continue;
            connection.inFlight = false;
            protocol::Writer payload;
            payload.u64(completion.sequence).u64(completion.bufferId);
            if (!send(connection, protocol::bufferConsumed, 0, payload))
                drop(completion.connection);
        }
    }

    // Encodes the messages once and appends the same bytes to each greeted connection. Connections
    // that fail are noted and dropped after the walk, as dropping changes the map.
    void deliverChanges()
    {
        std::vector<Change> changes;
        {
            std::lock_guard<std::mutex> lock(completions->mutex);
            changes.swap(completions->changes);
        }
        std::vector<std::vector<std::uint8_t>> messages;
        for (Change const& change : changes) {
            // A change with 150 selectors goes out as three messages, with 64, 64 and 22 of them.
            for (std::size_t first = 0; first < change.selectors.size(); first += protocol::maxChangedSelectors) {
                std::size_t const count =
                    std::min<std::size_t>(protocol::maxChangedSelectors, change.selectors.size() - first);
                protocol::Writer payload;
                payload.u32(change.object).u32(std::uint32_t(count));
                for (std::size_t i = 0; i < count; ++i)
                    payload.u32(change.selectors[first + i]);
                messages.push_back(protocol::encode(protocol::propertiesChanged, 0, payload.data()));
            }
        }
        if (messages.empty())
            return;
        std::vector<std::uint64_t> broken;
        for (auto const& [id, connection] : connections) {
            if (!connection->greeted)
                continue;
            for (auto const& bytes : messages)
                connection->output.insert(connection->output.end(), bytes.begin(), bytes.end());
            if (connection->output.size() > maxPendingOutput || !flush(*connection))
                broken.push_back(id);
        }
        for (std::uint64_t id : broken)
            drop(id);
    }

    // The handler ended these connections' sinks: their frames are refused from now on, and each is told.
    void deliverSinkStops()
    {
        std::vector<std::uint64_t> stops;
        {
            std::lock_guard<std::mutex> lock(completions->mutex);
            stops.swap(completions->sinkStops);
        }
        for (std::uint64_t id : stops) {
            auto it = connections.find(id);
            // Passes over a sink that the peer stopped itself in the meantime, so it is not told
            // of the end of a sink it no longer has.
            if (it == connections.end() || !it->second->sinkStarted)
                continue;
            // Cleared without calling stopSink(), as this stop was asked for through stopSinkOf();
            // a later drop() then does not call it either.
            it->second->sinkStarted = false;
            protocol::Writer payload;
            payload.u32(sinkStreamId);
            if (!send(*it->second, protocol::sinkStopped, 0, payload))
                drop(id);
        }
    }

    // The value of a property, or false when the object has none such. status is set for a bad object.
    bool readProperty(ObjectId object, PropertyAddress const& address, std::vector<std::uint8_t>& value, int& result)
    {
        // The properties answered here directly exist at global scope and element 0 only.
        bool const plain = address.scope == scopeGlobal && address.element == 0;
        result = status::ok;
        if (object == systemObject) {
            if (plain && address.selector == selector::devices) {
                value = idList({deviceId});
                return true;
            }
            // result is still ok here, and false together with ok is what handle() turns into
            // unknownProperty.
            return false;
        }
        if (object == sourceStreamId || object == sinkStreamId)
            return false;
        if (object != deviceId) {
            result = status::badObject;
            return false;
        }
        if (plain && address.selector == selector::deviceUID) {
            std::string const uid = handler.deviceUniqueId();
            value.assign(uid.begin(), uid.end());
            return true;
        }
        if (plain && address.selector == selector::streams) {
            value = idList({sourceStreamId, sinkStreamId});
            return true;
        }
        std::string const name = propertyName(address);
        if (!isAvailable(name))
            return false;
        return handler.propertyData(name, value);
    }

    // Asks the handler anew each time, so a property that comes or goes is seen by the next
    // request.
    bool isAvailable(std::string const& name)
    {
        auto const names = handler.availableProperties();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // Has to match the properties readProperty() answers without asking for a name. They exist but
    // cannot be set, whatever the handler lists.
    static bool isBuiltIn(ObjectId object, PropertyAddress const& address)
    {
        if (address.scope != scopeGlobal || address.element != 0)
            return false;
        if (object == systemObject)
            return address.selector == selector::devices;
        return object == deviceId && (address.selector == selector::deviceUID || address.selector == selector::streams);
    }

    // False for a malformed message: the connection is then dropped.
    bool handle(Connection& connection, protocol::Message const& message)
    {
        protocol::Reader reader(message.payload);
        auto readAddress = [&](ObjectId& object, PropertyAddress& address) {
            object = reader.u32();
            address.selector = reader.u32();
            address.scope = reader.u32();
            address.element = reader.u32();
        };
        ObjectId object = 0;
        PropertyAddress address;
        // Fields are read first and complete() is tested before anything is done, so a payload
        // that is too short or has bytes left over changes nothing. Reads past the end yield 0,
        // which is why single reads need no check.
        switch (message.type) {
        case protocol::hello: {
            std::uint32_t const version = reader.u32();
            // The version must be equal, not just high enough; another one ends the connection
            // without a reply.
            if (!reader.complete() || version != protocol::version)
                return false;
            connection.greeted = true;
            return reply(connection, message, status::ok);
        }
        case protocol::listDevices: {
            if (!reader.complete())
                return false;
            std::string name = handler.deviceName();
            std::string uid = handler.deviceUniqueId();
            // Longer names are cut at 4096 bytes instead of failing the request.
            name.resize(std::min<std::size_t>(name.size(), protocol::maxStringSize));
            uid.resize(std::min<std::size_t>(uid.size(), protocol::maxStringSize));
            protocol::Writer payload;
            payload.i32(status::ok).u32(1);
            payload.sizedBytes(name.data(), std::uint32_t(name.size()));
            payload.sizedBytes(uid.data(), std::uint32_t(uid.size()));
            return send(connection, protocol::listDevices | protocol::replyFlag, message.requestId, payload);
        }
        case protocol::getPropertyDataSize:
        case protocol::getPropertyData: {
            readAddress(object, address);
            std::uint32_t const capacity = message.type == protocol::getPropertyData ? reader.u32() : 0;
            if (!reader.complete())
                return false;
            std::vector<std::uint8_t> value;
            int result = status::ok;
            if (!readProperty(object, address, value, result))
                return reply(connection, message, result == status::ok ? status::unknownProperty : result);
            // The capacity counts only for the data request, since a size request has none. A
            // value of 20 bytes with a capacity of 16 is refused whole, not cut, so the caller can
            // ask for the size and try again.
            if (value.size() > protocol::maxPropertySize ||
                (message.type == protocol::getPropertyData && value.size() > capacity))
                return reply(connection, message, status::badPropertySize);
            protocol::Writer payload;
            payload.i32(status::ok);
            if (message.type == protocol::getPropertyDataSize)
                payload.u32(std::uint32_t(value.size()));
            else
                payload.sizedBytes(value.data(), std::uint32_t(value.size()));
            return send(connection, std::uint16_t(message.type | protocol::replyFlag), message.requestId, payload);
        }
        case protocol::hasProperty:
        case protocol::isPropertySettable: {
            readAddress(object, address);
            if (!reader.complete())
                return false;
            // For a property they do not have, the system object and the streams answer
            // hasProperty with ok and 0, while the question whether it is settable gets
            // unknownProperty. The answer word follows the status only when that is ok.
            bool answer = false;
            int result = status::ok;
            if (isBuiltIn(object, address)) {
                answer = message.type == protocol::hasProperty;
            } else if (object == deviceId) {
                std::string const name = propertyName(address);
                bool const available = isAvailable(name);
                if (message.type == protocol::hasProperty)
                    answer = available;
                else if (!available)
                    result = status::unknownProperty;
                else
                    answer = handler.isPropertySettable(name);
            } else if (object != systemObject && object != sourceStreamId && object != sinkStreamId) {
                result = status::badObject;
            } else if (message.type == protocol::isPropertySettable) {
                result = status::unknownProperty;
            }
            protocol::Writer payload;
            payload.i32(result);
            if (result == status::ok)
                payload.u32(answer ? 1 : 0);
            return send(connection, std::uint16_t(message.type | protocol::replyFlag), message.requestId, payload);
        }
        case protocol::setPropertyData: {
            readAddress(object, address);
            // Read before the object is judged: an unreadable message must end the connection,
            // while a readable but unwanted one gets a status.
            auto const value = reader.sizedBytes(protocol::maxPropertySize);
            if (!reader.complete())
                return false;
            if (isBuiltIn(object, address))
                return reply(connection, message, status::notSettable);
            if (object != deviceId) {
                bool const known = object == systemObject || object == sourceStreamId || object == sinkStreamId;
                return reply(connection, message, known ? status::unknownProperty : status::badObject);
            }
            std::string const name = propertyName(address);
            if (!isAvailable(name))
                return reply(connection, message, status::unknownProperty);
            if (!handler.isPropertySettable(name))
                return reply(connection, message, status::notSettable);
            return reply(connection, message, handler.setPropertyData(name, value));
        }
        case protocol::copyBufferQueue: {
            ObjectId const stream = reader.u32();
            if (!reader.complete())
                return false;
            // Only the sink takes frames from the main program.
            int const result = stream == sinkStreamId
                                   ? status::ok
                                   : (stream == sourceStreamId ? status::illegalOperation : status::badObject);
            return reply(connection, message, result);
        }
        case protocol::startStream:
        case protocol::stopStream: {
            ObjectId const device = reader.u32();
            ObjectId const stream = reader.u32();
            if (!reader.complete())
                return false;
            if (device != deviceId || (stream != sinkStreamId && stream != sourceStreamId))
                return reply(connection, message, status::badObject);
            if (stream == sourceStreamId)
                return reply(connection, message, status::illegalOperation);
            // Starting a started sink does not ask the handler again and answers ok. A refusal
            // leaves sinkStarted false, so frames are turned away and drop() owes the handler no
            // stopSink().
            if (message.type == protocol::startStream) {
                if (!connection.sinkStarted)
                    connection.sinkStarted = handler.startSink(connection.client);
                return reply(connection, message, connection.sinkStarted ? status::ok : status::illegalOperation);
            }
            if (!connection.sinkStarted)
                return reply(connection, message, status::notStarted);
            // Cleared before the handler is called: should stopSink() throw, the connection is
            // dropped, and drop() does not call it a second time.
            connection.sinkStarted = false;
            handler.stopSink(connection.client);
            return reply(connection, message, status::ok);
        }
        case protocol::enqueueFrame:
            return enqueue(connection, message);
        case protocol::forgetBuffers: {
            std::uint32_t const count = reader.u32();
            // Checked before the loop, which would otherwise run as often as the peer's number
            // says, even with no bytes left to read.
            if (count > maxForgetCount)
                return false;
            std::vector<std::uint64_t> ids;
            for (std::uint32_t i = 0; i < count; ++i)
                ids.push_back(reader.u64());
            // This message gets no reply, so it must not carry a request id.
            if (!reader.complete() || message.requestId != 0)
                return false;
            // Unknown ids are passed over.
            for (std::uint64_t id : ids)
                connection.buffers.erase(id);
            return true;
        }
        default:
            return false;
        }
    }

    // Takes in one frame. False marks a message that breaks the rules and costs the connection; a
    // well-formed frame that is merely unwelcome (wrong stream, sink not started, another one in
    // flight) gets a status and the connection goes on.
    bool enqueue(Connection& connection, protocol::Message const& message)
    {
        protocol::Reader reader(message.payload);
        protocol::FrameMessage frame;
        if (!protocol::readFrame(reader, frame))
            return false;
        bool const withDescriptor = (frame.flags & protocol::frameFlagDescriptor) != 0;
        // The order counts: width is bounded before it is multiplied, so width * 4 is at most
        // 65536 and cannot wrap. A row of 1920 pixels needs at least 7680 bytes.
        if ((frame.flags & ~protocol::frameFlagDescriptor) != 0 || frame.bufferId == 0 ||
            frame.pixelFormat != pixelFormatBGRA || frame.width == 0 || frame.height == 0 ||
            frame.width > protocol::maxFrameDimension || frame.height > protocol::maxFrameDimension ||
            frame.bytesPerRow < frame.width * 4 || frame.bytesPerRow > maxBytesPerRow)
            return false;

        std::shared_ptr<Mapping> mapping;
        if (withDescriptor) {
            // A descriptor announces a new buffer, so its id must not be registered yet. To reuse
            // an id with another size the peer has to forget it first.
            if (connection.buffers.count(frame.bufferId) || connection.buffers.size() >= maxBuffersPerConnection)
                return false;
            mapping = map(message.fd, frame);
            if (!mapping)
                return false;
        } else {
            auto it = connection.buffers.find(frame.bufferId);
            if (it == connection.buffers.end())
                return false;
            mapping = it->second;
            // The mapping was measured for the layout it was registered with. A taller frame or
            // longer rows under the same id would be read past its end.
            if (mapping->width != frame.width || mapping->height != frame.height ||
                mapping->bytesPerRow != frame.bytesPerRow)
                return false;
        }

        if (frame.stream != sinkStreamId)
            return reply(connection, message,
                         frame.stream == sourceStreamId ? status::illegalOperation : status::badObject);
        if (!connection.sinkStarted)
            return reply(connection, message, status::notStarted);
        // The place is freed by the sample's completion, not by stopping the sink, so a restarted
        // sink still answers queueFull while the handler holds the earlier sample.
        if (connection.inFlight)
            return reply(connection, message, status::queueFull);

        // Registered only once the frame is accepted. A new buffer whose frame was refused above
        // is unmapped on return, and its next use must bring the descriptor again.
        connection.buffers[frame.bufferId] = mapping;
        connection.inFlight = true;
        connection.inFlightSequence = frame.sequence;
        // Answered before the handler sees the sample, so that the handler's work does not delay
        // the reply, and so that no sample is handed over for a connection about to be dropped.
        if (!reply(connection, message, status::ok))
            return false;

        auto impl = std::make_unique<SinkSample::Impl>();
        impl->client = connection.client;
        impl->sequence = frame.sequence;
        impl->bufferId = frame.bufferId;
        impl->presentationTime = frame.presentationTime;
        impl->mapping = std::move(mapping);
        impl->completions = completions;
        std::shared_ptr<SinkSample> sample(new SinkSample(std::move(impl)));
        // The handler may complete the sample within this call: that only queues a record, which
        // the loop delivers on a later turn.
        handler.sinkSampleReceived(sample);
        return true;
    }

    // Maps a buffer the peer sent; null when the descriptor is not a sealed memfd large enough for the frame.
    static std::shared_ptr<Mapping> map(int fd, protocol::FrameMessage const& frame)
    {
        if (fd < 0)
            return nullptr;
        // With 7680 bytes per row and 1080 rows this is 8294400 bytes, and the file must hold at
        // least that many.
        std::size_t const size = std::size_t(frame.bytesPerRow) * frame.height;
        struct stat info = {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || std::uint64_t(info.st_size) < size)
            return nullptr;
        // Without the seal the peer could shrink the file under our mapping and crash us on the next read.
        int const seals = ::fcntl(fd, F_GET_SEALS);
        if (seals < 0 || !(seals & F_SEAL_SHRINK))
            return nullptr;
        // MAP_SHARED lets a registered buffer be used again: what the peer writes for its next
        // frame is seen through the same mapping, with no copy and no new descriptor.
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED)
            return nullptr;
        auto mapping = std::make_shared<Mapping>();
        mapping->data = static_cast<std::uint8_t*>(data);
        mapping->size = size;
        mapping->width = frame.width;
        mapping->height = frame.height;
        mapping->bytesPerRow = frame.bytesPerRow;
        return mapping;
    }
};

Server::Server(IServerHandler& handler) : d(std::make_unique<Impl>(handler)) {}

// Waits for the server's thread, which calls the handler until it ends, so the handler must
// outlive this object.
Server::~Server()
{
    stop();
}

// The server's thread reads the value without a lock, so it is to be set before start().
void Server::setRequiredPeerUid(std::uint32_t uid)
{
    d->requiredUid = uid;
}

// Empty until start() has succeeded once, and kept after stop().
std::string Server::socketPath() const
{
    return d->path;
}

std::uint64_t Server::pollFailures() const
{
    return d->pollTrouble.total;
}

std::uint64_t Server::acceptFailures() const
{
    return d->acceptTrouble.total;
}

// Only queues the change; the server's thread sends it. While the server is not running the change
// is lost, not kept for later.
void Server::notifyPropertiesChanged(ObjectId object, std::vector<Selector> const& selectors)
{
    if (selectors.empty())
        return;
    // start() and stop() swap the pointer while other threads may call this.
    std::shared_ptr<Completions> completions = std::atomic_load(&d->completions);
    if (completions)
        completions->postChange({object, selectors});
}

// Returns before the sink is stopped: frames may still be accepted until the loop takes up the
// request. An id that is gone by then is ignored.
void Server::stopSinkOf(std::uint64_t clientId)
{
    std::shared_ptr<Completions> completions = std::atomic_load(&d->completions);
    if (completions)
        completions->postSinkStop(clientId);
}

// Acquires the lock, the socket and the event descriptor in that order, and a failure gives back
// what was acquired before it. The server's own fields change only after all three succeeded, so a
// failed start() may be tried again.
void Server::start(std::string const& bundleId)
{
    if (d->thread.joinable())
        throw std::runtime_error("the camera-extension server is already started");
    std::string const path = platform::cmio::socketPath(bundleId);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // On Linux sun_path holds 108 bytes including the terminator, so the longest path that fits
    // has 107.
    if (path.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // Two servers starting at once would each find the other's socket not yet answering and unlink it: the lock
    // decides which one serves before either touches the socket file. It goes with the process, however it ends.
    std::string const lockPath = runtimeFolder(bundleId) + "/cmio.lock";
    int const lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        throw std::runtime_error("cannot open " + lockPath + ": " + std::strerror(errno));
    // LOCK_NB makes a second server fail at once instead of waiting for the first to end. The lock
    // file is not removed afterwards: otherwise a newcomer could lock a fresh file of that name
    // while another still held the old one.
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        int const error = errno;
        ::close(lock);
        if (error == EWOULDBLOCK)
            throw AnotherServerRuns("another camera extension serves " + path);
        throw std::runtime_error("cannot lock " + lockPath + ": " + std::strerror(error));
    }

    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        int const error = errno;
        ::close(lock);
        throw std::runtime_error(std::string("cannot create a socket: ") + std::strerror(error));
    }
    if (::bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0) {
        int const bindError = errno;
        bool replaced = false;
        if (bindError == EADDRINUSE) {
            // Left by a server that is gone, or held by one that still runs?
            int const probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // A socket file outlives its server, so bind() fails on a leftover too. A successful
            // connect means that someone still listens; only an unanswered file is unlinked and
            // bound anew.
            bool const live =
                probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0;
            if (probe >= 0)
                ::close(probe);
            if (!live && ::unlink(path.c_str()) == 0)
                replaced = ::bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0;
            if (live) {
                ::close(fd);
                ::close(lock);
                throw AnotherServerRuns("another camera extension serves " + path);
            }
        }
        if (!replaced) {
            ::close(fd);
            ::close(lock);
            throw std::runtime_error("cannot listen on " + path + ": " + std::strerror(bindError));
        }
    }
    if (::listen(fd, 64) != 0) {
        int const error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        ::close(lock);
        throw std::runtime_error("cannot listen on " + path + ": " + std::strerror(error));
    }
    // Non-blocking, so that a post does not stall on a full counter, nor the loop on an empty one.
    int const wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        ::close(fd);
        ::unlink(path.c_str());
        ::close(lock);
        throw std::runtime_error(std::string("cannot create an event descriptor: ") + std::strerror(errno));
    }
    auto completions = std::make_shared<Completions>();
    completions->wake = wake;
    std::atomic_store(&d->completions, completions);
    d->lockFd = lock;
    d->acceptPausedUntil = {};
    d->listener = fd;
    d->path = path;
    d->stopping = false;
    // Comes last, since run() uses the fields set above from its first turn.
    d->thread = std::thread([this] { d->run(); });
}

// Does nothing when the server is not started. It joins the thread that runs the handler's
// callbacks, so it must not be called from one of them.
void Server::stop()
{
    if (!d->thread.joinable())
        return;
    d->stopping = true;
    {
        std::lock_guard<std::mutex> lock(d->completions->mutex);
        std::uint64_t const one = 1;
        ssize_t const written = ::write(d->completions->wake, &one, sizeof one);
        (void)written;
    }
    // Once joined, the thread has dropped its connections and no longer uses the listener or the
    // event descriptor, which can then be closed.
    d->thread.join();
    {
        std::lock_guard<std::mutex> lock(d->completions->mutex);
        d->completions->closed = true;
        ::close(d->completions->wake);
        d->completions->wake = -1;
    }
    std::atomic_store(&d->completions, std::shared_ptr<Completions>());
    ::close(d->listener);
    d->listener = -1;
    // The socket file goes while the lock is still held, so that a server starting now finds neither.
    ::unlink(d->path.c_str());
    ::close(d->lockFd);
    d->lockFd = -1;
}

} // namespace platform::cmio
