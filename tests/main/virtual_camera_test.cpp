// The virtual camera from end to end, with nothing stood in: the vezmora program composing a stored scene that shows
// the synthetic camera, the camera-extension program it activates, a private PipeWire session and a GStreamer client
// reading the desktop's camera node. The frame counter the synthetic camera draws is read back from what the client
// receives; the program's log tells when the camera captures, that is when the engine renders.

#include "core/video/driver/system_extension_installer.h"
#include "platform/capture/synthetic_camera.h"
#include "platform/cmio/client.h"
#include "platform/cmio/server.h"
#include "platform/cmio/types.h"
#include "platform/sysext/extension_manager.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/main/programs_on_pipewire.h"
#include "tests/support/log_reader.h"
#include "tests/support/pictures.h"
#include "tests/support/process_cpu.h"
#include "tests/support/raw_video_reader.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

QT_BEGIN_NAMESPACE
// For the messages of failed expectations.
inline void PrintTo(QSize const& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}
QT_END_NAMESPACE

namespace virtual_camera_test {

QString const kCameraCreated = QStringLiteral("Camera session was created: ");
QString const kCameraDestroyed = QStringLiteral("Camera session was destroyed: ");

using programs_on_pipewire::frameCounter;
using programs_on_pipewire::waitFor;

// The first row of the waiting picture's light stripe (B 0x88, G 0xFF, R 0xFF), or -1.
int stripeRow(QImage const& rgb)
{
    for (int y = 0; y < rgb.height(); ++y) {
        bool stripe = true;
        for (int x = 0; x < rgb.width() && stripe; x += 7) {
            QRgb const pixel = rgb.pixel(x, y);
            stripe = qRed(pixel) >= 250 && qGreen(pixel) >= 250 && std::abs(qBlue(pixel) - 0x88) <= 6;
        }
        if (stripe)
            return y;
    }
    return -1;
}

// The largest channel value in the rows [top, bottom).
int brightest(QImage const& rgb, int top, int bottom)
{
    int value = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            QRgb const pixel = rgb.pixel(x, y);
            value = std::max({value, qRed(pixel), qGreen(pixel), qBlue(pixel)});
        }
    }
    return value;
}

class VirtualCameraTest : public programs_on_pipewire::ProgramsOnPipeWire
{
protected:
    VirtualCameraTest() : ProgramsOnPipeWire("virtual-camera", false) {}

    // Reads the node until a few frames in a row show the camera's counter moving on in the given part of them (the
    // whole frame when empty).
    void expectLiveScene(int width, int height, QRect const& picture = QRect(), std::vector<QImage>* seen = nullptr)
    {
        ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not appear";
        QElapsedTimer clock;
        clock.start();
        std::string log;
        while (clock.elapsed() < 40000) {
            test_support::GstFrames const frames = test_support::readFrames(nodeName, 8, width, height);
            log = frames.log;
            std::vector<std::uint32_t> counters;
            for (QImage const& frame : frames.frames) {
                if (auto const counter = frameCounter(picture.isEmpty() ? frame : frame.copy(picture)))
                    counters.push_back(*counter);
            }
            if (counters.size() >= 2 && counters.back() > counters.front()) {
                EXPECT_EQ(frames.width, width);
                EXPECT_EQ(frames.height, height);
                if (seen)
                    *seen = frames.frames;
                return;
            }
        }
        FAIL() << "no frames with a moving camera counter reached the client; gst-launch said:\n" << log;
    }

    // Reads 1280 x 720 frames from the node until the last of a read passes `seen`, for 40 s at most. The last
    // frame read is kept as the picture of that name; `log` gets what the reader said last.
    bool watchFor(std::function<bool(QImage const&)> const& seen, QString const& picture, std::string& log)
    {
        return watchFrames(seen, QStringLiteral("virtual_camera"), picture, log, 40000);
    }

    std::vector<std::string> cameraLog()
    {
        std::vector<std::string> lines;
        for (test_support::LogRecord const& record : test_support::readRecords((dataHome + "/Logs").toStdString())) {
            if (record.text.rfind(kCameraCreated.toStdString(), 0) == 0)
                lines.push_back("created");
            else if (record.text.rfind(kCameraDestroyed.toStdString(), 0) == 0)
                lines.push_back("destroyed");
        }
        return lines;
    }

