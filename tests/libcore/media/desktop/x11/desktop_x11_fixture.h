#pragma once

// What the desktop capture tests share: an engine on the software back-end, waiting on a condition, a desktop of
// two monitors side by side on the test's Xvfb screen, and the server's own picture of the root window.

#include "libcore/media/desktop/x11/display_helpers.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/support/neutral_core.h"
#include "tests/support/x_test_display.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace desktop_test {

using namespace std::chrono_literals;

class CaptureCore : public test_support::NeutralCore
{
public:
    core::video::render::IContext* uiContext() const override { return &m_context; }

private:
    mutable core::video::render::CpuContext m_context;
};

template <typename Predicate> bool waitUntil(Predicate predicate, std::chrono::milliseconds timeout = 15s)
{
    auto const end = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The root window as ImageMagick's import reads it; a null image when it cannot.
inline QImage importRoot()
{
    QTemporaryDir dir;
    QString const path = dir.filePath("root.png");
    QProcess import;
    import.start("import", {"-window", "root", path});
    if (!import.waitForFinished(30000) || import.exitCode() != 0)
        return QImage();
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of one colour channel between two pictures of the same size; 256 for other sizes.
inline int largestDifference(QImage const& a, QImage const& b)
{
    if (a.size() != b.size())
        return 256;
    QImage const x = a.convertToFormat(QImage::Format_ARGB32);
    QImage const y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        auto const* p = reinterpret_cast<QRgb const*>(x.constScanLine(row));
        auto const* q = reinterpret_cast<QRgb const*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            worst = std::max({worst, std::abs(qRed(p[column]) - qRed(q[column])),
                              std::abs(qGreen(p[column]) - qGreen(q[column])),
                              std::abs(qBlue(p[column]) - qBlue(q[column]))});
        }
    }
    return worst;
}

// Left and right halves of the 1280 x 1024 test screen, the left one on the server's output.
class TwoMonitorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.ok());
        ASSERT_TRUE(x.hasPlainTrueColor());
        ASSERT_TRUE(x.replaceAutomaticMonitor("VZ-LEFT", 0, 0, 640, 1024, true));
        ASSERT_TRUE(x.setMonitor("VZ-RIGHT", 640, 0, 640, 1024));
        x.createWindow(0, 0, 1280, 1024, 0x101010);
    }

    // The id of the display at that position, 0 when none is.
    static unsigned int displayAt(QPoint const& point)
    {
        for (unsigned int id : core::media::desktop::x11::enumerateDisplays()) {
            if (core::media::desktop::x11::getDisplayGeometry(id).contains(point))
                return id;
        }
        return 0;
    }

    test_x11::Display x;
    CaptureCore core;
};

} // namespace desktop_test
