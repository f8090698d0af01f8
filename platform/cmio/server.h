#pragma once

#include "platform/cmio/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The camera-extension program's half of the link with the main program: it publishes one device with a source
// and a sink stream on a Unix socket in the user's private runtime folder, answers the main program's property
// and stream requests through a handler, and hands over the frames the main program writes into the sink.
//
// Threads: the server runs one thread of its own (a poll loop over the listening socket, the connections and a
// wake-up descriptor). Every handler callback comes from that thread, one at a time, so the handler sees the
// requests of all connections in order; a callback should return promptly, since the other connections wait for
// it. SinkSample::complete() and the destruction of a SinkSample may happen on any thread.
namespace platform::cmio {

// One connection from the main program, as the handler sees it.
struct Client
{
    // Unique among the connections of one server's life; never 0.
    std::uint64_t id = 0;
    // The peer's process identifier and user, as the kernel reports them for the socket (SO_PEERCRED).
    std::int32_t pid = 0;
    std::uint32_t uid = 0;
    // The program the peer runs, as the kernel names it: /proc/<pid>/exe read as the connection was accepted
    // (with " (deleted)" at the end when that file has since been removed or replaced); empty when it cannot be
    // read. Nothing the peer says about itself goes into it.
    std::string executable;
};

// A frame the main program enqueued into the sink. The pixels are the main program's shared buffer, mapped
// read-only; they stay valid as long as the sample lives, even if the connection goes in the meantime.
class SinkSample
{
public:
    ~SinkSample();

    SinkSample(SinkSample const&) = delete;
    SinkSample& operator=(SinkSample const&) = delete;

    Client const& client() const;
    // The main program's running number of the frame on this connection.
    std::uint64_t sequenceNumber() const;
    FourCC pixelFormat() const;
    int width() const;
    int height() const;
    // Row stride of data(): at least width * 4, often more.
    std::size_t bytesPerRow() const;
    // bytesPerRow() * height() readable bytes.
    std::uint8_t const* data() const;
    std::size_t dataSize() const;
    // Host clock (hostTimeNanoseconds()) when the main program made the frame.
    std::int64_t presentationTimeNanoseconds() const;

    // The frame is consumed: the main program's sink queue takes the next one and the buffer goes back to its
    // pool. The sink holds one frame at a time, so until this is called the main program's next frames are
    // refused. Any thread; only the first call counts. A sample destroyed without it is completed then.
    void complete();

private:
    friend class Server;
    struct Impl;
    explicit SinkSample(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// What the extension program supplies. All calls come from the server's thread (see above).
class IServerHandler
{
public:
    virtual ~IServerHandler() = default;

    // A peer of this user connected (within maxConnections), with what the kernel says of it. False refuses it:
    // the connection is closed at once and clientGone is not called for it. By default connectClient decides.
    virtual bool acceptClient(Client const& client) { return connectClient(client.pid); }
    // An accepted peer went (closed its end, sent a malformed message, or the server stops). When its sink was
    // started, stopSink has been called for it first. By default disconnectClient hears of it.
    virtual void clientGone(Client const& client) { disconnectClient(client.pid); }
    // The same two for a handler that needs no more than the pid.
    virtual bool connectClient(std::int32_t pid)
    {
        (void)pid;
        return true;
    }
    virtual void disconnectClient(std::int32_t pid) { (void)pid; }

    // The device as discovery lists it, and its 'uid '.
    virtual std::string deviceName() = 0;
    virtual std::string deviceUniqueId() = 0;

    // The device properties the handler answers, by name (see propertyName() in types.h), e.g.
    // "4cc_clie_glob_0000". 'dev#', 'uid ' and 'stm#' are answered by the server itself.
    virtual std::vector<std::string> availableProperties() = 0;
    // The current value of one of them; false when there is none.
    virtual bool propertyData(std::string const& name, std::vector<std::uint8_t>& value) = 0;
    virtual bool isPropertySettable(std::string const& name) = 0;
    // A write from a peer; the result (a status:: code, status::ok on success) goes back to the peer as it is.
    // Only called for available, settable properties.
    virtual int setPropertyData(std::string const& name, std::vector<std::uint8_t> const& value) = 0;

    // The client started or stopped the sink stream. A false start is refused (the client sees
    // status::illegalOperation) and its frames are refused until a start succeeds.
    virtual bool startSink(Client const& client) = 0;
    virtual void stopSink(Client const& client) = 0;
    // A frame arrived on a started sink. The handler keeps the sample as long as it needs and completes it.
    virtual void sinkSampleReceived(std::shared_ptr<SinkSample> const& sample) = 0;

    // Something went wrong in the server itself (poll or accept failed); it retries on its own. Called once for a
    // run of the same failure, and once more with the count when it has passed.
    virtual void serverTrouble(std::string const& message) { (void)message; }
};

// start() found another live server of this user on the bundle identifier: it holds the lock next to the socket,
// or answers on the socket.
class AnotherServerRuns : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Server
{
public:
    // The handler must outlive the server (or its stop()).
    explicit Server(IServerHandler& handler);
    // Calls stop().
    ~Server();

    Server(Server const&) = delete;
    Server& operator=(Server const&) = delete;

    // Takes the lock file next to socketPath(bundleId) (flock, held until stop()), listens on the socket and starts
    // the thread. Only the lock's holder touches the socket file: one left by a server that is gone is replaced.
    // Throws AnotherServerRuns when another server holds the lock (or answers on the socket), std::runtime_error
    // with the reason when the socket cannot be had, or when already started.
    void start(std::string const& bundleId);
    // Closes every connection (stopSink and disconnectClient as above), joins the thread and removes the socket
    // file. Samples still held by the handler stay readable; completing them then does nothing. Idempotent.
    void stop();

    // The path listened on; empty before start().
    std::string socketPath() const;

    // The identifiers the main program sees: the device, and its source and sink streams ('stm#' lists the source
    // first).
    static constexpr ObjectId deviceId = 0x20;
    static constexpr ObjectId sourceStreamId = 0x21;
    static constexpr ObjectId sinkStreamId = 0x22;

    // Tells every connection that has completed its greeting that these properties of the object changed (a
    // propertiesChanged notification; long lists go in several). Any thread; never waits for a peer: the message
    // joins the connection's output and the server's thread is woken to send it.
    void notifyPropertiesChanged(ObjectId object, std::vector<Selector> const& selectors);

    // Ends the sink of that connection on the handler's word (the handler has let go of it already, so it hears
    // no stopSink for it): the connection's frames are refused as not started from then on, and it is told with a
    // sinkStopped notification. It may start the sink again, which the handler decides as ever. Any thread; never
    // waits for a peer. A connection that is gone, or whose sink is not started, is left alone.
    void stopSinkOf(std::uint64_t clientId);

    // Connections open at once; the next one is closed as it comes.
    static constexpr std::size_t maxConnections = 32;
    // A connection that has not completed its greeting within this time is closed.
    static constexpr int helloTimeoutMilliseconds = 5000;
    // How often a failing poll or accept is tried again.
    static constexpr int retryMilliseconds = 100;
    // Failed polls and accepts in the life of this server, for the curious (and the tests).
    std::uint64_t pollFailures() const;
    std::uint64_t acceptFailures() const;

    // Peers must have this uid, which is this process's own unless a test sets another before start(). A peer of
    // another uid is closed before the handler hears of it.
    void setRequiredPeerUid(std::uint32_t uid);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::cmio