    std::vector<std::int32_t> listedClients()
    {
        namespace cmio = platform::cmio;
        cmio::ClientConnection connection;
        if (connection.connect(bundleId) != cmio::status::ok)
            return {};
        std::vector<std::uint8_t> value(768);
        std::uint32_t used = 0;
        cmio::PropertyAddress const clients{cmio::makeFourCC('c', 'l', 'i', 'e')};
        if (connection.getPropertyData(cmio::Server::deviceId, clients, std::uint32_t(value.size()), &used,
                                       value.data()) != cmio::status::ok ||
            used != value.size())
            return {};
        std::vector<std::int32_t> pids;
        for (std::size_t record = 0; record < 32; ++record) {
            std::uint8_t const* p = value.data() + record * 24;
            std::int32_t const pid = std::int32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24);
            if (pid != 0)
                pids.push_back(pid);
        }
        return pids;
    }

    // Activates the extension as the program does (autostart entry, started now) and waits for the answer.
    void activateExtension()
    {
        QEventLoop loop;
        core::video::driver::EventLoopQuitSystemExtensionInstallerCallback callback(&loop);
        core::video::driver::SystemExtensionInstaller installer(QString::fromStdString(bundleId), &callback);
        installer.install();
        loop.exec();
    }

    bool writeForcedSize(std::uint32_t width, std::uint32_t height)
    {
        namespace cmio = platform::cmio;
        cmio::ClientConnection connection;
        if (connection.connect(bundleId) != cmio::status::ok)
            return false;
        std::uint32_t const value[3] = {width, height, 1};
        cmio::PropertyAddress const force{cmio::makeFourCC('f', 'o', 'r', 'e')};
        return connection.setPropertyData(cmio::Server::deviceId, force, sizeof value, value) == cmio::status::ok;
    }
};

TEST_F(VirtualCameraTest, TheLiveSceneReachesADesktopClientWhileItReads)
{
    seed({});
    startVezmora();

    // The output size is forced on the camera (the default), so a client finds the program's 1280x720.
    expectLiveScene(1280, 720);

    // While a client reads, the extension lists it and the program renders; once it has gone, the program stops.
    {
        test_support::GstReader reader(nodeName, 0, 1280, 720);
        int const pid = reader.pid();
        ASSERT_NE(pid, 0);
        EXPECT_TRUE(waitFor(
            [&] {
                std::vector<std::int32_t> const pids = listedClients();
                return std::find(pids.begin(), pids.end(), pid) != pids.end();
            },
            15000))
            << "the reading process is not among the camera's clients";
        EXPECT_TRUE(waitFor([&] { return !cameraLog().empty() && cameraLog().back() == "created"; }, 15000))
            << "the program does not capture while a client reads";
        reader.stop();
    }
    EXPECT_TRUE(waitFor([&] { return !cameraLog().empty() && cameraLog().back() == "destroyed"; }, 15000))
        << "the program kept capturing after the last client left";

    // A new client starts it again.
    expectLiveScene(1280, 720);

    // Without the main program the client sees the waiting picture, its stripe moving a row per frame.
    stopVezmora();
    QElapsedTimer clock;
    clock.start();
    bool moving = false;
    while (!moving && clock.elapsed() < 30000) {
        test_support::GstFrames const frames = test_support::readFrames(nodeName, 4, 1280, 720);
        std::vector<int> rows;
        for (QImage const& frame : frames.frames)
            rows.push_back(stripeRow(frame));
        moving = rows.size() >= 2 && rows.front() >= 0 && rows.back() >= 0 && rows.front() != rows.back();
    }
    EXPECT_TRUE(moving) << "no waiting picture with a moving stripe";
}

