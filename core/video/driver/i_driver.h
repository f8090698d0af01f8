#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace core::media {
class ImageSample;
}

namespace core::video {
class ICore;
}

namespace core::video::driver {

// An application that has the virtual camera open, as a driver's client table lists it.
struct ClientInfo
{
    // Position of the client's record in the driver's table (0 to 31 for the camera extension).
    std::int32_t index = 0;
    std::int32_t pid = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Copied from the driver's record, not interpreted.
    std::int32_t reserved = 0;
    float fps = 0;
};

// Another program of the user that fed the virtual camera, or asked to, while this program had it, as the camera's
// side learnt it from the kernel.
struct OtherCameraProducer
{
    std::int32_t pid = 0;
    std::string executable;
    // True: it fed the camera when this program came, and was cut off; false: it asked to while this program had
    // the camera, and was refused.
    bool cutOff = false;
};

// Takes composed frames one at a time.
class ISampleHandler
{
public:
    virtual ~ISampleHandler() = default;
    // True when the frame was taken.
    virtual bool processSample(std::shared_ptr<media::ImageSample> const& sample) = 0;
};

class IDriver;

// What a driver tells its owner unasked.
//
// Threads: called on a thread of the driver's own (the extension driver's link thread), never while the driver
// holds a lock that push() or clientsInfo() take, so an implementation may call those; it must return promptly and
// never wait for the UI thread (the virtual device only queues a call onto it). A driver makes no call after
// setListener(nullptr) has returned, nor after its destruction.
class IDriverListener
{
public:
    virtual ~IDriverListener() = default;
    // The client list changed: clientsInfo() now answers the new one.
    virtual void driverClientsChanged(IDriver* driver) = 0;
    // The driver lost the camera's sink (its link closed, the camera program went or was restarted, or it stopped
    // taking frames). The driver tries to get it back by itself.
    virtual void driverLinkLost(IDriver* driver) = 0;
    // The sink is back and takes frames again.
    virtual void driverLinkRestored(IDriver* driver) = 0;
    // Another program held the camera or asked for it (see OtherCameraProducer); once per event.
    virtual void driverCameraContested(IDriver* driver, OtherCameraProducer const& producer)
    {
        (void)driver;
        (void)producer;
    }
};

// One way out to a virtual camera. A driver is called from the frame-pushing thread (push, processSample,
// setVideoCore) and from the UI thread (clients, clientsInfo, setListener): each driver serialises these with its
// own mutex, and none of them waits on a socket.
class IDriver : public ISampleHandler
{
public:
    ~IDriver() override = default;

    // Where the driver's events go (not owned; null for nowhere). A driver without events of its own ignores it.
    virtual void setListener(IDriverListener* listener) { (void)listener; }
    // The name camera applications list the camera by. Only a driver whose camera takes a name passes it on.
    virtual void setCameraName(std::string const& name) { (void)name; }

    bool processSample(std::shared_ptr<media::ImageSample> const& sample) override
    {
        push(sample);
        return true;
    }
    // The engine whose frame rate, frame size and output flags the driver reads for every frame.
    virtual void setVideoCore(ICore* core) = 0;
    // Process identifiers of the clients.
    virtual std::vector<int> clients() = 0;
    // One record per client, in the driver's table order.
    virtual std::vector<ClientInfo> clientsInfo() = 0;
    // The driver may keep the frame after the call (to send it later, from another thread): the caller hands over
    // a frame that nobody changes while it is held (the engine's output frames come from a pool that does not hand
    // out a frame still held).
    virtual void push(std::shared_ptr<media::ImageSample> const& sample) = 0;
};

} // namespace core::video::driver
