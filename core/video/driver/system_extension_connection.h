#pragma once

#include "core/video/driver/i_driver.h"

#include <QString>

#include <memory>
#include <vector>

namespace core::video::driver {

// The main program's client of the camera extension: finds the extension's device by its name, starts the
// device's sink stream, writes composed frames into it and reads the client list.
//
// Threads: no locking of its own; one thread at a time uses it (the extension driver's link thread, after its
// constructor's first start()). Every call but sendImage() and processIncoming() is one or more request/reply round
// trips on the extension's socket, each allowed a second, so it belongs on a thread that may wait.
class SystemExtensionConnection
{
public:
    explicit SystemExtensionConnection(QString const& deviceName);
    ~SystemExtensionConnection();

    SystemExtensionConnection(SystemExtensionConnection const&) = delete;
    SystemExtensionConnection& operator=(SystemExtensionConnection const&) = delete;

    // Finds the device and starts its sink stream. log false leaves the attempt unlogged, for the repeated
    // attempts while the extension is away.
    bool start(bool log = true);
    // Stops the sink stream when it was started; afterwards sendImage does nothing.
    void stop();
    // The client list read from the extension's 'clie' (three round trips); empty when it cannot be read.
    std::vector<ClientInfo> clientsInfo();
    // The same, false (clients untouched) when it cannot be read.
    bool readClientsInfo(std::vector<ClientInfo>& clients);
    // Copies the frame into a pooled buffer and enqueues it without waiting for the extension. The queue's
    // status: status::ok, status::queueFull while the extension holds the previous frame, status::peerGone or
    // status::notStarted when the sink is gone; status::invalidArgument for a frame the sink cannot carry.
    int sendImage(std::shared_ptr<media::ImageSample> const& image);
    // Writes 'fore' ({width, height, 1}, or zeros when force is false). The status of the write: status::ok, or
    // why it was not written (status::unknownProperty / notSettable when the device does not take it).
    int forceOutputResolution(unsigned width, unsigned height, bool force);
    // Writes 'rate', the output frame rate in frames per second, which the camera offers and times its waiting
    // picture by. The status of the write, as forceOutputResolution's (an older extension lacks the property).
    int setOutputFrameRate(unsigned framesPerSecond);
    // Writes 'name', the name camera applications list the camera by (its bytes, no terminator). The status of
    // the write, as forceOutputResolution's; status::invalidArgument for a name the extension does not take.
    int setCameraName(std::string const& name);

    // Whether the link to the extension is open and its sink started.
    bool isRunning() const;
    // The socket to wait on for the extension's messages; -1 when not connected.
    int descriptor() const;
    // Takes in the extension's messages that have arrived, without blocking. False when the link is gone.
    bool processIncoming();
    // True once after the extension told that its client list changed (and right after a start).
    bool takeClientsChanged();
    // Whether the sink takes a frame now: started, and the previous frame consumed.
    bool isSinkFree();
    // The status of the last frame the extension refused, once; status::ok when none was.
    int takeSinkRefusal();
    // After a start, and whenever the extension tells of a change, reads its word ('hold') on another program that
    // fed the camera when this process connected (cut off) or asked to while this process had it (refused): true,
    // with what it says, once for each such event concerning this process; false otherwise.
    bool takeOtherProducer(OtherCameraProducer& producer);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::driver
