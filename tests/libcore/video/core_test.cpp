/*
 * Tests the engine from the bare choice of a back-end up to a restart of the program. The choice
 * is checked as a table over chooseRenderType(), which needs no engine, and then on real engines
 * through the lines they log. The VideoCoreThread fixture runs the video thread against recording
 * consumers and renderers and measures its frame rate, its wake-ups and how quickly it stops. It
 * depends on an order: frame rate and consumer are set before init() starts the thread, and the
 * core is destroyed before the objects it calls. Stored values are checked by child processes that
 * run one after another on the same store.
 */
#include "libcore/video/core.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/misc/thread_context.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/gl/renderer_probe.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_engine.h"
#include "libcore/video/layer/i_tool_selection.h"
#include "libcore/video/pdf/client.h"
#include "libcore/video/pdf/factory.h"
#include "libcore/video/presentation/presentation_explorer.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/vulkan_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using core::video::RenderType;
using core::video::resolution::Type;
using namespace video_core_test;

// Selects by the start of the text, so a record that merely mentions the engine further on is left
// out. The order of logging is kept.
std::vector<std::string> engineLines(std::vector<test_support::LogRecord> const& records)
{
    std::vector<std::string> lines;
    for (auto const& record : records)
        if (record.text.rfind("Video core: ", 0) == 0)
            lines.push_back(record.text);
    return lines;
}

// Counts records, not occurrences: a text that appears twice in one record counts once. The
// failure test uses it to show that a lasting failure is logged a single time.
std::size_t recordsContaining(std::vector<test_support::LogRecord> const& records, std::string const& part)
{
    return std::size_t(std::count_if(records.begin(), records.end(), [&](test_support::LogRecord const& record) {
        return record.text.find(part) != std::string::npos;
    }));
}

// The choice as a table: stored type x what the machine offers -> back-end and the reason logged for it.
struct RenderTypeChoiceCase
{
    // Goes into SCOPED_TRACE, which is what tells a failing row of the table from the others.
    char const* name;
    RenderType stored;
    core::video::BackEndOffer offer;
    RenderType expected;
    // The text inside the parentheses of the logged line only; the prefix and the back-end's name
    // are added elsewhere and are checked on running engines.
    char const* reason;
};

// Sets only what differs from a default offer. With neither a Metal device nor a reason for its
// absence, the expected reasons say nothing of Vulkan.
core::video::BackEndOffer hardwareGL()
{
    core::video::BackEndOffer offer;
    offer.openGL = true;
    // A hardware renderer whose name also contains "LLVM", as llvmpipe's does, so that word alone
    // can't mark a CPU rasteriser.
    offer.openGLRenderer = QStringLiteral("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)");
    return offer;
}

// A context that works but draws on the CPU. The flag is set by hand beside the name, so the table
// tests the choice apart from the recognition of names, which has its own test below.
core::video::BackEndOffer softwareGL()
{
    core::video::BackEndOffer offer;
    offer.openGL = true;
    offer.openGLRenderer = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
    offer.softwareRasterizer = true;
    return offer;
}

// openGL keeps its default and only the failure text is filled in; the expected reasons repeat
// that text word for word.
core::video::BackEndOffer noGL()
{
    core::video::BackEndOffer offer;
    offer.openGLFailure = QStringLiteral("no OpenGL 3.3 context can be made");
    return offer;
}

char const* const gpuVulkan = "AMD Radeon RX 6600 (RADV NAVI23)";
// Has the same text as the OpenGL renderer in softwareGL(). In the reasons, only the words "Vulkan
// device" and "OpenGL renderer" tell the two apart.
char const* const lavapipe = "llvmpipe (LLVM 15.0.6, 256 bits)";

// A Vulkan device the back-end can be had on: a graphics processor, or lavapipe.
core::video::BackEndOffer withMetal(core::video::BackEndOffer offer, char const* device = gpuVulkan)
{
    offer.metal = true;
    offer.metalDevice = QString::fromLatin1(device);
    // Compares addresses and not text: a device counts as the CPU rasteriser only when the
    // constant above is passed itself, as the table does.
    offer.metalOnHardware = device != lavapipe;
    return offer;
}

// Adds only the reason for the absence. The same offer without it gives the same back-end, but its
// reason lacks the "no Vulkan driver; " part, as the rows for a missing Metal show.
core::video::BackEndOffer withoutVulkan(core::video::BackEndOffer offer)
{
    offer.metalFailure = QStringLiteral("no Vulkan driver");
    return offer;
}

