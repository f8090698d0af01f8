// The virtual camera fed by the OpenGL back-end, from end to end on the test's own X server (Mesa's llvmpipe): the
// vezmora program started with OpenGL stored in its settings composes a stored scene showing the synthetic camera,
// the camera-extension program it activates publishes it on a private PipeWire session, and a PipeWire reader checks
// the pixels it receives: the camera's frame counter readable and moving on at the top, the colour bars below in
// their colours (a picture read back upside down or with red and blue swapped fails either). The program's log must
// name OpenGL as the choice, once per start, and hold nothing above Info from the engine's back-end; a second start
// chooses OpenGL again.

#include "libcore/settings/general.h"
#include "libcore/settings/types/render_type.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/main/programs_on_pipewire.h"
#include "tests/support/log_reader.h"
#include "tests/support/raw_video_reader.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace virtual_camera_opengl_test {

std::string const kChoicePrefix = "Video core: render type: ";

using programs_on_pipewire::frameCounter;
using programs_on_pipewire::waitFor;

// Whether most of the middle row of colour bar `bar` (of the pattern's eight) has the colour the predicate wants; the
// moving white bar covers a few columns of one of them.
bool barHas(QImage const& frame, int bar, std::function<bool(QRgb)> const& colour)
{
    int const y = frame.height() * 3 / 4;
    int const begin = frame.width() * bar / 8 + 4;
    int const end = frame.width() * (bar + 1) / 8 - 4;
    int matching = 0;
    for (int x = begin; x < end; ++x)
        matching += colour(frame.pixel(x, y)) ? 1 : 0;
    return matching * 10 >= (end - begin) * 7;
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool isBlue(QRgb pixel)
{
    return qBlue(pixel) > 150 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

bool isYellow(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) > 150 && qBlue(pixel) < 60;
}

// A frame of the live scene, the right way up and in its colours.
bool showsTheCameraPicture(QImage const& frame)
{
    return frameCounter(frame) && barHas(frame, 1, isYellow) && barHas(frame, 5, isRed) && barHas(frame, 6, isBlue);
}

class VirtualCameraOpenGL : public programs_on_pipewire::ProgramsOnPipeWire
{
protected:
    // The test runner's display: the program opens the X server and its OpenGL.
    VirtualCameraOpenGL() : ProgramsOnPipeWire("virtual-camera-opengl", false) {}

    // The scene the seeder stores, then OpenGL as the render type, stored as the settings page stores it.
    void seedWithOpenGL()
    {
        seed({});
        // This process shares the programs' home, so the group writes where their start reads.
        core::settings::General general;
        general.setVideoRenderType(core::video::RenderType::OpenGL);
        ASSERT_EQ(general.videoRenderType(), core::video::RenderType::OpenGL);
    }

    // A reader at 1280x720 until it gets a frame of the camera's picture and then one whose counter has moved on: the
    // program composes, not a frame left over. A reader that got no frame at all is started again (one started while
    // the node was away never links).
    void expectLiveScene(int timeoutMs)
    {
        ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not appear";
        auto first = std::make_shared<std::optional<std::uint32_t>>();
        auto const moving = [first](QImage const& frame) {
            if (!showsTheCameraPicture(frame))
                return false;
            std::optional<std::uint32_t> const counter = frameCounter(frame);
            if (!*first)
                *first = counter;
            return *counter > **first;
        };
        QElapsedTimer clock;
        clock.start();
        QImage last;
        while (clock.elapsed() < timeoutMs) {
            test_support::RawVideoReader reader(nodeName, 1280, 720, moving);
            int const left = std::max<int>(0, timeoutMs - int(clock.elapsed()));
            bool const wanted = reader.waitForWanted(std::min(left, 1500)) ||
                                (reader.framesReceived() > 0 && reader.waitForWanted(std::max<int>(0, left - 1500)));
            last = reader.lastFrame();
            if (wanted) {
                EXPECT_EQ(reader.negotiatedSize(), QSize(1280, 720));
                return;
            }
        }
        QString const saved = QDir::homePath() + "/last-frame.png";
        if (!last.isNull())
            last.save(saved);
        FAIL() << "no frames of the live camera picture reached the reader"
               << (last.isNull() ? std::string(" (no frame at all)")
                                 : " (the last one is in " + saved.toStdString() + ")");
    }

    // The choice lines the program's log holds so far, and every record at error level from anywhere.
    std::vector<std::string> choiceLines(std::vector<std::string>* errors = nullptr)
    {
        std::vector<std::string> lines;
        for (test_support::LogRecord const& record : test_support::readRecords((dataHome + "/Logs").toStdString())) {
            if (record.text.rfind(kChoicePrefix, 0) == 0 || record.text.rfind("Video core: fallback", 0) == 0)
                lines.push_back(record.text);
            if (errors && record.level == "ERROR")
                errors->push_back(record.module + ": " + record.text);
        }
        return lines;
    }
};

TEST_F(VirtualCameraOpenGL, OpenGLChosenInTheSettingsComposesTheSceneTheCameraShowsAcrossARestart)
{
    seedWithOpenGL();
    startVezmora();
    expectLiveScene(30000);

    std::vector<std::string> errors;
    std::vector<std::string> lines = choiceLines(&errors);
    ASSERT_EQ(lines.size(), 1u) << "one choice per start";
    EXPECT_EQ(lines[0].rfind(kChoicePrefix + "OpenGL (set in the settings; OpenGL renderer 'llvmpipe", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find("is a software rasteriser)"), std::string::npos) << lines[0];
    EXPECT_EQ(errors, std::vector<std::string>()) << "a normal start logs no error";

    // The choice outlives the program.
    stopVezmora();
    startVezmora();
    expectLiveScene(30000);
    lines = choiceLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], lines[0]);
}

} // namespace virtual_camera_opengl_test