// An effect the user put in the live box's stack reaches a desktop client in the composed picture, where its area
// puts it: a square picture at [0.1, 0.2] with the size [0.3, 0.4] of a 1280x720 frame is 384x384 at (128, 144),
// the camera's picture around it.
TEST_F(VirtualCameraTest, TheLiveBoxDrawsTheEffectsOfItsStack)
{
    QString const package = QDir::homePath() + "/red-square.vzv";
    effects_test::makeZip(
        package.toStdString(),
        {{"effect.json", R"({"version": "2", "name": "Red square", "author": "Jane", "subcategory": "Objects",
                            "time": "4.7.2021", "type": "object"})"},
         {"images/thumbnail/small.jpg", effects_test::imageBytes(effects_test::filledImage(8, 6, Qt::red), "PNG")},
         {"images/main/picture.png", effects_test::imageBytes(effects_test::filledImage(64, 64, Qt::red), "PNG")},
         {"properties.json", R"({"position": [0.1, 0.2], "size": [0.3, 0.4]})"}});
    seed({"--effect", package});
    startVezmora();

    std::vector<QImage> seen;
    expectLiveScene(1280, 720, QRect(), &seen);
    ASSERT_FALSE(seen.empty());
    QImage const frame = seen.back().convertToFormat(QImage::Format_RGB32);
    test_support::keepPicture(frame, QStringLiteral("virtual_camera"), QStringLiteral("live_box_with_effect"));
    auto const red = [&](int x, int y) {
        QColor const pixel = frame.pixelColor(x, y);
        return pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
    };
    for (auto const& inside : {QPoint(132, 148), QPoint(320, 336), QPoint(507, 523)})
        EXPECT_TRUE(red(inside.x(), inside.y())) << inside.x() << "," << inside.y();
    for (auto const& outside :
         {QPoint(120, 336), QPoint(320, 136), QPoint(520, 336), QPoint(320, 536), QPoint(1200, 500)})
        EXPECT_FALSE(red(outside.x(), outside.y())) << outside.x() << "," << outside.y();
}

// Replace by chroma key as a user sets it up: the live box shows a green-screen picture, its virtual background
// keys the screen (found by the automatic set-up) and puts a picture behind it; the program composes the stored
// scene after a start, and the client sees the figure over the new background.
TEST_F(VirtualCameraTest, TheLiveBoxReplacesItsGreenScreenByABackground)
{
    // A scene of its own: the other cases' scenes show the camera and an effect.
    dataHome = QDir::homePath() + "/vezmora-data-replace";
    QString const picture = QDir::homePath() + "/green-screen.png";
    QString const background = QDir::homePath() + "/blue-room.png";
    QImage screen(1280, 720, QImage::Format_RGB32);
    screen.fill(QColor(30, 190, 60));
    {
        QPainter painter(&screen);
        painter.fillRect(QRect(480, 200, 320, 320), QColor(210, 40, 40));
    }
    ASSERT_TRUE(screen.save(picture));
    QImage room(640, 360, QImage::Format_RGB32);
    room.fill(QColor(20, 40, 220));
    ASSERT_TRUE(room.save(background));
    seed({"--replace", picture, background});
    startVezmora();
    ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not appear";

    auto const near = [](QColor const& pixel, QColor const& wanted) {
        return std::abs(pixel.red() - wanted.red()) < 40 && std::abs(pixel.green() - wanted.green()) < 40 &&
               std::abs(pixel.blue() - wanted.blue()) < 40;
    };
    std::string log;
    // The picture loads and the set-up keys it within a few frames of the start.
    bool const replaced = watchFor(
        [&](QImage const& frame) {
            return near(frame.pixelColor(640, 360), QColor(210, 40, 40)) &&
                   near(frame.pixelColor(100, 100), QColor(20, 40, 220)) &&
                   near(frame.pixelColor(1180, 620), QColor(20, 40, 220));
        },
        QStringLiteral("live_box_replaced"), log);
    EXPECT_TRUE(replaced) << "the client never saw the figure over the new background; gst-launch said:\n" << log;
}

// A title the user switched on in the live box comes back on air after a start, drawn over the camera where its
// design's rectangle puts it: the built-in "Classic" design, 576 x 144 px at x 64 with its bottom at y 648, its
// yellow stripe down the left edge and its light subtitle band at the bottom.
// A suite of its own, so that it runs beside the other cases rather than after them.
class VirtualCameraTitles : public VirtualCameraTest
{
};