// Automatic tries Metal, then OpenGL, then software, and takes the first that runs on hardware.
// Lavapipe with a hardware OpenGL renderer, for example, rejects the Vulkan device, takes OpenGL,
// and the reason names both findings in that order. A stored Metal that isn't available goes
// through the same steps, with a prefix saying so, while a stored OpenGL without a context goes
// straight to software.
TEST(VideoCoreBackEnd, TheChoiceFollowsTheStoredTypeAndWhatTheMachineOffers)
{
    RenderTypeChoiceCase const cases[] = {
        {"automatic, hardware OpenGL", RenderType::Automatic, hardwareGL(), RenderType::OpenGL,
         "automatic: OpenGL renderer 'AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)' is a hardware "
         "one"},
        {"automatic, CPU rasteriser", RenderType::Automatic, softwareGL(), RenderType::Software,
         "automatic: OpenGL renderer 'llvmpipe (LLVM 15.0.6, 256 bits)' is a software rasteriser"},
        {"automatic, no context", RenderType::Automatic, noGL(), RenderType::Software,
         "automatic: no OpenGL 3.3 context can be made"},
        {"automatic, Vulkan on a GPU", RenderType::Automatic, withMetal(softwareGL()), RenderType::Metal,
         "automatic: Vulkan device 'AMD Radeon RX 6600 (RADV NAVI23)' is a graphics processor"},
        // Automatic never takes a CPU rasteriser, behind Vulkan or OpenGL.
        {"automatic, lavapipe and llvmpipe", RenderType::Automatic, withMetal(softwareGL(), lavapipe),
         RenderType::Software,
         "automatic: Vulkan device 'llvmpipe (LLVM 15.0.6, 256 bits)' is a CPU rasteriser; OpenGL renderer "
         "'llvmpipe (LLVM 15.0.6, 256 bits)' is a software rasteriser"},
        {"automatic, lavapipe and hardware OpenGL", RenderType::Automatic, withMetal(hardwareGL(), lavapipe),
         RenderType::OpenGL,
         "automatic: Vulkan device 'llvmpipe (LLVM 15.0.6, 256 bits)' is a CPU rasteriser; OpenGL renderer 'AMD "
         "Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)' is a hardware one"},
        {"automatic, no Vulkan driver", RenderType::Automatic, withoutVulkan(hardwareGL()), RenderType::OpenGL,
         "automatic: no Vulkan driver; OpenGL renderer 'AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM "
         "3.49)' is a hardware one"},
        {"Metal without a Vulkan driver", RenderType::Metal, withoutVulkan(noGL()), RenderType::Software,
         "Metal set in the settings is not available; automatic: no Vulkan driver; no OpenGL 3.3 context can be "
         "made"},
        {"Metal on lavapipe", RenderType::Metal, withMetal(hardwareGL(), lavapipe), RenderType::Metal,
         "set in the settings; Vulkan device 'llvmpipe (LLVM 15.0.6, 256 bits)' is a CPU rasteriser"},
        {"Metal missing, hardware OpenGL", RenderType::Metal, hardwareGL(), RenderType::OpenGL,
         "Metal set in the settings is not available; automatic: OpenGL renderer 'AMD Radeon RX 6600 (radeonsi, "
         "navi23, LLVM 15.0.6, DRM 3.49)' is a hardware one"},
        {"Metal missing, CPU rasteriser", RenderType::Metal, softwareGL(), RenderType::Software,
         "Metal set in the settings is not available; automatic: OpenGL renderer 'llvmpipe (LLVM 15.0.6, 256 "
         "bits)' is a software rasteriser"},
        {"Metal missing, no context", RenderType::Metal, noGL(), RenderType::Software,
         "Metal set in the settings is not available; automatic: no OpenGL 3.3 context can be made"},
        {"Metal there", RenderType::Metal, withMetal(noGL()), RenderType::Metal,
         "set in the settings; Vulkan device 'AMD Radeon RX 6600 (RADV NAVI23)'"},
        // The user's OpenGL stands even on a CPU rasteriser; only an unusable context turns it into software.
        {"OpenGL, hardware", RenderType::OpenGL, hardwareGL(), RenderType::OpenGL,
         "set in the settings; OpenGL renderer 'AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)'"},
        {"OpenGL, CPU rasteriser", RenderType::OpenGL, softwareGL(), RenderType::OpenGL,
         "set in the settings; OpenGL renderer 'llvmpipe (LLVM 15.0.6, 256 bits)' is a software rasteriser"},
        {"OpenGL, no context", RenderType::OpenGL, noGL(), RenderType::Software,
         "OpenGL set in the settings, but no OpenGL 3.3 context can be made"},
        {"OpenGL, Metal there", RenderType::OpenGL, withMetal(hardwareGL()), RenderType::OpenGL,
         "set in the settings; OpenGL renderer 'AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)'"},
        {"software, hardware OpenGL", RenderType::Software, withMetal(hardwareGL()), RenderType::Software,
         "set in the settings"},
        {"unknown code", static_cast<RenderType>(4), withMetal(hardwareGL()), RenderType::Software,
         "render type 4 in the settings is not known"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        core::video::RenderTypeChoice const choice = core::video::chooseRenderType(c.stored, c.offer);
        EXPECT_EQ(choice.type, c.expected);
        // The whole text is compared, because the reason is what the user's log shows; a change of
        // wording in the engine has to be made here too.
        EXPECT_EQ(choice.reason.toStdString(), c.reason);
    }
}

// The names show what the recognition must cope with: the marker in the middle of a name, as when
// zink runs on top of llvmpipe, and in capitals. An empty name counts as hardware here, and so
// does virgl, which passes on the name of a real graphics processor.
TEST(VideoCoreBackEnd, CpuRasterisersAreToldFromHardwareRenderers)
{
    struct
    {
        char const* renderer;
        bool software;
    } const cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"Google SwiftShader", true},
        {"Apple Software Renderer", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
        {"", false},
    };
    // The renderer's name is appended to the message, since this loop has no trace to identify the
    // row.
    for (auto const& c : cases)
        EXPECT_EQ(core::gl::isSoftwareRasterizer(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}

// The back-end each stored render type ends in where Qt can make no OpenGL context (this program's offscreen
// platform) and no Vulkan driver is there: one line with the choice and its reason, nothing above Info.
struct VideoCoreBackEndCase
{
    RenderType stored;
    // The full list of choice and fallback lines, not a sample of them: one line too many fails as
    // surely as a wrong one.
    std::vector<std::string> lines;
};

TEST(VideoCoreBackEnd, WithoutOpenGLEveryRenderTypeEndsInTheSoftwareBackEndWithOneLine)
{
    // Hides the driver for the whole test, so the result doesn't depend on whether the machine has
    // one.
    NoVulkanDriver const noVulkan;
    std::vector<VideoCoreBackEndCase> const cases = {
        {RenderType::Automatic,
         {"Video core: render type: Software (automatic: no Vulkan driver; no OpenGL 3.3 context can be made)"}},
        {RenderType::Metal,
         {"Video core: render type: Software (Metal set in the settings is not available; automatic: no Vulkan "
          "driver; no OpenGL 3.3 context can be made)"}},
        {RenderType::OpenGL,
         {"Video core: render type: Software (OpenGL set in the settings, but no OpenGL 3.3 context can be made)"}},
        {RenderType::Software, {"Video core: render type: Software (set in the settings)"}},
        {static_cast<RenderType>(3),
         {"Video core: render type: Software (render type 3 in the settings is not known)"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.stored));
        // These three start with values the checks below reject, so a run that stops before
        // filling them in can't pass.
        RenderType type = RenderType::Automatic;
        bool hasTaskManager = true;
        core::video::render::Type engineType = core::video::render::Type::OpenGL;
        auto const records = test_support::recordsLoggedBy([&] {
            Engine engine(c.stored);
            // A device name is stored although no Metal engine can be had. The expected lines show
            // that it leaves no trace in the choice of software.
            engine.settings.general()->setVideoRenderingDevice(QStringLiteral("Card 2"));
            engine.init();
            type = engine.core->renderType();
            hasTaskManager = engine.core->taskManager() != nullptr;
            engineType = engine.core->renderEngine()->type();
            // Inside the lambda a fatal failure leaves only the lambda; the checks after it still
            // run on what was gathered.
            ASSERT_NE(engine.core->uiContext(), nullptr);
            EXPECT_EQ(engine.core->uiContext()->type(), core::video::render::Type::Software);
        });
        std::vector<std::string> choiceLines;
        for (auto const& line : engineLines(records))
            if (line.rfind("Video core: render type", 0) == 0 || line.rfind("Video core: fallback", 0) == 0)
                choiceLines.push_back(line);
        EXPECT_EQ(choiceLines, c.lines);
        for (auto const& record : records) {
            if (record.text.rfind("Video core: render type", 0) == 0) {
                // The module decides which records the level check below looks at, so the choice
                // line must really carry "video".
                EXPECT_EQ(record.module, "video") << record.text;
            }
            // The engine's own records and its OpenGL layer's; the settings store's are not this test's.
            if (record.module == "video" || record.module == "gl") {
                EXPECT_NE(record.level, "ERROR") << record.text;
                EXPECT_NE(record.level, "WARNING") << record.text;
            }
        }
        EXPECT_EQ(type, RenderType::Software);
        EXPECT_FALSE(hasTaskManager);
        EXPECT_EQ(engineType, core::video::render::Type::Software);
    }
}

// With lavapipe, Mesa's CPU rasteriser behind Vulkan, as the only device: automatic leaves it for the software
// back-end, and the user's Metal renders on it (the name the user chose is not there: the warning, then the default).
TEST(VideoCoreBackEnd, LavapipeIsTakenOnlyWhenMetalIsSet)
{
    // The counterpart of hiding the driver: here a Vulkan device is wanted, and it must be in
    // place before an engine looks for one.
    test_support::setUpVulkan();
    struct
    {
        RenderType stored;
        RenderType type;
        core::video::render::Type engineType;
        // Only the start of the line, cut off before the version that lavapipe puts into its name.
        char const* line;
    } const cases[] = {
        {RenderType::Automatic, RenderType::Software, core::video::render::Type::Software,
         "Video core: render type: Software (automatic: Vulkan device 'llvmpipe"},
        {RenderType::Metal, RenderType::Metal, core::video::render::Type::Metal,
         "Video core: render type: Metal, device = 'Card 2' (set in the settings; Vulkan device 'llvmpipe"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.stored));
        RenderType type = RenderType::Automatic;
        bool hasTaskManager = false;
        core::video::render::Type engineType = core::video::render::Type::OpenGL;
        auto const records = test_support::recordsLoggedBy([&] {
            Engine engine(c.stored);
            engine.settings.general()->setVideoRenderingDevice(QStringLiteral("Card 2"));
            engine.init();
            type = engine.core->renderType();
            hasTaskManager = engine.core->taskManager() != nullptr;
            engineType = engine.core->renderEngine()->type();
            ASSERT_NE(engine.core->uiContext(), nullptr);
            EXPECT_EQ(engine.core->uiContext()->type(), c.engineType);
        });
        std::vector<std::string> choiceLines;
        for (auto const& line : engineLines(records))
            if (line.rfind("Video core: render type", 0) == 0)
                choiceLines.push_back(line);
        // Fatal, since the next line reads the first element.
        ASSERT_EQ(choiceLines.size(), 1u);
        EXPECT_EQ(choiceLines[0].rfind(c.line, 0), 0u) << choiceLines[0];
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(engineType, c.engineType);
        // The software back-end has no task manager, the Metal one has. Neither case here ends in
        // OpenGL.
        EXPECT_EQ(hasTaskManager, c.type == RenderType::Metal);
        // The choice line quotes the name from the settings, 'Card 2'. This record names the
        // device the engine was really made with, which shows that the default device replaced the
        // missing one.
        bool const made = std::any_of(records.begin(), records.end(), [](auto const& record) {
            return record.text.rfind("Video core: created metal::RenderEngine with device 'llvmpipe", 0) == 0;
        });
        // Automatic never makes an engine on the CPU rasteriser only to leave it.
        EXPECT_EQ(made, c.type == RenderType::Metal);
    }
}

// One engine with one consumer registered, but not yet started. Tests call start() themselves,
// after they have set a frame rate, hooks, signal spies or renderers that must be there from the
// first frame.
class VideoCoreThread : public ::testing::Test
{
protected:
    // Contains a fatal assertion, which only leaves this method. Callers therefore wrap the call
    // in ASSERT_NO_FATAL_FAILURE; otherwise they would go on without a running thread.
    void start()
    {
        engine.init();
        ASSERT_TRUE(waitFor([this] { return consumer.log.count() > 0; }, 5000)) << "no frame reached the consumer";
    }

    void SetUp() override
    {
        // The tests of the suite share one settings store.
        engine.settings.video()->setFps(30);
        // Registered before the thread exists, so the first frame sent reaches the log that
        // start() waits on.
        engine.sender.registerStealer(&consumer);
    }
    // Ends the video thread before anything else goes. The consumers and renderers are declared
    // after the engine and so are destroyed before it; a thread still running would call into dead
    // objects. This also runs after tests that have already reset the core or never registered
    // wrongFormat, so both repeats have to be harmless.
    void TearDown() override
    {
        engine.core.reset();
        engine.sender.unregisterStealer(&consumer);
        engine.sender.unregisterStealer(&wrongFormat);
    }

    Engine engine;
    FrameConsumer consumer;
    // Asks for a format the sender doesn't implement. It is registered only by the failure test.
    FrameConsumer wrongFormat{core::media::PixelFormat::UYVY};
    Renderer renderer;
    Renderer idle;
    Renderer failing;
    Renderer odd;
};

// Thirty frames a second for ten seconds, each stamped start + 33 ms, and a measured rate of about 30.
TEST_F(VideoCoreThread, DeliversThirtyStampedFramesASecondAndMeasuresThem)
{
    ASSERT_EQ(engine.settings.video()->fps(), 30);
    QSignalSpy fpsUpdates(engine.core.get(), &core::video::ICore::fpsUpdated);
    // Filled on the test's own thread while spin() or waitFor() handles its events, so it needs no
    // lock.
    std::vector<unsigned> measured;
    // Queued to this thread, as the video thread emits it.
    QObject::connect(engine.core.get(), &core::video::ICore::actualFpsUpdated, engine.core.get(),
                     [&](unsigned fps) { measured.push_back(fps); });
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(engine.core->fps(), 30u);
    // One signal although the stored rate was already 30: the core has 25 of its own before init()
    // and takes the stored rate over there.
    ASSERT_EQ(fpsUpdates.count(), 1);
    EXPECT_EQ(fpsUpdates.at(0).at(0).toUInt(), 30u);

    // Frames sent during the start lie outside the ten measured seconds.
    std::size_t const first = consumer.log.count();
    spin(10000);
    std::vector<Delivery> const all = consumer.log.deliveries();
    std::size_t const delivered = all.size() - first;
    // Ten seconds at 30 frames make 300; the bounds allow ten either way.
    EXPECT_GE(delivered, 290u);
    EXPECT_LE(delivered, 310u);

    // Below any stamp, so that a first frame stamped 0 is accepted.
    std::int64_t previousStart = -1;
    for (auto const& delivery : all) {
        // The length is 1000 / 30 in whole milliseconds, 33. At 60 frames a second the same
        // division gives the 16 checked at the end of this test.
        EXPECT_EQ(delivery.end, delivery.start + 33);
        EXPECT_GT(delivery.start, previousStart);
        previousStart = delivery.start;
    }
    // A single second may lose a frame or two to a loaded machine (late frames are not made up), never gain one.
    ASSERT_GE(measured.size(), 8u);
    // Sorted in a copy to take the median, which a single slow second can't move; with 9
    // measurements it is the fifth smallest. The loop after it puts looser bounds on the single
    // values.
    std::vector<unsigned> sorted = measured;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[sorted.size() / 2], 30, 1);
    for (unsigned const fps : measured) {
        EXPECT_GE(fps, 26u);
        EXPECT_LE(fps, 31u);
    }
    EXPECT_NEAR(engine.core->actualFPS(), 30.0, 1.0);

    // A new rate applies to the running thread and to the stamps.
    engine.settings.video()->setFps(60);
    EXPECT_EQ(engine.core->fps(), 60u);
    ASSERT_EQ(fpsUpdates.count(), 2);
    EXPECT_EQ(fpsUpdates.at(1).at(0).toUInt(), 60u);
    std::size_t const before = consumer.log.count();
    spin(1000);
    std::vector<Delivery> const later = consumer.log.deliveries();
    // A second at the new rate gives about 60 frames. At the old rate there would be about 30, so
    // 50 tells them apart and leaves room for a busy machine.
    EXPECT_GE(later.size() - before, 50u);
    EXPECT_EQ(later.back().end, later.back().start + 16);
}

