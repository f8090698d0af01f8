/*
 * Starts the engine where an OpenGL context can be made, though on a CPU rasteriser, and checks
 * which back-end it takes, what it logs about the choice and how OpenGL stands on its threads. To
 * see inside the video thread, a test hangs a hook into the compose step before init(), lets a
 * ThreadView record that thread once, and reads the record after its atomic flag is set. Expected
 * log lines are built from a fresh probe of the machine, so they hold for whichever rasteriser
 * version is installed. The last test sends a document through the OpenGL back-end's upload path.
 */
#include "libcore/video/core.h"

#include "libcore/media/texture_sample.h"
#include "libcore/video/pdf/client.h"
#include "libcore/video/pdf/factory.h"

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/renderer_probe.h"
#include "libcore/video/gl/video_thread_gl_context.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_engine.h"
#include "platform/metal/device_list.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/vulkan_env.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace {

using core::video::RenderType;
using namespace video_core_test;

// What the video thread found while it composed its first frame.
struct ThreadView
{
    // Set last by look() and waited for by the test thread, so once it reads true the plain fields
    // below are complete and visible to that thread.
    std::atomic<bool> seen{false};
    bool currentIsRenderContext = false;
    bool currentIsRegistered = false;
    bool cullFace = false;
    bool utilitiesInstalled = false;
    // "none" stands for no registration. A registered context may have an empty name, and the
    // software back-end test expects exactly that, so the two must stay distinct.
    std::string registeredName = "none";
    // Starts as a type that neither test using this struct expects, so a look that never happened
    // can't pass for a right answer.
    core::video::render::Type renderContextType = core::video::render::Type::Metal;
    core::gl::OffscreenContext* registered = nullptr;
    // Kept so that a test can ask the registry about the video thread after the engine is gone.
    QThread* thread = nullptr;

    // Runs on the composing thread, inside the engine's compose hook. The current context and the
    // registry entry are both per thread, so they have to be read here and not from the test.
    void look(core::video::render::IContext* context)
    {
        // Only the first frame is recorded. Later frames must not write the fields again, because
        // the test may be reading them by then.
        if (seen)
            return;
        QOpenGLContext* const current = QOpenGLContext::currentContext();
        registered = core::gl::currentContext(QThread::currentThread());
        // Null when the engine renders with another back-end. currentIsRenderContext then stays
        // false even if some OpenGL context is current.
        auto* const glContext = dynamic_cast<core::gl::OffscreenContext*>(context);
        currentIsRenderContext = current && glContext && glContext->context() == current;
        currentIsRegistered = current && registered && registered->context() == current;
        registeredName = registered ? registered->name().toStdString() : "none";
        cullFace = current && current->functions()->glIsEnabled(GL_CULL_FACE);
        utilitiesInstalled = core::video::opengl::VideoThreadGlContext::instance()->isInitialized();
        renderContextType = context->type();
        thread = QThread::currentThread();
        seen = true;
    }
};

// Asks the same probe the expected log lines quote, on the same global share context, so that the
// tests hold no fixed renderer name or version.
std::string probedRenderer()
{
    return core::gl::probeRenderer(QOpenGLContext::globalShareContext()).renderer.toStdString();
}

// Lines about a fallback are kept beside the choice itself. The callers compare the whole list
// with a single line, so an engine that first took one back-end and then fell back to another
// fails.
std::vector<std::string> choiceLines(std::vector<test_support::LogRecord> const& records)
{
    std::vector<std::string> lines;
    for (auto const& record : records)
        if (record.text.rfind("Video core: render type", 0) == 0 || record.text.rfind("Video core: fallback", 0) == 0)
            lines.push_back(record.text);
    return lines;
}

void expectNothingAboveInfo(std::vector<test_support::LogRecord> const& records)
{
    for (auto const& record : records) {
        // The engine's own records and its OpenGL layer's; the settings store's are not this test's.
        if (record.module == "video" || record.module == "gl") {
            EXPECT_NE(record.level, "ERROR") << record.text;
            EXPECT_NE(record.level, "WARNING") << record.text;
        }
    }
}

// The test's X server draws OpenGL with Mesa's llvmpipe: a context that works, on the CPU.
TEST(VideoCoreOpenGL, TheProbeFindsAUsableContextAndTellsLlvmpipeIsASoftwareRasteriser)
{
    // May be null; the probe has to leave whatever was current, including nothing.
    QOpenGLContext* const before = QOpenGLContext::currentContext();
    auto const records = test_support::recordsLoggedBy([] {
        core::gl::RendererProbe const probe = core::gl::probeRenderer(QOpenGLContext::globalShareContext());
        EXPECT_TRUE(probe.usable) << probe.failure.toStdString();
        EXPECT_TRUE(probe.failure.isEmpty());
        EXPECT_TRUE(probe.renderer.startsWith(QStringLiteral("llvmpipe"))) << probe.renderer.toStdString();
        EXPECT_TRUE(core::gl::isSoftwareRasterizer(probe.renderer));
    });
    EXPECT_TRUE(records.empty()) << "the probe logs nothing itself";
    EXPECT_EQ(QOpenGLContext::currentContext(), before) << "the probe leaves no context of its own current";
}