TEST_F(VirtualCameraTitles, TheLiveBoxShowsTheTitleSwitchedOnBeforeTheStart)
{
    dataHome = QDir::homePath() + "/vezmora-data-title";
    QDir const built(qEnvironmentVariable("VZ_TITLE_PACKAGES"));
    ASSERT_TRUE(QDir().mkpath(dataHome + "/lowers"));
    for (QString const& name : built.entryList({QStringLiteral("*.vzlt2")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(built.filePath(name), dataHome + "/lowers/" + name)) << name.toStdString();
    seed({"--title", "Evening news"});
    startVezmora();
    ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not appear";

    auto const near = [](QColor const& pixel, QColor const& wanted) {
        return std::abs(pixel.red() - wanted.red()) < 30 && std::abs(pixel.green() - wanted.green()) < 30 &&
               std::abs(pixel.blue() - wanted.blue()) < 30;
    };
    std::string log;
    // The title comes on air with its entrance once the scene runs.
    bool const shown = watchFor(
        [&](QImage const& frame) {
            return near(frame.pixelColor(67, 560), QColor(0xF7, 0xB5, 0x00)) &&
                   near(frame.pixelColor(625, 630), QColor(0xF2, 0xF2, 0xF2)) &&
                   !near(frame.pixelColor(67, 480), QColor(0xF7, 0xB5, 0x00));
        },
        QStringLiteral("live_box_title"), log);
    EXPECT_TRUE(shown) << "the client never saw the title on air; gst-launch said:\n" << log;
}

// The overlays a user put on the live box before quitting come back with the next start: the client sees the
// blurred rectangle soft where the camera's colour bars are sharp beside it, the text white on black and the
// clock's grey digits in the middle (its skin is built after the start, so it comes a moment later).
TEST_F(VirtualCameraTitles, TheLiveBoxShowsItsTextAndBlurAfterARestart)
{
    seed({"--overlays", "ON AIR"});
    startVezmora();
    ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not appear";

    // The largest step between neighbours of one row in a band of rows: the bars' edges are steps of a full
    // channel; blurred over eleven pixels they are a tenth of that.
    auto const largestStep = [](QImage const& frame, QRect const& area) {
        int largest = 0;
        for (int y = area.top(); y <= area.bottom(); y += 4)
            for (int x = area.left() + 1; x <= area.right(); ++x) {
                QColor const a = frame.pixelColor(x - 1, y);
                QColor const b = frame.pixelColor(x, y);
                largest = std::max({largest, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                    std::abs(a.blue() - b.blue())});
            }
        return largest;
    };
    auto const countOf = [](QImage const& frame, QRect const& area, int low, int high) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(frame.pixel(x, y)) >= low && qGray(frame.pixel(x, y)) <= high;
        return count;
    };
    // Inside the blurred rectangle (0.05..0.45 x 0.3..0.65 of 1280 x 720), with a margin for the blur's reach and
    // clear of the clock, which is centred and as wide as the time it shows, and the same rows on the right,
    // outside it and the text.
    QRect const blurred(90, 240, 340, 200);
    QRect const sharp(650, 240, 560, 200);
    QRect const text(704, 518, 512, 144);
    QRect const dial(500, 290, 320, 140);
    auto const greyOfTheDial = [](QImage const& frame, QRect const& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                QColor const pixel = frame.pixelColor(x, y);
                count += std::abs(pixel.red() - 0x70) < 24 && std::abs(pixel.green() - 0x70) < 24 &&
                         std::abs(pixel.blue() - 0x70) < 24;
            }
        return count;
    };
    std::string log;
    int softStep = 0;
    int sharpStep = 0;
    int white = 0;
    int black = 0;
    int digits = 0;
    bool const shown = watchFor(
        [&](QImage const& frame) {
            softStep = largestStep(frame, blurred);
            sharpStep = largestStep(frame, sharp);
            white = countOf(frame, text, 200, 255);
            black = countOf(frame, text, 0, 40);
            digits = greyOfTheDial(frame, dial);
            return softStep < 60 && sharpStep > 120 && white > 500 && black > text.width() * text.height() / 2 &&
                   digits > 1000;
        },
        QStringLiteral("live_box_overlays"), log);
    EXPECT_TRUE(shown) << "blurred step " << softStep << ", sharp step " << sharpStep << ", white " << white
                       << ", black " << black << ", dial " << digits << "; gst-launch said:\n"
                       << log;
}

// The forced size outlives the extension: started again, it offers that one size, which a client asking for none
// gets (not the first of the standard sizes).
TEST_F(VirtualCameraTest, AForcedSizeOutlivesARestartOfTheExtension)
{
    activateExtension();
    ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not appear";
    ASSERT_TRUE(writeForcedSize(1920, 1080));

    core::video::driver::SystemExtensionInstaller(QString::fromStdString(bundleId), nullptr).uninstallWaitComplete();
    ASSERT_TRUE(waitFor([&] { return !nodePublished(); }, 30000)) << "the extension did not stop";
    activateExtension();
    ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not come back";

    test_support::GstFrames const frames = test_support::readFrames(nodeName, 2);
    EXPECT_EQ(frames.width, 1920) << frames.log;
    EXPECT_EQ(frames.height, 1080);
    EXPECT_EQ(frames.frames.size(), 2u);
}

