// The render task thread on a real OpenGL context (Mesa under Xvfb): it makes its context current for its whole
// life and switches face culling on before it serves.

#include "libcore/video/render/task_manager.h"

#include "tests/libcore/video/render/task_test_engine.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace task_test;
using core::video::render::TaskManager;

namespace {

constexpr unsigned int cullFaceCapability = 0x0B44;

QSurfaceFormat coreFormat(int major, int minor)
{
    QSurfaceFormat format;
    format.setVersion(major, minor);
    // Core profiles exist from OpenGL 3.2 on, so a major version below 3 asks for no profile at
    // all; coreFormat(3, 3) asks for the core one.
    format.setProfile(major >= 3 ? QSurfaceFormat::CoreProfile : QSurfaceFormat::NoProfile);
    return format;
}

// An OpenGL context on an offscreen surface, made on the GUI thread.
class GlContext : public render::IContext
{
public:
    // The surface gets the same format as the context, since the two have to be compatible for
    // makeCurrent(). A context that could not be created is reported through isHealthy(), not by
    // an exception.
    GlContext(Backend& backend, QSurfaceFormat const& format, std::atomic<int>& releasedElsewhere)
        : m_factory(std::make_shared<TestFactory>(this, backend)), m_releasedElsewhere(releasedElsewhere)
    {
        m_surface.setFormat(format);
        m_surface.create();
        m_context.setFormat(format);
        m_healthy = m_context.create();
    }
    bool makeCurrent() override { return m_context.makeCurrent(&m_surface); }
    void doneCurrent() override
    {
        // Releases on the application's own thread are left out, so the count stands for the task
        // thread letting go of the context. The application object has to exist whenever this
        // runs.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++m_releasedElsewhere;
        m_context.doneCurrent();
    }
    int adapterId() const override { return 0; }
    // Qt makes a context current only on the thread it belongs to. The surface stays behind on the
    // GUI thread, where Qt wants it created and destroyed.
    void moveToThread(QThread* thread) override { m_context.moveToThread(thread); }
    bool isHealthy() const override { return m_healthy; }
    std::shared_ptr<render::IFactory> factory() const override { return m_factory; }
    render::Type type() const override { return render::Type::OpenGL; }

    QOpenGLContext* context() { return &m_context; }
    QSurfaceFormat actualFormat() const { return m_context.format(); }

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    bool m_healthy = false;
    std::shared_ptr<TestFactory> const m_factory;
    std::atomic<int>& m_releasedElsewhere;
};

class GlEngine : public render::IEngine
{
public:
    explicit GlEngine(QSurfaceFormat const& format) : IEngine(render::Type::OpenGL), m_format(format) {}

    int mainAdapterId() override { return 0; }
    std::shared_ptr<render::IContext> createContext(int) override
    {
        // The engine keeps a plain pointer and no share in the context, so made may be used only
        // while the manager lives; the test reads it inside the manager's block.
        auto context = std::make_shared<GlContext>(backend, m_format, releasedOnThread);
        made = context.get();
        return context;
    }

    Backend backend;
    GlContext* made = nullptr;
    std::atomic<int> releasedOnThread{0};

private:
    QSurfaceFormat const m_format;
};

class TaskManagerGlTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // QGuiApplication keeps referring to argc and argv for as long as it lives, so they are
        // static and not locals of this function.
        static int argc = 1;
        static char name[] = "render_task_manager_gl_test";
        static char* argv[] = {name, nullptr};
        application = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete application;
        application = nullptr;
    }

    static QGuiApplication* application;
};

QGuiApplication* TaskManagerGlTest::application = nullptr;

} // namespace

TEST_F(TaskManagerGlTest, ServesWithItsContextCurrentAndFaceCullingOn)
{
    if (!QOpenGLContext::supportsThreadedOpenGL())
        GTEST_SKIP() << "no threaded OpenGL on this display";
    GlEngine engine(coreFormat(3, 3));
    std::atomic<QOpenGLContext*> current{nullptr};
    std::atomic<bool> culling{false};
    // Set before the manager starts its thread. currentContext() answers for the calling thread,
    // so the hook has to look from inside and leave its findings in atomics for the test thread.
    engine.backend.onInit = [&] {
        QOpenGLContext* const context = QOpenGLContext::currentContext();
        current = context;
        if (context)
            culling = context->functions()->glIsEnabled(cullFaceCapability) == 1;
    };

    RecordingCallback callback;
    {
        TaskManager manager(&engine);
        ASSERT_NE(engine.made, nullptr);
        ASSERT_TRUE(engine.made->isHealthy());
        unsigned long const id = manager.prepareQueue(&callback);
        ASSERT_TRUE(manager.uploadFrame(frame(1), target(), id))
            << "the thread did not serve on OpenGL " << engine.made->actualFormat().majorVersion() << "."
            << engine.made->actualFormat().minorVersion();
        ASSERT_TRUE(manager.uploadFrame(frame(2), target(), id));
        // Two deliveries prove that the converter was initialised, so the hook has left its
        // findings by the time they are compared.
        ASSERT_TRUE(callback.waitForEvents(2));
        EXPECT_EQ(current.load(), engine.made->context());
        EXPECT_TRUE(culling.load());
    }
    // The thread let go of its context when it ended.
    EXPECT_EQ(engine.releasedOnThread.load(), 1);
}
