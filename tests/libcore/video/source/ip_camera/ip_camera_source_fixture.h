#pragma once

// An MJPEG camera of tests/support/mjpeg_server.py for the IP-camera kind's tests, on a port of the test's choosing
// so that it can come back on the same one after it was killed.

#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ip_camera_source_fixture {

inline QColor const kCameraColour(220, 30, 30);

// mjpeg_server.py on a port of the test's choosing, so that it can come back on the same one.
class Camera
{
public:
    explicit Camera(int port = test_support::freeLoopbackPort()) : m_port(port)
    {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(kCameraColour);
        // A green right half, to see the crop.
        QPainter(&picture).fillRect(160, 0, 160, 240, QColor(30, 200, 30));
        picture.save(QString::fromStdString(m_folder.str() + "/frame.jpg"), "JPEG", 95);
        start();
    }
    void start()
    {
        std::filesystem::remove(m_folder.path() / "ready");
        char const* source = getenv("VZ_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        m_process.start(
            {"python3", std::string(source) + "/tests/support/mjpeg_server.py", std::to_string(m_port), m_folder.str()},
            m_folder.str() + "/server.out");
        ASSERT_TRUE(test_support::eventually([&] { return std::filesystem::exists(m_folder.path() / "ready"); }))
            << m_process.log();
    }
    void kill() { m_process.stop(1000, SIGKILL); }
    QString url(std::string const& query = "ts=1000") const
    {
        return QString::fromStdString("http://127.0.0.1:" + std::to_string(m_port) + "/cam?" + query);
    }
    // The Authorization header of every request whose path holds the text ("-" for none).
    std::vector<std::string> authorizations(std::string const& pathPart) const
    {
        std::vector<std::string> list;
        std::ifstream in(m_folder.path() / "requests.log");
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(pathPart) != std::string::npos)
                list.push_back(line.substr(line.rfind('\t') + 1));
        }
        return list;
    }

private:
    test_support::TempFolder m_folder;
    int m_port;
    test_support::BackgroundProcess m_process;
};

} // namespace ip_camera_source_fixture
