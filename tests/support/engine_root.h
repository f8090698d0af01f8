#pragma once

// An engine root whose virtual camera is a driver of the test's own: the test sets the applications that have the
// camera open and counts the frames the camera is handed. Header only; a test that includes it links the root.

#include "core/core/core.h"
#include "core/video/driver/i_driver.h"
#include "core/virtual_device/virtual_device_environment.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace test_support {

using core::video::driver::ClientInfo;
using namespace std::chrono_literals;

// The virtual camera's driver, played by the test: its client table is what the test sets, and it counts the
// frames it is handed and notes the engine it was given.
class TestDriver : public core::video::driver::IDriver
{
public:
    void setVideoCore(core::video::ICore* core) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_core = core;
    }
    std::vector<int> clients() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pids;
    }
    std::vector<ClientInfo> clientsInfo() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<ClientInfo> infos;
        for (int const pid : m_pids) {
            ClientInfo info;
            info.pid = pid;
            infos.push_back(info);
        }
        return infos;
    }
    void push(std::shared_ptr<core::media::ImageSample> const&) override { ++pushes; }

    void setClients(std::vector<int> pids)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pids = std::move(pids);
    }
    core::video::ICore* core()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_core;
    }

    std::atomic<int> pushes{0};

private:
    std::mutex m_mutex;
    std::vector<int> m_pids;
    core::video::ICore* m_core = nullptr;
};

class NoInstaller : public core::IExtensionRequests
{
public:
    void install() override {}
    bool checkIsRunning() override { return false; }
};

// A root whose virtual camera is the test's driver, polled every 20 ms.
struct Root
{
    Root()
    {
        core::VirtualDevice::Environment environment;
        environment.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
        environment.pollInterval = 20ms;
        environment.makeOlderDriver = [this]() -> std::unique_ptr<core::video::driver::IDriver> {
            auto made = std::make_unique<TestDriver>();
            driver = made.get();
            return made;
        };
        environment.makeInstaller = [](core::video::driver::ISystemExtensionInstallerCallback*) {
            return std::make_unique<NoInstaller>();
        };
        root = std::make_unique<core::Core>(std::move(environment));
    }

    // What the video thread handed to the interface thread and the test left waiting, never going back to the event
    // loop (the release of an overlay the video thread drew last, say), runs while the engine still does: the
    // application's end would drop it unrun, and leak what it releases.
    ~Root()
    {
        if (QCoreApplication::instance())
            QCoreApplication::sendPostedEvents();
    }
    Root(Root const&) = delete;
    Root& operator=(Root const&) = delete;

    core::video::ICore* video() const { return root->videoCore(); }

    TestDriver* driver = nullptr;
    std::unique_ptr<core::Core> root;
};

} // namespace test_support
