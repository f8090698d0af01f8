#pragma once

#include "core/video/driver/i_driver.h"

#include <QMutex>

#include <memory>

namespace core::video::driver {

// The driver that feeds the camera extension: it owns one connection to the extension's sink stream, writes the
// forced output resolution before every frame and enqueues the frame.
class ExtensionDriver : public IDriver
{
public:
    // Thrown by the constructor when the connection to the extension cannot be started.
    class ExtensionDriverException
    {
    };

    // Starts the connection to the extension's device. logFailure false leaves the failure unlogged, for the
    // repeated attempts of the client poll that would otherwise log the same line every second.
    explicit ExtensionDriver(bool logFailure = true);
    ~ExtensionDriver() override;

    void setVideoCore(ICore* core) override;
    // Always empty: the extension's clients are known only through clientsInfo().
    std::vector<int> clients() override;
    // The extension's client list. When the sink was found not running (the extension program went away, or was
    // restarted), the connection is started anew first.
    std::vector<ClientInfo> clientsInfo() override;
    // Writes the forced size and enqueues the frame. After a failed write the frames are dropped until
    // clientsInfo() has started the connection anew.
    void push(std::shared_ptr<media::ImageSample> const& sample) override;

private:
    QMutex m_mutex;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::driver
