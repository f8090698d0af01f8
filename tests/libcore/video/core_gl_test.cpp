#include "libcore/video/core.h"

#include "libcore/media/texture_sample.h"
#include "libcore/video/pdf/client.h"
#include "libcore/video/pdf/factory.h"

#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/thread_context.h"
#include "libcore/video/render/i_context.h"
#include "libcore/video/render/i_engine.h"
#include "tests/libcore/video/core_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

using core::video::RenderType;
using namespace video_core_test;

// What the video thread found while it composed its first frame.
struct ThreadView
{
    std::atomic<bool> seen{false};
    bool currentIsRenderContext = false;
    bool currentIsRegistered = false;
    bool cullFace = false;
    bool utilitiesInstalled = false;
    std::string registeredName = "none";
    core::video::render::Type renderContextType = core::video::render::Type::Metal;
    core::gl::OffscreenContext* registered = nullptr;
    QThread* thread = nullptr;

    void look(core::video::render::IContext* context)
    {
        if (seen)
            return;
        QOpenGLContext* const current = QOpenGLContext::currentContext();
        registered = core::gl::currentContext(QThread::currentThread());
        auto* const glContext = dynamic_cast<core::gl::OffscreenContext*>(context);
        currentIsRenderContext = current && glContext && glContext->context() == current;
        currentIsRegistered = current && registered && registered->context() == current;
        registeredName = registered ? registered->name().toStdString() : "none";
        cullFace = current && current->functions()->glIsEnabled(GL_CULL_FACE);
        utilitiesInstalled = core::video::opengl::ThreadContext::instance()->isInitialized();
        renderContextType = context->type();
        thread = QThread::currentThread();
        seen = true;
    }
};

TEST(VideoCoreOpenGL, RenderTypeTwoRunsTheOpenGLBackEndWithATaskManager)
{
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
        EXPECT_TRUE(waitFor([&] { return view.seen.load(); }, 5000));
    });
    EXPECT_EQ(test_support::countText(records, "Video core: render type: OpenGL"), 1u);
    EXPECT_EQ(test_support::countText(records, "Video core: fallback to Software pipeline"), 0u);
    EXPECT_EQ(view.renderContextType, core::video::render::Type::OpenGL);
    EXPECT_TRUE(view.currentIsRenderContext) << "the render context is the thread's OpenGL context";
    EXPECT_TRUE(view.cullFace);
    EXPECT_TRUE(view.utilitiesInstalled);
    EXPECT_EQ(core::gl::currentContext(QThread::currentThread()), nullptr)
        << "the UI context's registration goes with the engine";
}

TEST(VideoCoreOpenGL, SoftwareBackEndKeepsASeparateOpenGLContextOnTheVideoThread)
{
    ThreadView view;
    Engine engine(RenderType::Software);
    engine.composeStandIn();
    engine.onCompose = [&](core::misc::ThreadContext*, core::video::render::IContext* context) { view.look(context); };
    engine.init();
    EXPECT_EQ(engine.core->renderType(), RenderType::Software);
    EXPECT_EQ(engine.core->taskManager(), nullptr);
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
    auto const sample = client->sample();
    EXPECT_EQ(sample->size(), QSize(1280, 720));
    EXPECT_NE(dynamic_cast<core::media::TextureSample*>(sample.get()), nullptr);
    client->scrollToY(-300);
    ASSERT_TRUE(waitFor([&] { return client->sample() != sample; }, 20000));
    client.reset();
}

} // namespace

VZ_USE_TEST_MAIN(gl_application);