TEST_F(VideoCoreThread, MeasuresAfreshWhenRenderingResumes)
{
    // The time of arrival beside the measured rate, taken from the consumer log's clock so that it
    // can be compared with the moment of resuming.
    std::vector<std::pair<std::int64_t, unsigned>> measured;
    QObject::connect(engine.core.get(), &core::video::ICore::actualFpsUpdated, engine.core.get(),
                     [&](unsigned fps) { measured.emplace_back(consumer.log.now(), fps); });
    ASSERT_NO_FATAL_FAILURE(start());
    // A first report shows that measuring is under way, so the stop falls into a running
    // measurement.
    ASSERT_TRUE(waitFor([&] { return !measured.empty(); }, 3000));

    engine.core->stopRendering();
    // Lets a frame already begun and a report already queued arrive before the counts are taken as
    // the baseline.
    spin(200);
    std::size_t const stoppedAt = consumer.log.count();
    std::size_t const reportsStopped = measured.size();
    // Longer than the second a measurement spans, so one that ran on through the pause would
    // report within this wait.
    spin(1500);
    EXPECT_EQ(consumer.log.count(), stoppedAt) << "nothing is sent while rendering is off";
    EXPECT_EQ(measured.size(), reportsStopped) << "nothing is measured while rendering is off";

    std::int64_t const resumed = consumer.log.now();
    engine.core->startRendering();
    ASSERT_TRUE(waitFor([&] { return measured.size() > reportsStopped; }, 3000));
    // Spanning the pause it would read about 12.
    EXPECT_GE(measured[reportsStopped].second, 26u) << "the first measurement after the pause spans it";
    EXPECT_LE(measured[reportsStopped].second, 31u);
    // The first report comes about a full second after resuming. One carried over from before the
    // pause would be due sooner.
    EXPECT_GE(measured[reportsStopped].first - resumed, 900);

    // Switching on what is already on changes nothing of a measurement under way.
    engine.core->startRendering();
    // Waits for at least two further reports after the redundant call, so the value read below
    // belongs to a measurement that ended after it.
    ASSERT_TRUE(waitFor([&] { return measured.size() > reportsStopped + 2; }, 4000));
    EXPECT_GE(measured.back().second, 26u);
    EXPECT_LE(measured.back().second, 31u);
}