TEST_F(VirtualCameraTest, AWideOutputIsLetterboxedForASmallerClient)
{
    // No forced size: the camera keeps its standard sizes, and the program's 1280x720 is fitted into the client's.
    seed({"--unforced"});
    startVezmora();

    std::vector<QImage> frames;
    expectLiveScene(640, 480, QRect(0, 60, 640, 360), &frames);
    ASSERT_FALSE(frames.empty());
    QImage const& frame = frames.back();
    // 1280x720 fitted into 640x480 is 640x360 at row 60, black above and below.
    EXPECT_LE(brightest(frame, 0, 56), 16);
    EXPECT_LE(brightest(frame, 424, 480), 16);
    EXPECT_GT(brightest(frame, 64, 416), 128);
}

// The part of a frame of the given size that the program's 1280x720 fills when the camera fits it in (the
// extension's aspect fit: as wide as it can be, centred).
QRect fittedPicture(int width, int height)
{
    int w = 1280 * height / 720;
    if (w > width)
        w = width;
    int const h = w * 720 / 1280;
    return QRect((width - w) / 2, (height - h) / 2, w, h);
}

// A frame the program composed with the live camera in it: the synthetic camera's counter is readable where the
// picture lies.
bool showsLiveScene(QImage const& frame)
{
    return frameCounter(frame.copy(fittedPicture(frame.width(), frame.height()))).has_value();
}

// A predicate for a reader that accepts a frame of the live scene once the camera's counter has moved on since the
// first such frame it saw: the program is really composing, not a frame left over.
std::function<bool(QImage const&)> movingLiveScene()
{
    auto first = std::make_shared<std::optional<std::uint32_t>>();
    return [first](QImage const& frame) {
        std::optional<std::uint32_t> const counter =
            frameCounter(frame.copy(fittedPicture(frame.width(), frame.height())));
        if (!counter)
            return false;
        if (!*first)
            *first = counter;
        return *counter > **first;
    };
}

// A frame the program composed, camera or not: anything but the extension's waiting picture.
bool isComposed(QImage const& frame)
{
    return stripeRow(frame) < 0;
}

// The program running on a stored scene, with a first reader already served: the link, the node and the capture are
// all up, so the timings below are a reader's, not the start's.
class VirtualCameraRunning : public VirtualCameraTest
{
protected:
    void SetUp() override
    {
        VirtualCameraTest::SetUp();
        seed({});
        startVezmora();
        ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not appear";
        ASSERT_TRUE(readsLiveScene(30000)) << "no reader got the live scene after the start: " << lastReading;
        // The first reader has gone: the program stops rendering.
        ASSERT_TRUE(waitFor([&] { return !cameraLog().empty() && cameraLog().back() == "destroyed"; }, 15000));
    }

    // Whether a new reader (any size) sees the live scene within timeoutMs. A reader that gets no frame at all is
    // started again, since one started while the camera node is away never links; one that gets frames is kept (a
    // reader that left would stop the rendering it started, and the camera's capture with it).
    // On a false result, lastReading says what the readers saw, for the failure's message.
    // How long a camera that comes back may take before a reader sees the live scene again. The program brings it
    // back well within 3 s (the whole of each such test takes about 2 s here, start and end of the programs included);
    // the bound leaves room for a loaded machine (5 s were seen while the heaviest entries of a run started beside
    // it) and fails a camera that does not come back.
    static constexpr int kComesBackMs = 10000;

    bool readsLiveScene(int timeoutMs, int width = 0, int height = 0)
    {
        QElapsedTimer clock;
        clock.start();
        int readers = 0;
        while (clock.elapsed() < timeoutMs) {
            test_support::RawVideoReader reader(nodeName, width, height, movingLiveScene());
            ++readers;
            auto const left = [&] { return std::max<int>(0, timeoutMs - int(clock.elapsed())); };
            if (reader.waitForWanted(std::min(left(), 700)))
                return true;
            if (reader.framesReceived() > 0) {
                if (reader.waitForWanted(left()))
                    return true;
                describeReading(readers, reader);
                return false;
            }
            if (clock.elapsed() >= timeoutMs)
                describeReading(readers, reader);
        }
        return false;
    }

