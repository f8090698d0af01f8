#pragma once

// What the hub tests share: a connector for each test, a software engine, and MJPEG cameras of
// tests/support/mjpeg_server.py that send real JPEG pictures.

#include "libcore/media/ip_camera/connector.h"
#include "libcore/media/ip_camera/hub.h"
#include "libcore/media/ip_camera/hub_client.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "tests/support/eventually.h"
#include "tests/support/http_servers.h"
#include "tests/support/neutral_core.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace hub_fixture {

// A camera of 320 x 240 pictures at 25 a second, stamped 40 ms apart.
inline std::unique_ptr<test_support::PythonServer> startCamera(QColor color = QColor(200, 40, 40))
{
    auto server = std::make_unique<test_support::PythonServer>("mjpeg_server.py");
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(color);
    EXPECT_TRUE(picture.save(QString::fromStdString((server->folder() / "frame.jpg").string()), "JPEG"));
    return server;
}

inline QString cameraUrl(test_support::PythonServer const& server, std::string const& query = "ts=1000")
{
    return QString::fromStdString("http://127.0.0.1:" + std::to_string(server.port()) + "/cam?" + query);
}

inline int requestCount(test_support::PythonServer const& server)
{
    std::ifstream in(server.folder() / "requests.log");
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        ++n;
    return n;
}

// Connections to 127.0.0.1:port in the ESTABLISHED state, from the kernel's table (both ends count).
inline int establishedConnections(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    int n = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "01" && (local.size() >= 5 && local.substr(local.size() - 5) == wanted))
            ++n;
    }
    return n;
}

inline core::media::ip_camera::Description description(QString const& name, QString const& url, int bufferMs = 0)
{
    core::media::ip_camera::Description d;
    d.name = name;
    d.url = url;
    d.bufferTimeMs = bufferMs;
    return d;
}

class HubTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::settings::globalSettings();
        core::media::ip_camera::initializeConnector();
    }
    void TearDown() override { core::media::ip_camera::deinitializeConnector(); }

    test_support::NeutralCore core;
};

} // namespace hub_fixture
