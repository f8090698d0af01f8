#pragma once

#include "platform/cmio/buffers.h"
#include "platform/cmio/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The main program's half of the link with the camera-extension program: device discovery, property calls on the
// extension's objects, the sink stream's start and stop and its buffer queue.
//
// Every call is one request and its reply on the extension's socket, waiting at most one second, and returns a
// status:: code; once the extension is gone every call fails with status::peerGone. The calls are not meant to run
// concurrently (the caller serialises them); they are guarded all the same.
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
    int startStream(ObjectId device, ObjectId stream);
    int stopStream(ObjectId device, ObjectId stream);

    struct Link;

private:
    std::shared_ptr<Link> d;
};

// The sink's queue: it holds one sample until the extension has consumed it. A sample buffer handed over is the
// queue's from then on; its pixel buffer goes back to its pool when the extension is done with it.
class SimpleQueue
{
public:
    ~SimpleQueue();

    SimpleQueue(SimpleQueue const&) = delete;
    SimpleQueue& operator=(SimpleQueue const&) = delete;

    // On success takes the sample (sample is null afterwards). On failure leaves it to the caller:
    // status::queueFull while the previous sample is not consumed, status::peerGone when the extension is gone,
    // status::notStarted when the sink is not started, status::invalidArgument for a sample the sink cannot carry.
    int enqueue(std::shared_ptr<SampleBuffer>& sample);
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