    void describeReading(int readers, test_support::RawVideoReader const& reader)
    {
        std::string seen =
            std::to_string(readers) + " readers; the last got " + std::to_string(reader.framesReceived()) + " frames";
        QImage const frame = reader.lastFrame();
        if (!frame.isNull()) {
            std::optional<std::uint32_t> const counter =
                frameCounter(frame.copy(fittedPicture(frame.width(), frame.height())));
            seen += " of " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + ", the newest ";
            if (stripeRow(frame) >= 0)
                seen += "the waiting picture";
            else if (counter)
                seen += "with the camera counter at " + std::to_string(*counter);
            else
                seen += "composed, without a readable camera counter";
        }
        if (!reader.error().empty())
            seen += "; error: " + reader.error();
        seen += "; capture log:";
        for (std::string const& line : cameraLog())
            seen += " " + line;
        lastReading = seen;
    }

    std::string lastReading;

    int extensionPid() { return platform::sysext::runningExtensionProcess(bundleId); }
};

// A reader may ask for any size the camera offers while the program forces its own (the default): it gets the
// program's picture fitted into it, within 2 s of its start.
TEST_F(VirtualCameraRunning, EverySizeAReaderAsksForIsServedWhileTheOutputIsForced)
{
    for (QSize const size : {QSize(640, 480), QSize(1280, 720), QSize(1920, 1080), QSize(640, 480)}) {
        test_support::RawVideoReader reader(nodeName, size.width(), size.height(), showsLiveScene);
        EXPECT_TRUE(reader.waitForWanted(2000)) << size.width() << "x" << size.height() << ": "
                                                << reader.framesReceived() << " frames, none live; " << reader.error();
        EXPECT_EQ(reader.negotiatedSize(), size);
    }

    // Two at once share the node's one format: the second, asking for no size, joins the first and takes its size.
    test_support::RawVideoReader first(nodeName, 640, 480, showsLiveScene);
    ASSERT_TRUE(first.waitForWanted(2000)) << first.error();
    test_support::RawVideoReader second(nodeName, 0, 0, showsLiveScene);
    EXPECT_TRUE(second.waitForWanted(2000)) << second.error();
    EXPECT_TRUE(first.waitForFrames(first.framesReceived() + 10, 2000)) << "the first reader stopped";
    EXPECT_EQ(second.negotiatedSize(), QSize(640, 480));
    QImage const frame = second.lastFrame();
    ASSERT_FALSE(frame.isNull());
    // 1280x720 fitted into 640x480: black bars above and below the picture.
    EXPECT_LE(brightest(frame.convertToFormat(QImage::Format_RGB888), 0, 56), 16);
}

// A normal start on a desktop with PipeWire: standard output tells where the log is, which camera PipeWire
// applications can open, how to stop and how to remove what the start registered; the log holds nothing alarming
// (no error, no older daemon driver, no back-end that does not exist here, no damaged shared folder).
TEST_F(VirtualCameraRunning, TheStartSaysWhatItOffersAndLogsNothingAlarming)
{
    QByteArray output;
    ASSERT_TRUE(waitFor(
        [&] {
            vezmora->waitForReadyRead(100);
            output += vezmora->readAllStandardOutput();
            return output.contains("--deactivateCamExt\n");
        },
        10000))
        << output.constData();
    QString const said = QString::fromUtf8(output);
    QStringList const lines = said.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << said.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Vezmora runs. Its log is in " + dataHome + "/Logs")) << said.toStdString();
    EXPECT_TRUE(lines[1].contains("\"Vezmora Virtual Webcam Extension\" is offered through PipeWire"))
        << said.toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromStdString("node \"" + nodeName + "\""))) << said.toStdString();
    EXPECT_TRUE(lines[2].contains("microphone \"Vezmora Virtual Microphone\" is offered through PipeWire (node "
                                  "\"vezmora-virtual-microphone\")"))
        << said.toStdString();
    EXPECT_TRUE(lines[3].contains("Ctrl+C")) << said.toStdString();
    EXPECT_TRUE(lines[3].contains("vezmora --deactivateCamExt")) << said.toStdString();

    std::vector<test_support::LogRecord> const records = test_support::readRecords((dataHome + "/Logs").toStdString());
    ASSERT_FALSE(records.empty());
    for (test_support::LogRecord const& record : records) {
        EXPECT_NE(record.level, "ERROR") << record.position << ": " << record.text;
        EXPECT_EQ(record.position.find("core/video/driver/driver.cpp"), std::string::npos) << record.text;
        for (char const* alarming : {"Failed while creating video driver", "bootstrap_look_up", "Metal", "malformed"})
            EXPECT_EQ(record.text.find(alarming), std::string::npos) << record.position << ": " << record.text;
    }
}

