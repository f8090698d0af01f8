#pragma once

#include "platform/cmio/types.h"
#include "platform/media/media_object.h"
#include "platform/media/sample_buffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The main program's half of the link with the camera-extension program: device discovery, property calls on the
// extension's objects, the sink stream's start and stop and its buffer queue.
//
// Every call but SimpleQueue::enqueue is one request and its reply on the extension's socket, waiting at most one
// second, and returns a status:: code; once the extension is gone every call fails with status::peerGone. A frame
// is sent without waiting for its answer: the answer, the extension's word that it consumed the frame and its
// notifications of changed properties are taken in by whichever call reads the socket next, or by
// processIncoming(), which a caller runs when descriptor() is readable.
//
// Threads: any call may run on any thread. The connection's state is guarded by a mutex that is never held while
// the socket is written or read, so a send stuck on an extension that stopped reading holds up only its own call:
// the state queries and a frame offered meanwhile (which then waits behind that send) return at once. The
// callbacks (queueAltered, the properties handler) run once that mutex is let go, on the thread of the call that
// took the message in (or of another call that finished meanwhile); they may call the connection.
namespace platform::cmio {

// A video device as discovery lists it.
struct CaptureDevice
{
    std::string localizedName;
    std::string uniqueId;
};

class SimpleQueue;

class ClientConnection
{
public:
    ClientConnection();
    // Closes the connection; a queue copied from it fails from then on.
    ~ClientConnection();

    ClientConnection(ClientConnection const&) = delete;
    ClientConnection& operator=(ClientConnection const&) = delete;

    // Connects to the extension at socketPath(bundleId). status::peerGone when nothing listens there, the peer
    // is of another user, or the extension refuses the connection.
    int connect(std::string const& bundleId);
    bool isConnected() const;

    // The external video devices, in discovery order.
    int externalVideoDevices(std::vector<CaptureDevice>* devices);

    int getPropertyDataSize(ObjectId object, PropertyAddress const& address, std::uint32_t* dataSize);
    // Up to dataSize bytes of the value into data; dataUsed is the value's size. status::badPropertySize when the
    // value does not fit.
    int getPropertyData(ObjectId object, PropertyAddress const& address, std::uint32_t dataSize,
                        std::uint32_t* dataUsed, void* data);
    int setPropertyData(ObjectId object, PropertyAddress const& address, std::uint32_t dataSize, void const* data);
    bool hasProperty(ObjectId object, PropertyAddress const& address);
    int isPropertySettable(ObjectId object, PropertyAddress const& address, bool* settable);

    // The sink stream's queue. queueAltered (may be empty) runs on the calling thread whenever a sample enters
    // the queue or the extension has consumed one.
    int copyBufferQueue(ObjectId stream, std::function<void()> queueAltered, std::shared_ptr<SimpleQueue>* queue);
    // A successful start lets the queue send frames; a stop, the extension's refusal of a frame as
    // status::notStarted, or its word that it ended the sink (another program took the camera), ends that.
    int startStream(ObjectId device, ObjectId stream);
    int stopStream(ObjectId device, ObjectId stream);

    // The socket, to wait on for input (poll for POLLIN); -1 while not connected. Only for waiting: reading it
    // is processIncoming()'s.
    int descriptor() const;
    // Takes in whatever has arrived, without blocking: late frame answers, consumed frames, changed properties.
    // status::ok, or the failure that closed the connection (status::peerGone when the extension closed its end).
    int processIncoming();
    // Called for every propertiesChanged notification with the object and its changed selectors, on the thread
    // that takes the notification in, outside the connection's mutex: it may call the connection but should only
    // note what changed.
    void setPropertiesChangedHandler(std::function<void(ObjectId, std::vector<Selector> const&)> handler);

    struct Link;

private:
    std::shared_ptr<Link> d;
};

// The sink's queue: it holds one sample until the extension has consumed it. A sample buffer handed over is the
// queue's from then on; its pixel buffer goes back to its pool when the extension is done with it. The sink carries
// 'BGRA' pixel buffers in shared memory only (a PixelBufferPool of Storage::SharedMemory), so that the extension
// maps the very memory the frame was written into.
class SimpleQueue
{
public:
    ~SimpleQueue();

    SimpleQueue(SimpleQueue const&) = delete;
    SimpleQueue& operator=(SimpleQueue const&) = delete;

    // On success takes the sample (sample is null afterwards) and sends it, without waiting for the extension's
    // answer. On failure leaves it to the caller: status::queueFull while the previous sample is not consumed,
    // status::peerGone when the extension is gone, status::notStarted when the sink is not started,
    // status::invalidArgument for a sample the sink cannot carry (no pixel buffer, another format than 'BGRA', a side
    // above protocol::maxFrameDimension, memory no other process can map). When the extension later refuses the sample,
    // its place is given back (queueAltered runs) and takeRefusal() tells why.
    int enqueue(media::Ref<media::SampleBuffer>& sample);
    // The status the extension refused the last refused sample with (status::notStarted when it no longer runs
    // the sink for this connection, also when it said so unasked), once; status::ok when none was refused since the
    // last call.
    int takeRefusal();
    // 1.
    std::size_t capacity() const;
    // Samples held now, after taking in what the extension has reported consumed.
    std::size_t count();

private:
    friend class ClientConnection;
    struct Impl;
    explicit SimpleQueue(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace platform::cmio
