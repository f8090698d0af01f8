#pragma once

#include "core/video/driver/i_driver.h"

#include <QMutex>
#include <QString>

#include <memory>

namespace core::video::driver {

// The older driver: feeds a separate virtual-camera daemon, found by its service name, with the current frame
// format and every frame, and asks it which processes have its camera open.
class Driver : public IDriver
{
public:
    // Connects to the daemon and starts a stream; throws std::runtime_error when the daemon cannot be reached.
    Driver();
    ~Driver() override;

    void setVideoCore(ICore* core) override;
    std::vector<int> clients() override;
    std::vector<ClientInfo> clientsInfo() override;
    void push(std::shared_ptr<media::ImageSample> const& sample) override;

private:
    QMutex m_mutex;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::driver