// "vezmora --deactivateCamExt" removes what the start registered: the extension that outlives the program is
// stopped, its node leaves PipeWire and its autostart entry is gone; asked again, there is nothing left to remove.
TEST_F(VirtualCameraRunning, TheRemovalCommandStopsTheExtensionAndRemovesItsAutostartEntry)
{
    std::string const entry = platform::sysext::autostartEntry(bundleId);
    ASSERT_FALSE(entry.empty());
    stopVezmora();
    EXPECT_NE(extensionPid(), 0) << "the extension goes on serving the waiting picture without the program";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(entry)));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "with the extension running" : "with nothing left to remove");
        QProcess removal;
        removal.setProcessEnvironment(environment());
        removal.start(qEnvironmentVariable("VZ_VEZMORA_BINARY"), {QStringLiteral("--deactivateCamExt")});
        bool const ended = removal.waitForFinished(20000);
        if (!ended)
            removal.kill();
        ASSERT_TRUE(ended) << "the removal did not end";
        EXPECT_EQ(removal.exitCode(), 0) << removal.readAllStandardError().constData();
        EXPECT_EQ(removal.readAllStandardOutput().trimmed().toStdString(),
                  "The camera extension is stopped and its autostart entry removed.");
        EXPECT_EQ(extensionPid(), 0);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(entry)));
        EXPECT_TRUE(waitFor([&] { return !nodePublished(); }, 10000)) << "the camera node stayed";
    }
}

// From a reader's start to the first frame the program composed for it (rendering was off before it came).
TEST_F(VirtualCameraRunning, ANewReaderGetsItsFirstComposedFrameWithin200Milliseconds)
{
    std::vector<long> delays;
    for (int attempt = 0; attempt < 3; ++attempt) {
        {
            test_support::RawVideoReader reader(nodeName, 1280, 720, isComposed);
            ASSERT_TRUE(reader.waitForWanted(5000)) << reader.error();
            delays.push_back(long(reader.wantedDelay().count()));
        }
        ASSERT_TRUE(waitFor([&] { return !cameraLog().empty() && cameraLog().back() == "destroyed"; }, 15000));
    }
    std::sort(delays.begin(), delays.end());
    std::cout << "first composed frame after " << delays[0] << ", " << delays[1] << ", " << delays[2] << " ms"
              << std::endl;
    EXPECT_LE(delays[1], 200) << "median of three readers";
}

// Another program of the user cannot take the camera over: the program's sink start stands, and its frames keep
// reaching the reader.
TEST_F(VirtualCameraRunning, AnotherProgramCannotTakeTheSinkFromVezmora)
{
    namespace cmio = platform::cmio;
    test_support::RawVideoReader reader(nodeName, 1280, 720, showsLiveScene);
    ASSERT_TRUE(reader.waitForWanted(5000)) << reader.error();

    cmio::ClientConnection intruder;
    ASSERT_EQ(intruder.connect(bundleId), cmio::status::ok);
    std::shared_ptr<cmio::SimpleQueue> queue;
    ASSERT_EQ(intruder.copyBufferQueue(cmio::Server::sinkStreamId, {}, &queue), cmio::status::ok);
    EXPECT_EQ(intruder.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::illegalOperation);

    // The counter goes on moving for the reader.
    std::optional<std::uint32_t> const before = frameCounter(reader.lastFrame());
    ASSERT_TRUE(before);
    EXPECT_TRUE(waitFor(
        [&] {
            std::optional<std::uint32_t> const now = frameCounter(reader.lastFrame());
            return now && *now > *before + 10;
        },
        3000))
        << "the program's frames stopped reaching the reader";
}

// The extension killed: the program starts it again and a reader that reconnects sees the scene.
TEST_F(VirtualCameraRunning, AKilledExtensionIsStartedAgain)
{
    int const killed = extensionPid();
    ASSERT_GT(killed, 0);
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(readsLiveScene(kComesBackMs)) << "no live scene " << clock.elapsed() << " ms after the kill";
    int const started = extensionPid();
    EXPECT_GT(started, 0);
    EXPECT_NE(started, killed);
}