// The name lavapipe gives itself, which holds the version of LLVM it was built with.
std::string lavapipeName()
{
    test_support::setUpVulkan();
    platform::metal::DeviceListing const listing = platform::metal::listDevices();
    int const index = platform::metal::defaultDeviceIndex(listing.devices);
    return index < 0 ? std::string("(none)") : listing.devices[std::size_t(index)].name.toStdString();
}

// Automatic, and Metal where there is no Vulkan driver, take the software back-end on a CPU rasteriser, naming it;
// so does automatic beside lavapipe, the CPU rasteriser behind Vulkan.
TEST(VideoCoreOpenGL, AutomaticAndMissingMetalTakeSoftwareOnLlvmpipe)
{
    std::string const renderer = probedRenderer();
    struct
    {
        RenderType stored;
        // False hides the Vulkan driver for this case only.
        bool vulkan;
        std::string line;
    } const cases[] = {
        {RenderType::Automatic, false,
         "Video core: render type: Software (automatic: no Vulkan driver; OpenGL renderer '" + renderer +
             "' is a software rasteriser)"},
        {RenderType::Metal, false,
         "Video core: render type: Software (Metal set in the settings is not available; automatic: no Vulkan "
         "driver; OpenGL renderer '" +
             renderer + "' is a software rasteriser)"},
        {RenderType::Automatic, true,
         "Video core: render type: Software (automatic: Vulkan device '" + lavapipeName() +
             "' is a CPU rasteriser; OpenGL renderer '" + renderer + "' is a software rasteriser)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.stored));
        // The guard lives for one round, so the driver hidden in the first two cases is back for
        // the third. lavapipeName() was already called while the table was built, before anything
        // was hidden.
        std::optional<NoVulkanDriver> noVulkan;
        if (!c.vulkan)
            noVulkan.emplace();
        FrameConsumer consumer;
        auto const records = test_support::recordsLoggedBy([&] {
            Engine engine(c.stored);
            engine.sender.registerStealer(&consumer);
            engine.init();
            EXPECT_EQ(engine.core->renderType(), RenderType::Software);
            EXPECT_EQ(engine.core->taskManager(), nullptr);
            EXPECT_EQ(engine.core->renderEngine()->type(), core::video::render::Type::Software);
            EXPECT_EQ(engine.core->uiContext()->type(), core::video::render::Type::Software);
            EXPECT_TRUE(waitFor([&] { return consumer.log.count() >= 3; }, 5000)) << "the software back-end renders";
            // The core goes first: its video thread is what delivers frames, and the consumer
            // stays registered until that thread has ended.
            engine.core.reset();
            engine.sender.unregisterStealer(&consumer);
        });
        EXPECT_EQ(choiceLines(records), std::vector<std::string>{c.line});
        for (auto const& record : records)
            EXPECT_EQ(record.text.find("render type: Metal"), std::string::npos) << "no Metal is taken here";
        expectNothingAboveInfo(records);
    }
}

// A program without a UI application object has no OpenGL registry: the engine makes one for its own life.
TEST(VideoCoreOpenGL, WithoutARegistryTheOpenGLBackEndMakesOneForItsLife)
{
    // Takes the registry away so that the engine has to make its own. The initialize() between the
    // two halves puts one back, for the second half and for the tests that run after this one.
    core::gl::deinitialize();
    {
        // The inner block ends the engine's life before the registry is checked again.
        Engine engine(RenderType::OpenGL);
        engine.composeStandIn();
        engine.init();
        EXPECT_EQ(engine.core->renderType(), RenderType::OpenGL);
        EXPECT_TRUE(core::gl::isInitialized());
        FrameConsumer consumer;
        engine.sender.registerStealer(&consumer);
        EXPECT_TRUE(waitFor([&] { return consumer.log.count() >= 3; }, 5000)) << "the OpenGL back-end renders";
        engine.core.reset();
        engine.sender.unregisterStealer(&consumer);
    }
    EXPECT_FALSE(core::gl::isInitialized()) << "the engine's registry goes with it";
    core::gl::initialize();
    {
        // One set up before the engine stays after it.
        Engine engine(RenderType::OpenGL);
        engine.composeStandIn();
        engine.init();
        EXPECT_EQ(engine.core->renderType(), RenderType::OpenGL);
    }
    EXPECT_TRUE(core::gl::isInitialized());
}

TEST(VideoCoreOpenGL, RenderTypeTwoRunsTheOpenGLBackEndWithATaskManager)
{
    // Declared outside the lambda because the hook holds a reference to it and the checks read it
    // after the engine is destroyed.
    ThreadView view;
    auto const records = test_support::recordsLoggedBy([&] {
        Engine engine(RenderType::OpenGL);
        engine.composeStandIn();
        engine.onCompose = [&](core::misc::ThreadContext*, core::video::render::IContext* context) {
            view.look(context);
        };
        engine.init();
        EXPECT_EQ(engine.core->renderType(), RenderType::OpenGL);
        EXPECT_NE(engine.core->taskManager(), nullptr);
        EXPECT_EQ(engine.core->renderEngine()->type(), core::video::render::Type::OpenGL);
        EXPECT_EQ(engine.core->uiContext()->type(), core::video::render::Type::OpenGL);
        // Made before anything else of the back-end, the UI context still has the back-end's factory: the
        // cameras and the image layers make their frames through it.
        EXPECT_NE(engine.core->uiContext()->factory(), nullptr);
        // Without this wait the lambda could end, and the engine with it, before a first frame was
        // composed.
        EXPECT_TRUE(waitFor([&] { return view.seen.load(); }, 5000));
    });
    // The user's choice stands on a CPU rasteriser; the line says so.
    EXPECT_EQ(choiceLines(records),
              std::vector<std::string>{"Video core: render type: OpenGL (set in the settings; OpenGL renderer '" +
                                       probedRenderer() + "' is a software rasteriser)"});
    expectNothingAboveInfo(records);
    EXPECT_EQ(view.renderContextType, core::video::render::Type::OpenGL);
    EXPECT_TRUE(view.currentIsRenderContext) << "the render context is the thread's OpenGL context";
    EXPECT_TRUE(view.cullFace);
    EXPECT_TRUE(view.utilitiesInstalled);
    // Asked on the test's own thread, where the UI context was made. The engine was destroyed at
    // the end of the lambda.
    EXPECT_EQ(core::gl::currentContext(QThread::currentThread()), nullptr)
        << "the UI context's registration goes with the engine";
}

// The software back-end needs no OpenGL to render, yet the video thread still gets a context for
// its OpenGL utilities. It isn't the render context, which is why currentIsRegistered is checked
// here and not currentIsRenderContext.
TEST(VideoCoreOpenGL, SoftwareBackEndKeepsASeparateOpenGLContextOnTheVideoThread)
{
    ThreadView view;
    Engine engine(RenderType::Software);
    engine.composeStandIn();
    engine.onCompose = [&](core::misc::ThreadContext*, core::video::render::IContext* context) { view.look(context); };
    engine.init();
    EXPECT_EQ(engine.core->renderType(), RenderType::Software);
    EXPECT_EQ(engine.core->taskManager(), nullptr);
    // Fatal on purpose: without a completed look the fields hold only their starting values.
    ASSERT_TRUE(waitFor([&] { return view.seen.load(); }, 5000));
    EXPECT_EQ(view.renderContextType, core::video::render::Type::Software);
    EXPECT_TRUE(view.currentIsRegistered) << "an offscreen context is current and registered on the video thread";
    EXPECT_EQ(view.registeredName, "");
    EXPECT_FALSE(view.cullFace) << "culling is the OpenGL back-end's";
    EXPECT_TRUE(view.utilitiesInstalled);
    engine.core.reset();
    EXPECT_EQ(core::gl::currentContext(view.thread), nullptr) << "the video thread's registration goes with it";
}

// On the OpenGL back-end a document's frames go through its render task queue and arrive as textures.
TEST(VideoCoreOpenGL, PdfDocumentFramesUploadThroughTheTaskManager)
{
    Engine engine(RenderType::OpenGL);
    engine.composeStandIn();
    engine.init();
    ASSERT_EQ(engine.core->renderType(), RenderType::OpenGL);
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "a.pdf").string());
    ASSERT_TRUE(test_support::writeTestPdf(path, {test_support::a4PortraitPoints, test_support::a4PortraitPoints}));
    auto client = engine.core->pdfFactory()->createDocumentClient(path);
    ASSERT_EQ(client->state(), 0);
    client->startRender();
    ASSERT_TRUE(waitFor([&] { return client->sample() != nullptr; }, 20000));
    // Holding the first sample keeps its address in use, so the comparison after the scroll can't
    // mistake a new sample for this one.
    auto const sample = client->sample();
    EXPECT_EQ(sample->size(), QSize(1280, 720));
    // The type shows the path taken: a texture sample, where a frame left in main memory would
    // fail the cast.
    EXPECT_NE(dynamic_cast<core::media::TextureSample*>(sample.get()), nullptr);
    client->scrollToY(-300);
    ASSERT_TRUE(waitFor([&] { return client->sample() != sample; }, 20000));
    // The client is let go while the engine, whose task manager it uploads through, still exists.
    client.reset();
}

} // namespace

VZ_USE_TEST_MAIN(gl_application);
