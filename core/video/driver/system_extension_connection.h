#pragma once

#include "core/video/driver/i_driver.h"

#include <QString>

#include <memory>
#include <vector>

namespace core::video::driver {

// The main program's client of the camera extension: finds the extension's device by its name, starts the
// device's sink stream, writes composed frames into it and reads the client list. No locking of its own: the
// extension driver serialises every call.
class SystemExtensionConnection
{
public:
    explicit SystemExtensionConnection(QString const& deviceName);
    ~SystemExtensionConnection();

    SystemExtensionConnection(SystemExtensionConnection const&) = delete;
    SystemExtensionConnection& operator=(SystemExtensionConnection const&) = delete;

    // Finds the device and starts its sink stream.
    bool start();
    // Stops the sink stream when it was started; afterwards sendImage does nothing.
    void stop();
    std::vector<ClientInfo> clientsInfo();
    void sendImage(std::shared_ptr<media::ImageSample> const& image);
    bool forceOutputResolution(unsigned width, unsigned height, bool force);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::driver