// The desktop's PipeWire daemon restarted under both programs: the camera comes back, and a reader that reconnects
// sees the live scene after the daemon's return.
TEST_F(VirtualCameraRunning, TheCameraComesBackAfterThePipeWireDaemonRestarts)
{
    stack->stopPipeWire();
    stack->startPipeWire();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(readsLiveScene(kComesBackMs))
        << "no live scene " << clock.elapsed() << " ms after the daemon came back";
}

// The program killed: readers get the waiting picture at once; started again, it feeds them again.
TEST_F(VirtualCameraRunning, AKilledProgramLeavesTheWaitingPictureAndComesBackOnItsNextStart)
{
    test_support::RawVideoReader reader(nodeName, 1280, 720, showsLiveScene);
    ASSERT_TRUE(reader.waitForWanted(5000)) << reader.error();
    QElapsedTimer killed;
    killed.start();
    ASSERT_EQ(::kill(pid_t(vezmora->processId()), SIGKILL), 0);
    // The extension notices at once, as the program's end closes the link; it has no later way of noticing, so the
    // bound only leaves room for a loaded machine (the picture took 527 ms on 15 busy cores).
    EXPECT_TRUE(waitFor([&] { return !reader.lastFrame().isNull() && stripeRow(reader.lastFrame()) >= 0; }, 2000))
        << "no waiting picture " << killed.elapsed() << " ms after the program was killed";
    ASSERT_TRUE(vezmora->waitForFinished(10000));

    startVezmora();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(readsLiveScene(kComesBackMs)) << "no live scene " << clock.elapsed() << " ms after the new start";
}

// The program at rest: its camera published, nobody reading it and nothing recording, it costs next to nothing.
// Its CPU time and the extension's are read from /proc over ten seconds once both have settled.
class VirtualCameraAtRest : public VirtualCameraTest
{
};

TEST_F(VirtualCameraAtRest, WithoutAReaderTheProgramUsesUnderHalfAPercentOfACore)
{
    constexpr int kSettleMs = 3000;
    constexpr double kMeasureSeconds = 10;
    // Percent of one core.
    constexpr double kAtRestLimit = 0.5;

    startVezmora();
    int const pid = int(vezmora->processId());
    ASSERT_TRUE(waitFor([&] { return nodePublished(); }, 30000)) << "the camera node did not appear";
    int extension = 0;
    ASSERT_TRUE(waitFor([&] { return (extension = platform::sysext::runningExtensionProcess(bundleId)) > 0; }, 10000))
        << "no extension process serves the camera";
    // The start's own work (scenes loaded, the link to the extension made, rendering switched off) is over.
    QThread::msleep(kSettleMs);
    ASSERT_EQ(vezmora->state(), QProcess::Running);

    std::string const programStat = "/proc/" + std::to_string(pid) + "/stat";
    std::string const extensionStat = "/proc/" + std::to_string(extension) + "/stat";
    auto const threadsBefore = test_support::threadTicks(pid);
    long long const programBefore = test_support::cpuTicks(programStat);
    long long const extensionBefore = test_support::cpuTicks(extensionStat);
    ASSERT_GE(programBefore, 0);
    ASSERT_GE(extensionBefore, 0);
    QThread::msleep(int(kMeasureSeconds * 1000));
    long long const programAfter = test_support::cpuTicks(programStat);
    long long const extensionAfter = test_support::cpuTicks(extensionStat);
    auto const threadsAfter = test_support::threadTicks(pid);
    ASSERT_GE(programAfter, 0) << "vezmora ended while it was measured";
    ASSERT_GE(extensionAfter, 0) << "the extension ended while it was measured";

    double const program = test_support::percentOfACore(programAfter - programBefore, kMeasureSeconds);
    double const extensionCpu = test_support::percentOfACore(extensionAfter - extensionBefore, kMeasureSeconds);
    // Which thread spent it, should the limit be broken.
    std::ostringstream busiest;
    for (auto const& [tid, thread] : threadsAfter) {
        auto const before = threadsBefore.find(tid);
        long long const spent = thread.second - (before == threadsBefore.end() ? 0 : before->second.second);
        if (spent > 0)
            busiest << "\n  thread " << tid << " \"" << thread.first
                    << "\": " << test_support::percentOfACore(spent, kMeasureSeconds) << " %";
    }
    std::cout << "at rest over " << kMeasureSeconds << " s: vezmora " << program << " % of a core, extension "
              << extensionCpu << " %" << busiest.str() << std::endl;
    EXPECT_LT(program, kAtRestLimit) << busiest.str();
}

} // namespace virtual_camera_test