TEST_F(VideoCoreThread, RefusesAResolutionWhileAConsumerRefusesTheSize)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The spies are made after the start, so signals from init() are not among those counted.
    QSignalSpy typeChanges(engine.core.get(), &core::video::ICore::resolutionTypeChanged);
    QSignalSpy sizeChanges(engine.core.get(), &core::video::ICore::frameSizeChanged);
    std::vector<std::string> order;
    // Connected without a receiver, so the lambdas run at once in the thread that emits. The list
    // therefore holds the true order of the two signals: type first, then size.
    QObject::connect(engine.core.get(), &core::video::ICore::resolutionTypeChanged, [&] { order.push_back("type"); });
    QObject::connect(engine.core.get(), &core::video::ICore::frameSizeChanged, [&] { order.push_back("size"); });

    EXPECT_EQ(engine.core->resolutionType(), Type::P720);
    EXPECT_TRUE(engine.core->setResolutionType(Type::P720)) << "the current type";

    // One consumer that refuses is enough to block the change. Nothing may be altered by the
    // refused call, neither type nor size, and the spies further down confirm that no signal was
    // sent.
    consumer.allowsResize = false;
    EXPECT_FALSE(engine.core->setResolutionType(Type::P1080));
    EXPECT_EQ(engine.core->frameSize(), QSize(1280, 720));
    EXPECT_EQ(engine.core->resolutionType(), Type::P720);
    // Asking for the type already set succeeds before any consumer is consulted, as nothing would
    // be resized.
    EXPECT_TRUE(engine.core->setResolutionType(Type::P720)) << "the current type, even while refused";

    consumer.allowsResize = true;
    engine.settings.video()->setResolutionEnabled(Type::P1080, false);
    EXPECT_FALSE(engine.core->setResolutionType(Type::P1080)) << "a resolution the settings switched off";
    EXPECT_EQ(typeChanges.count(), 0);
    EXPECT_EQ(sizeChanges.count(), 0);

    engine.settings.video()->setResolutionEnabled(Type::P1080, true);
    EXPECT_TRUE(engine.core->setResolutionType(Type::P1080));
    EXPECT_EQ(engine.core->frameSize(), QSize(1920, 1080));
    EXPECT_EQ(order, (std::vector<std::string>{"type", "size"}));
    ASSERT_EQ(sizeChanges.count(), 1);
    EXPECT_EQ(sizeChanges.at(0).at(0).toSize(), QSize(1920, 1080));
    EXPECT_TRUE(waitFor(
        [&] {
            // There may be no live frame at this moment, hence the null check. The sample is held
            // while its image is read, because the video thread goes on replacing it.
            auto const live = engine.core->currentLiveFrame();
            return live && live->image().size() == QSize(1920, 1080);
        },
        2000))
        << "the video thread composes at the new size";
    EXPECT_EQ(engine.core->takeSnapshot().size(), QSize(1920, 1080));
}

