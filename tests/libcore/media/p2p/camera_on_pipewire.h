#pragma once

// The virtual camera of an engine root on a PipeWire session of the test's own, and a reader of the peer's frame
// counter in what an application reading it with pipewiresrc sees. Shared by the phone's and the call's tests on the
// camera and the phone link's timing program.
//
// Make the session on the thread that runs the Qt application, after HOME points at a folder of the run's own (the
// session's runtime folder goes there), and before the engine root, which starts the camera-extension program the
// session names; end the root before the session.

#include "core/video/driver/system_extension_installer.h"
#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/support/eventually.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/pw_dump.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace p2p_camera {

class CameraOnPipeWire
{
public:
    // extensionProgram: the camera-extension program the root is to start; kind names the node ("phone", "call").
    // Throws std::runtime_error when the PipeWire session does not come up.
    CameraOnPipeWire(QString const& extensionProgram, std::string const& kind)
    {
        static int run = 0;
        std::string const tag = kind + "-" + std::to_string(::getpid()) + "-" + std::to_string(++run);
        bundleId = "test.vezmora." + tag;
        nodeName = "vezmora-test-" + tag;
        stack = std::make_unique<test_support::PulseStack>();
        qputenv("VZ_CAMERA_EXTENSION_ID", QByteArray::fromStdString(bundleId));
        qputenv("VZ_CAMERA_NODE_NAME", QByteArray::fromStdString(nodeName));
        qputenv("VZ_CAMERA_EXTENSION_PROGRAM", extensionProgram.toLocal8Bit());
    }

    ~CameraOnPipeWire()
    {
        // The extension is stopped and its autostart entry removed, as "vezmora --deactivateCamExt" does.
        core::video::driver::SystemExtensionInstaller installer(QString::fromStdString(bundleId), nullptr);
        installer.uninstallWaitComplete();
        stack.reset();
    }
    CameraOnPipeWire(CameraOnPipeWire const&) = delete;
    CameraOnPipeWire& operator=(CameraOnPipeWire const&) = delete;

    // Whether the camera's node is on the session for readers to find.
    bool nodePublished() const { return !test_support::listedNodeProperties(nodeName).isEmpty(); }

    std::string bundleId;
    std::string nodeName;
    std::unique_ptr<test_support::PulseStack> stack;
};

// The counter of each frame, read as the peer reads it at the top left of a frame of its size.
inline std::vector<unsigned> countersOf(std::vector<QImage> const& frames)
{
    std::vector<unsigned> counters;
    for (QImage const& frame : frames) {
        QImage const bgra = frame.convertToFormat(QImage::Format_ARGB32);
        if (bgra.width() >= p2p_media_test::Bits * p2p_media_test::Block && bgra.height() >= p2p_media_test::Block)
            counters.push_back(p2p_media_test::readCounter(bgra.constBits(), bgra.width()));
    }
    return counters;
}

// What a reader of the camera saw last, and whether the peer's counter rose in it.
struct CounterRun
{
    test_support::GstFrames frames;
    std::vector<unsigned> counters;
    bool rising = false;
};

// Runs of 20 frames at 1280 x 720 until one of them shows the peer's counter rising over 10 frames, for up to
// timeoutMs: before the peer's first picture the layer shows no counter.
inline CounterRun readRisingCounter(std::string const& nodeName, int timeoutMs = 40000)
{
    CounterRun run;
    run.rising = test_support::eventuallyRunningEvents(
        [&] {
            test_support::GstReader reader(nodeName, 20, 1280, 720);
            test_support::eventuallyRunningEvents([&] { return !reader.running(); }, 10000);
            run.frames = reader.stop();
            run.counters = countersOf(run.frames.frames);
            return p2p_media_test::countsUp(run.counters, 10);
        },
        timeoutMs);
    return run;
}

} // namespace p2p_camera
