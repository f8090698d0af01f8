// Overlay Mode in the real program: with "show_overlay_when_hidden" on, closing the main window as a window manager
// closes it brings up the strip, a frameless window kept above the others with an alpha channel (xcompmgr composes
// the test's X display), and the engine goes on composing: a GStreamer client of the virtual camera reads frames
// whose synthetic camera counter moves on, while no main window is shown.

#include "tests/main/programs_on_pipewire.h"
#include "tests/main/x_windows.h"
#include "tests/support/background_process.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(core_application);

namespace {

QString toolOutput(QString const& program, QStringList const& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(20000)) {
        tool.kill();
        tool.waitForFinished(2000);
        return QString();
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

class OverlayModeProgram : public programs_on_pipewire::ProgramsOnPipeWire
{
protected:
    OverlayModeProgram() : ProgramsOnPipeWire("overlay-mode", false) {}

    void SetUp() override
    {
        ProgramsOnPipeWire::SetUp();
        compositor.start({"xcompmgr"}, folder.str() + "/xcompmgr.log");
    }

    void TearDown() override
    {
        ProgramsOnPipeWire::TearDown();
        compositor.stop();
    }

    // The camera counters of a few frames a client reads, in order.
    std::vector<std::uint32_t> counters(std::string& log)
    {
        std::vector<std::uint32_t> found;
        test_support::GstFrames const frames = test_support::readFrames(nodeName, 6, 1280, 720);
        log = frames.log;
        for (QImage const& frame : frames.frames)
            if (auto const counter = programs_on_pipewire::frameCounter(frame))
                found.push_back(*counter);
        return found;
    }

    test_support::TempFolder folder;
    test_support::BackgroundProcess compositor;
};

TEST_F(OverlayModeProgram, ClosingTheWindowBringsUpTheStripAndTheCameraGoesOn)
{
    seed({QStringLiteral("--overlay-when-hidden")});
    // Started, its main window shown and then closed as a window manager closes it.
    startVezmora();

    x_windows::Connection x;
    ASSERT_TRUE(x.ok());
    xcb_window_t strip = 0;
    ASSERT_TRUE(x_windows::waitUntil([&] { return (strip = x.shownWindowOf(vezmora->processId())) != 0; }, 20000))
        << "no window of the program came up after its main window closed";
    QString const id = QString::number(strip);

    // Kept above the others, without the window manager's frame, and with an alpha channel.
    QString const properties = toolOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), id});
    EXPECT_TRUE(properties.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << properties.toStdString();
    EXPECT_TRUE(properties.contains(QStringLiteral("_MOTIF_WM_HINTS"))) << properties.toStdString();
    QString const info = toolOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Depth: 32\\b")))) << info.toStdString();
    // Docked at the left edge of the screen, its shadow beyond it.
    x_windows::Info const placed = x_windows::windowInfo(strip);
    EXPECT_LE(placed.geometry.left(), 0);
    EXPECT_GT(placed.geometry.right(), 0);

    // The camera's counter moves on in what a client reads, read after read.
    ASSERT_TRUE(programs_on_pipewire::waitFor([&] { return nodePublished(); }, 30000))
        << "the camera node did not appear";
    std::string log;
    std::vector<std::uint32_t> first;
    ASSERT_TRUE(programs_on_pipewire::waitFor(
        [&] {
            first = counters(log);
            return first.size() >= 2 && first.back() > first.front();
        },
        40000))
        << "no moving frames; gst-launch said:\n"
        << log;
    std::vector<std::uint32_t> later;
    ASSERT_TRUE(programs_on_pipewire::waitFor(
        [&] {
            later = counters(log);
            return !later.empty() && later.front() > first.back();
        },
        40000))
        << "the frames stopped; gst-launch said:\n"
        << log;
    EXPECT_EQ(x.shownWindowOf(vezmora->processId()), strip) << "the strip stays up";
}

} // namespace