TEST_F(VideoCoreThread, CallsRegisteredActiveRenderersAfterTheConsumers)
{
    Renderer& inactive = idle;
    // Inactive before it is registered, so not a single call to it is allowed in the whole test.
    inactive.active = false;
    QSignalSpy changes(engine.core.get(), &core::video::ICore::customRendersChanged);
    EXPECT_FALSE(engine.core->hasCustomRenders());

    engine.core->registerRenderer(&renderer);
    engine.core->registerRenderer(&renderer);
    EXPECT_EQ(changes.count(), 2) << "every call signals, also one that changes nothing";
    engine.core->registerRenderer(&inactive);
    EXPECT_TRUE(engine.core->hasCustomRenders());
    // True because one of the two is active; hasCustomRenders() asks only whether any is
    // registered.
    EXPECT_TRUE(engine.core->isAtLeastOneCustomRenderActive());
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitFor([&] { return renderer.log.count() >= 30; }, 3000));

    // Registered twice, called once a frame, with the very frame the consumer got, after it.
    std::vector<Delivery> const rendered = renderer.log.deliveries();
    // Copied after the renderers' deliveries. The consumer gets a frame first, so whatever is in
    // the first copy is also in this one; the other way round, the last rendered frame could lack
    // its match.
    std::vector<Delivery> const consumed = consumer.log.deliveries();
    // Strictly rising stamps show that the double registration didn't lead to two calls with the
    // same frame.
    for (std::size_t i = 1; i < rendered.size(); ++i)
        EXPECT_GT(rendered[i].start, rendered[i - 1].start);
    for (auto const& delivery : rendered) {
        // Frame and start stamp must both agree, so one and the same picture sent at another time
        // isn't taken for a match.
        auto const match = std::find_if(consumed.begin(), consumed.end(), [&](Delivery const& other) {
            return other.frame == delivery.frame && other.start == delivery.start;
        });
        ASSERT_NE(match, consumed.end());
        EXPECT_LE(match->arrival, delivery.arrival);
        EXPECT_EQ(delivery.end, delivery.start + 33);
    }
    EXPECT_EQ(inactive.log.count(), 0u);

    // The flag is read again by the engine at the time of the question, so no new registration is
    // needed when it changes.
    renderer.active = false;
    EXPECT_TRUE(engine.core->hasCustomRenders());
    EXPECT_FALSE(engine.core->isAtLeastOneCustomRenderActive());
    renderer.active = true;

    engine.core->deleteRenderer(&renderer);
    // Read only after deleteRenderer() has returned. From then on the caller may destroy the
    // renderer, so the video thread must not be inside a call to it; the 300 ms that follow are
    // about nine frame periods.
    std::size_t const calls = renderer.log.count();
    spin(300);
    EXPECT_EQ(renderer.log.count(), calls) << "no call after deleteRenderer returned";
    engine.core->deleteRenderer(&renderer);
    engine.core->registerRenderer(nullptr);
    EXPECT_TRUE(engine.core->hasCustomRenders()) << "the inactive one is still there";
    engine.core->deleteRenderer(&inactive);
    EXPECT_FALSE(engine.core->hasCustomRenders());
    // Traced: two registrations of the same renderer make 2, the inactive one 3, its removal from
    // the pair of calls to deleteRenderer() 4 and 5, the inactive one's removal 6. The second
    // deletion signals although nothing was left to delete, while the null pointer adds nothing.
    EXPECT_EQ(changes.count(), 6) << "a null renderer is refused without a signal";
}

// Neither the sender's format error, nor a failing consumer, renderer or posted job ends the thread; each failure
// is logged once while it persists.
TEST_F(VideoCoreThread, FailuresOfConsumersAndRenderersCostNoFrame)
{
    // Two kinds of exception: one with a message that reaches the log, and one that isn't a
    // standard exception and can be logged only as unknown.
    failing.failure = Renderer::Failure::StandardError;
    odd.failure = Renderer::Failure::Other;
    // The hook runs for each composed frame; exchange() lets only the first of them post the job,
    // so its failure can be expected exactly once.
    std::atomic<bool> postThrowingJob{true};
    engine.composeStandIn();
    engine.onCompose = [&](core::misc::ThreadContext* threadContext, core::video::render::IContext*) {
        if (postThrowingJob.exchange(false))
            threadContext->runAsynchronously([] { throw std::logic_error("a job of another thread failed"); });
    };

    auto const records = test_support::recordsLoggedBy([&] {
        engine.sender.registerStealer(&wrongFormat);
        engine.core->registerRenderer(&failing);
        engine.core->registerRenderer(&odd);
        // Registered behind the two that throw, so its frames show that their exceptions don't end
        // the round of calls.
        engine.core->registerRenderer(&renderer);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(waitFor([&] { return renderer.log.count() >= 30; }, 3000));
        std::size_t const consumed = consumer.log.count();
        spin(500);
        // Half a second at 30 frames a second is about 15 frames; 10 are asked for.
        EXPECT_GE(consumer.log.count(), consumed + 10) << "the thread goes on";
        // The sender rejects the format before anything is delivered, so the consumer's own log
        // stays empty.
        EXPECT_EQ(wrongFormat.log.count(), 0u);
        EXPECT_GE(failing.log.count(), 30u);
        EXPECT_GE(odd.log.count(), 30u);

        // A consumer that throws itself, ahead of the others.
        engine.sender.unregisterStealer(&wrongFormat);
        // Switched on while the thread runs. The renderers come after the consumers, so their
        // continuing count shows that the exception is caught between the two.
        consumer.throws = true;
        std::size_t const rendered = renderer.log.count();
        spin(500);
        EXPECT_GE(renderer.log.count(), rendered + 10) << "the renderers still get the frames";
        // Ends the engine while records are still captured, so that anything logged on the way out
        // counts too.
        engine.core.reset();
    });
    // The renderers failed in at least 30 frames and the consumers over many, yet each message is
    // there once.
    EXPECT_EQ(recordsContaining(records, "Unimplemented frame format"), 1u);
    EXPECT_EQ(recordsContaining(records, "the renderer's peer hung up"), 1u);
    EXPECT_EQ(recordsContaining(records, "unknown exception"), 1u);
    EXPECT_EQ(recordsContaining(records, "a job of another thread failed"), 1u);
    EXPECT_EQ(recordsContaining(records, "the consumer's encoder is gone"), 1u);
}

TEST_F(VideoCoreThread, StopsWithinOneFramePeriodWhileRenderingIsOff)
{
    // The lowest rate makes the period 200 ms, long enough to tell a stop that waits for several
    // periods from one that doesn't.
    engine.settings.video()->setFps(5);
    ASSERT_NO_FATAL_FAILURE(start());
    engine.core->stopRendering();
    // A frame begun before the switch may still arrive: wait until two periods pass without one.
    std::size_t sent = consumer.log.count();
    // Each look lasts two periods. The loop ends at the first one without a new frame, and after
    // eight looks it gives up, leaving the checks below to judge.
    for (int look = 0; look < 8; ++look) {
        spin(400);
        std::size_t const now = consumer.log.count();
        if (now == sent)
            break;
        sent = now;
    }

    // The notice of the thread's end is read from the standard error stream here, not from the log
    // records the other tests capture.
    testing::internal::CaptureStderr();
    QElapsedTimer clock;
    clock.start();
    engine.core.reset();
    qint64 const took = clock.elapsed();
    std::string const written = testing::internal::GetCapturedStderr();
    // The period plus 100 ms for the teardown itself.
    EXPECT_LT(took, 300) << "one period is 200 ms";
    EXPECT_EQ(consumer.log.count(), sent);
    std::size_t lines = 0;
    // Each search starts one character behind the last hit, so every notice in the captured text
    // is counted; the expected number for one stop is two.
    for (std::size_t at = written.find("Video thread stopped\n"); at != std::string::npos;
         at = written.find("Video thread stopped\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << written;
}

// The voluntary context switches of this process's threads called "Video Core" (the video thread and the workers it
// starts, which inherit its name): each sleep that ends is one.
std::uint64_t videoThreadSleeps()
{
    // Linux lists a process's threads as folders under this path, with the thread's name and its
    // counters in separate files. The result is a running total since the threads began, so
    // callers take the difference of two readings.
    std::uint64_t total = 0;
    QDir const tasks(QStringLiteral("/proc/self/task"));
    for (QString const& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        // A thread can end between the listing and the opening of its files, in which case it is
        // passed over. The name is read with a line break at its end, which trimmed() removes.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "Video Core")
            continue;
        QFile status(tasks.filePath(task + "/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        // Matching at the start of the line keeps out the counter for nonvoluntary switches, whose
        // name ends in the same words. sizeof counts the closing zero byte of the literal, so one
        // less is the length to cut off: 25 - 1 = 24 characters.
        for (QByteArray const& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(int(sizeof("voluntary_ctxt_switches:")) - 1).trimmed().toULongLong();
    }
    return total;
}

// With rendering off the thread sleeps about a second at a time, where the rendering wait's half-millisecond
// slices would make some 2,000 wake-ups a second and a sleep per period 30.
TEST_F(VideoCoreThread, WakesAboutOnceASecondWhileRenderingIsOff)
{
    ASSERT_NO_FATAL_FAILURE(start());
    engine.core->stopRendering();
    // The period under way runs out before the first reading, so its sliced waits are not counted
    // as idle wake-ups.
    spin(200);
    std::uint64_t const before = videoThreadSleeps();
    QThread::msleep(2000);
    std::uint64_t const woke = videoThreadSleeps() - before;
    // Two seconds of one sleep each would give about 2; the rest is allowance for the worker
    // threads that share the name.
    EXPECT_LE(woke, 8u);

    // Rendering again, it holds the period with the sliced wait.
    engine.core->startRendering();
    spin(200);
    std::uint64_t const rendering = videoThreadSleeps();
    QThread::msleep(1000);
    // Well under the 2,000 that the slices could reach, because a busy machine stretches them, but
    // far above the 30 of one sleep per period.
    EXPECT_GE(videoThreadSleeps() - rendering, 500u);
}

// The first start's scene shows placeholders only: a still picture that changes five times a second. With nobody
// taking frames the thread copies it for nobody and sleeps once a period, where the half-millisecond slices that
// hold a consumer's period would make some 2,000 wake-ups a second. A consumer that comes back gets the full rate
// again.
TEST_F(VideoCoreThread, WithoutAConsumerAStillSceneCostsOneSleepAPeriod)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The consumer was needed until here, as start() waits for a frame to reach it.
    engine.sender.unregisterStealer(&consumer);
    spin(200);
    std::uint64_t const before = videoThreadSleeps();
    QThread::msleep(1000);
    std::uint64_t const woke = videoThreadSleeps() - before;
    // That is some 35 wake-ups expected; the bound is nearly three times as high and still far
    // below what the sliced wait causes.
    EXPECT_LE(woke, 100u) << "30 periods and 5 pictures a second";

    // The log belongs to the consumer and survives its removal, so the count goes on from here
    // when it is registered again.
    std::size_t const delivered = consumer.log.count();
    engine.sender.registerStealer(&consumer);
    spin(200);
    std::uint64_t const rendering = videoThreadSleeps();
    // Taken after 200 ms, when the thread has returned to the full rate, so the second that
    // follows holds about 30 frames.
    std::size_t const first = consumer.log.count();
    QThread::msleep(1000);
    EXPECT_GE(videoThreadSleeps() - rendering, 500u) << "the sliced wait again";
    std::size_t const got = consumer.log.count() - first;
    EXPECT_GE(got, 25u);
    EXPECT_LE(got, 32u);
    EXPECT_GT(first, delivered);
}

// What ends the idle thread's sleep at once rather than at the end of its period (200 ms at the lowest rate, 5 fps).
enum class IdleWake
{
    StartRendering,
    PostedJob,
    Stop,
};

struct IdleWakeCase
{
    // Also becomes the ending of the test's name, so it may hold only characters that GoogleTest
    // accepts there: letters, digits and underscores.
    char const* name;
    IdleWake wake;
};

// Takes the engine, the consumer and the set-up and tear-down from VideoCoreThread and adds only
// the parameter.
class VideoCoreIdleWake : public VideoCoreThread, public ::testing::WithParamInterface<IdleWakeCase>
{
};

TEST_P(VideoCoreIdleWake, EndsTheSleepAtOnce)
{
    // Written by the video thread in the compose hook and read by the test thread, hence atomic.
    // It is the way to post a job to that thread from outside.
    std::atomic<core::misc::ThreadContext*> videoContext{nullptr};
    auto const build = [&] {
        engine.composeStandIn();
        engine.onCompose = [&](core::misc::ThreadContext* threadContext, core::video::render::IContext*) {
            videoContext = threadContext;
        };
        start();
    };
    engine.settings.video()->setFps(5);
    ASSERT_NO_FATAL_FAILURE(build());

    // A wait that ran to the end of its period would take 0 to 200 ms: of four rounds, three must end within
    // 50 ms (one may lose its time to a busy machine), and none may take a whole period.
    std::vector<qint64> took;
    for (int round = 0; round < 4; ++round) {
        engine.core->stopRendering();
        // The rendered period under way runs out first; then the thread sleeps.
        spin(400);
        // Counted after the wait, when the thread is asleep, so a higher count later can only come
        // from the wake-up under test.
        std::size_t const sent = consumer.log.count();
        QElapsedTimer clock;
        clock.start();
        switch (GetParam().wake) {
        case IdleWake::StartRendering:
            engine.core->startRendering();
            ASSERT_TRUE(waitFor([&] { return consumer.log.count() > sent; }, 3000)) << "no frame after the switch";
            took.push_back(clock.elapsed());
            break;
        case IdleWake::PostedJob: {
            // -1 means not yet run, since 0 ms is a possible result. The job reads the clock
            // itself, on the video thread, so the time waitFor() takes to notice isn't counted.
            std::atomic<qint64> ranAt{-1};
            ASSERT_NE(videoContext.load(), nullptr);
            videoContext.load()->runAsynchronously([&] { ranAt = clock.elapsed(); });
            ASSERT_TRUE(waitFor([&] { return ranAt.load() >= 0; }, 3000)) << "the job did not run";
            took.push_back(ranAt.load());
            EXPECT_EQ(consumer.log.count(), sent) << "a job makes no frame";
            break;
        }
        case IdleWake::Stop:
            // Destroying the core waits for its thread, so the elapsed time includes the end of
            // the sleep.
            engine.core.reset();
            took.push_back(clock.elapsed());
            // The old context belonged to the core just destroyed. The new thread's first composed
            // frame fills this in again.
            videoContext = nullptr;
            // Only the core is replaced; the sender, with its registered consumer, and the
            // settings stay as they were, including the rate of 5 frames.
            engine.core = std::make_unique<core::video::Core>(&engine.sender, nullptr, &engine.settings);
            ASSERT_NO_FATAL_FAILURE(build());
            break;
        }
    }
    std::vector<qint64> sorted = took;
    std::sort(sorted.begin(), sorted.end());
    // The third smallest of four: rounds of 2, 4, 9 and 120 ms pass, while 2, 4, 90 and 120 fail.
    EXPECT_LE(sorted[2], 50) << "ms per round: " << ::testing::PrintToString(took);
    EXPECT_LT(sorted[3], 200) << "ms per round: " << ::testing::PrintToString(took);
}

INSTANTIATE_TEST_SUITE_P(Wakes, VideoCoreIdleWake,
                         ::testing::Values(IdleWakeCase{"StartRendering", IdleWake::StartRendering},
                                           IdleWakeCase{"PostedJob", IdleWake::PostedJob},
                                           IdleWakeCase{"Stop", IdleWake::Stop}),
                         [](auto const& info) { return std::string(info.param.name); });

// The engine's own answers before and after the thread runs.
TEST(VideoCoreState, AnswersOfTheInterface)
{
    Engine engine(RenderType::Software);
    EXPECT_FALSE(engine.core->frameSize().isValid()) << "no size before init()";
    // The core's own rate, before init() reads the settings; afterwards the stored 30 applies.
    EXPECT_EQ(engine.core->fps(), 25u);
    EXPECT_TRUE(engine.core->takeSnapshot().isNull());
    EXPECT_EQ(engine.core->boxCollection(), nullptr);
    EXPECT_EQ(engine.core->pdfFactory(), nullptr);
    EXPECT_EQ(engine.core->presentationExplorer(), nullptr);
    EXPECT_EQ(engine.core->desktopCaptureManager(), nullptr);
    // The register of the layers' virtual backgrounds is there from the start, one for the engine's life.
    auto const backgrounds = engine.core->virtualBackgroundInstanceRegister();
    ASSERT_NE(backgrounds, nullptr);
    engine.init();
    EXPECT_EQ(engine.core->virtualBackgroundInstanceRegister(), backgrounds);

    EXPECT_EQ(engine.core->frameSize(), QSize(1280, 720));
    EXPECT_EQ(engine.core->fps(), 30u);
    ASSERT_NE(engine.core->boxCollection(), nullptr);
    EXPECT_NE(engine.core->layerToolSelection(), nullptr);
    // The capture manager is made with the back-end, before the scenes.
    EXPECT_NE(engine.core->desktopCaptureManager(), nullptr);
    EXPECT_NE(engine.core->pdfFactory(), nullptr);
    ASSERT_NE(engine.core->presentationExplorer(), nullptr);
    // A path with no presentation behind it gives null and does not make one.
    EXPECT_EQ(engine.core->presentationExplorer()->presentation(QStringLiteral("/x/deck.odp")), nullptr);
    // No consumer is registered yet. Further down, with one that takes frames, there is a live
    // frame.
    EXPECT_EQ(engine.core->currentLiveFrame(), nullptr);

    // A snapshot doesn't depend on a live frame: there is none at this point, and the picture
    // still has the full output size.
    QImage const snapshot = engine.core->takeSnapshot();
    EXPECT_EQ(snapshot.size(), engine.core->frameSize());
    EXPECT_EQ(snapshot.format(), QImage::Format_ARGB32_Premultiplied);

    QSignalSpy overlay(engine.core.get(), &core::video::ICore::videoOverlayVisibilityChanged);
    engine.core->setVideoOverlayVisible(false);
    // The overlay is hidden to begin with, so hiding it changes nothing and sends no signal; of
    // the two calls that show it, only the first does.
    EXPECT_EQ(overlay.count(), 0);
    engine.core->setVideoOverlayVisible(true);
    engine.core->setVideoOverlayVisible(true);
    EXPECT_EQ(overlay.count(), 1);
    EXPECT_TRUE(engine.core->isVideoOverlayVisible());

    engine.core->setRenderWhileHidden(true);
    EXPECT_TRUE(engine.core->isRenderWhileHidden());
    // Read through a separate settings object to show that the value was written, not just
    // remembered. In both reads a missing key would give the opposite of the expected value.
    EXPECT_TRUE(QSettings().value(QStringLiteral("vz/video/render_while_hidden")).toBool());
    engine.core->setRenderWhileHidden(false);
    EXPECT_FALSE(QSettings().value(QStringLiteral("vz/video/render_while_hidden"), true).toBool());

    // Flips whatever is stored instead of assuming a value, then checks that the engine follows
    // the settings without being told.
    engine.settings.general()->setForceDriverOutputResolution(!engine.core->isForceDriverOutputResolution());
    EXPECT_EQ(engine.core->isForceDriverOutputResolution(), engine.settings.general()->isForceDriverOutputResolution());
    engine.settings.video()->setRotateVerticalVideoWhenDriverIsHorizontal(!engine.core->isRotateVerticalInDriver());
    EXPECT_EQ(engine.core->isRotateVerticalInDriver(),
              engine.settings.video()->rotateVerticalVideoWhenDriverIsHorizontal());

    // The first start's scene, composed by the box collection: frames of the engine's size, and a measured rate.
    FrameConsumer consumer;
    engine.sender.registerStealer(&consumer);
    // A loaded machine composes fewer frames in the first measured second: the count is waited for, not assumed.
    EXPECT_TRUE(waitFor([&] { return engine.core->actualFPS() > 0.0 && consumer.log.count() >= 20u; }, 10000))
        << consumer.log.count() << " frames";
    // Shared ownership keeps this frame alive while the video thread goes on to the next.
    std::shared_ptr<core::media::ImageSample> const live = engine.core->currentLiveFrame();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->image().size(), engine.core->frameSize());
    engine.core.reset();
    engine.sender.unregisterStealer(&consumer);
}

// Where the engine's values lie in the settings tree. The child tests read and write them there
// directly, past the engine.
QStringList const kVideoCorePath{QStringLiteral("application"), QStringLiteral("core"), QStringLiteral("video_core")};

// The engine's PDF factory makes documents that render on the engine's own back-end.
TEST(VideoCorePdf, DocumentsOfTheFactoryRenderFramesOfTheOutputSize)
{
    Engine engine(RenderType::Software);
    engine.init();
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "a.pdf").string());
    ASSERT_TRUE(test_support::writeTestPdf(path, {test_support::a4PortraitPoints}));
    auto const client = engine.core->pdfFactory()->createDocumentClient(path);
    ASSERT_EQ(client->state(), 0);
    client->startRender();
    QElapsedTimer timer;
    timer.start();
    // Sleeps without handling events, so the document's frame has to arrive without any help from
    // the test thread's event loop.
    while (!client->sample() && timer.elapsed() < 20000)
        QThread::msleep(5);
    ASSERT_TRUE(client->sample());
    EXPECT_EQ(client->sample()->size(), QSize(1280, 720));
    // Rendering is ended while the engine still exists; the client, declared later, is also
    // destroyed before it.
    client->stopRender();
}

// Each child is a new start of the program on the store the one before left behind, so the order
// counts: the first writes 1080p, the second reads it and stores an impossible number, the third
// has to cope with that number. The DISABLED_ prefix keeps the children out of an ordinary run,
// where they would meet a store in the wrong state.
TEST(VideoCoreRestart, StoredResolutionAndRenderWhileHiddenComeBack)
{
    test_support::runChild("VideoCoreChild.DISABLED_Write");
    test_support::runChild("VideoCoreChild.DISABLED_ReadAndSpoil");
    test_support::runChild("VideoCoreChild.DISABLED_ReadSpoilt");
}

TEST(VideoCoreChild, DISABLED_Write)
{
    Engine engine(RenderType::Software);
    engine.init();
    EXPECT_EQ(engine.core->resolutionType(), Type::P720) << "a first start";
    ASSERT_TRUE(engine.core->setResolutionType(Type::P1080));
    engine.core->setRenderWhileHidden(true);
    // Looks at the store beside the running engine, so the checks see what has been written and
    // not what the engine holds in memory.
    test_support::StoredValues stored;
    stored.initFromRootTree(kVideoCorePath);
    // 14 is the number 1080p is stored as. It is fixed here because a store written earlier must
    // still be read as the same resolution.
    EXPECT_EQ(stored.stored(QStringLiteral("resolution_type")), QVariant(14)) << "written at once";
    // Written at once as well: nothing saves the engine in full at the program's exit.
    EXPECT_EQ(stored.stored(QStringLiteral("render_while_hidden")), QVariant(true)) << "written at once";
    // A negative number would mean that no scenes are linked to the engine.
    EXPECT_GE(stored.getObjectID(QStringLiteral("box_collection")), 0) << "the first save links the scenes";
    EXPECT_TRUE(engine.core->saveToSettings(true));
    EXPECT_EQ(stored.stored(QStringLiteral("render_while_hidden")), QVariant(true));
}

TEST(VideoCoreChild, DISABLED_ReadAndSpoil)
{
    test_support::StoredValues stored;
    stored.initFromRootTree(kVideoCorePath);
    // Read before the engine starts, so the comparison below shows that init() loaded the linked
    // scenes and didn't replace them with new ones.
    int const collection = stored.getObjectID(QStringLiteral("box_collection"));
    {
        Engine engine(RenderType::Software);
        engine.init();
        EXPECT_EQ(engine.core->resolutionType(), Type::P1080);
        EXPECT_EQ(engine.core->frameSize(), QSize(1920, 1080));
        EXPECT_TRUE(engine.core->isRenderWhileHidden());
        EXPECT_EQ(stored.getObjectID(QStringLiteral("box_collection")), collection) << "the same scenes";
    }
    // Written after the engine's block has ended, so nothing the engine saves can overwrite the
    // bad number.
    ASSERT_TRUE(stored.setValue(QStringLiteral("resolution_type"), 99));
}

TEST(VideoCoreChild, DISABLED_ReadSpoilt)
{
    Engine engine(RenderType::Software);
    engine.init();
    EXPECT_EQ(engine.core->resolutionType(), Type::P720) << "a number outside the table reads as 720p";
    // The size has to follow the type fallen back to, not the 1080p that was in use before.
    EXPECT_EQ(engine.core->frameSize(), QSize(1280, 720));
}

} // namespace

VZ_USE_TEST_MAIN(gui_application);
