/*
 * Runs the GL context layer against a real driver: contexts are created, made current, moved
 * between threads and shared, and their results are read back through log records, the registry
 * and pixels. Two pieces of state run through the tests, the context Qt holds current on a thread
 * and the context the registry holds for that thread, and several checks set them apart on
 * purpose. The plain tests make their own contexts. The fixture tests start with m_context
 * registered and current and with m_functions as its table, so whatever they switch or free they
 * put back where later steps depend on it.
 */
#include "libcore/video/gl/context_binder.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/video_thread_gl_context.h"

#include "tests/libcore/video/gl/gl_test_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gl_application);

namespace {

using core::gl::ContextBinder;
using core::gl::Functions;
using core::gl::OffscreenContext;
using gl_test::GlContextTest;
using test_support::LogRecord;

// The records with that text, in the order they were written.
std::vector<LogRecord> withText(std::vector<LogRecord> const& records, std::string const& text)
{
    std::vector<LogRecord> found;
    std::copy_if(records.begin(), records.end(), std::back_inserter(found),
                 [&](LogRecord const& r) { return r.text == text; });
    return found;
}

// For records whose tail depends on the driver, such as "GL_VENDOR: " and the name after it.
// Searching backwards from position 0 can only match at position 0, so rfind(prefix, 0) == 0 is a
// plain "starts with" that does not scan the rest of the text.
std::vector<LogRecord> startingWith(std::vector<LogRecord> const& records, std::string const& prefix)
{
    std::vector<LogRecord> found;
    std::copy_if(records.begin(), records.end(), std::back_inserter(found),
                 [&](LogRecord const& r) { return r.text.rfind(prefix, 0) == 0; });
    return found;
}

// Gives the position of the first match, or records.size() when there is none. A missing record
// therefore looks like a very late one, so callers check that it exists before they compare
// positions.
std::size_t indexOf(std::vector<LogRecord> const& records, std::string const& prefix)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].text.rfind(prefix, 0) == 0)
            return i;
    }
    return records.size();
}

// The RGBA bytes of one pixel of the texture, read through a framebuffer of Qt's own on the current context.
std::vector<std::uint8_t> readPixel(GLuint texture, int x, int y)
{
    // A context must be current on the calling thread, since the pointer is used unchecked.
    // Framebuffer objects are not shared between contexts while textures are, so a temporary
    // framebuffer is made here even when the texture was drawn by another context.
    QOpenGLFunctions* qt = QOpenGLContext::currentContext()->functions();
    GLuint framebuffer = 0;
    qt->glGenFramebuffers(1, &framebuffer);
    qt->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    qt->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<std::uint8_t> pixel(4, 0);
    qt->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    // Leaves framebuffer 0 bound, not the one that was bound before the call.
    qt->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    qt->glDeleteFramebuffers(1, &framebuffer);
    return pixel;
}

TEST(OffscreenContextTest, CreationLogsItsStepsAndTheTableItsGlInformationOnce)
{
    std::unique_ptr<OffscreenContext> context;
    Functions* functions = nullptr;
    Functions* again = nullptr;
    // A failed ASSERT inside the lambda returns from the lambda only, and the test goes on with
    // the pointers still null. That is why functions is checked again below before it is used.
    auto const records = test_support::recordsLoggedBy([&] {
        context = std::make_unique<OffscreenContext>(QStringLiteral("UI Shared"));
        // create() takes either a QOpenGLContext or an OffscreenContext to share with, so a bare
        // nullptr would be ambiguous. The cast picks the overload.
        ASSERT_TRUE(context->create(static_cast<QOpenGLContext*>(nullptr)));
        ASSERT_TRUE(context->makeCurrent());
        // The table is asked for twice, through the registry and through the context. Both must
        // give the same object, otherwise the GL information counted below would be logged twice.
        functions = core::gl::getFunctions(QOpenGLContext::currentContext());
        again = context->functions();
    });

    auto const creating = withText(records, "Creating OpenGL context (3,3)");
    ASSERT_EQ(creating.size(), 1u);
    EXPECT_EQ(creating[0].module, "gl");
    EXPECT_EQ(creating[0].level, "INFO");
    auto const created = withText(records, "OpenGL context created");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].module, "gl");
    EXPECT_TRUE(withText(records, "Failed to create OpenGL context, trying fallback to (3,0)").empty());
    EXPECT_EQ(withText(records, "Desktop funcs found [OK]").size(), 1u);

    // The GL information: one record per name in this order, then the extensions, once per table.
    std::vector<std::string> const names = {
        "GL_VENDOR: ", "GL_RENDERER: ", "GL_VERSION: ", "GL_SHADING_LANGUAGE_VERSION: ", "EXTENSIONS: "};
    // Holds the position of the name before. The first record may sit at index 0, so the
    // comparison is "not less than"; the names differ, so two of them cannot share one record.
    std::size_t previous = 0;
    for (auto const& name : names) {
        auto const found = startingWith(records, name);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(found[0].module, "gl") << name;
        // A text longer than its prefix shows that the driver's value was really appended:
        // "GL_VENDOR: " alone is 11 characters and would fail.
        EXPECT_GT(found[0].text.size(), name.size()) << name;
        std::size_t const at = indexOf(records, name);
        EXPECT_GE(at, previous) << name;
        previous = at;
    }
    auto const extensions = startingWith(records, "EXTENSIONS: ")[0].text;
    // The space belongs to the search, so that a longer extension name beginning with GL_ARB_sync
    // does not count. It works for the last name as well, because the list itself ends with a
    // space.
    EXPECT_NE(extensions.find("GL_ARB_sync "), std::string::npos);
    EXPECT_EQ(extensions.back(), ' ');

    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(again, functions);
    EXPECT_EQ(functions->version(), 4);
    EXPECT_EQ(functions->context(), context->context());
    EXPECT_EQ(functions->qGLExtraFunctions(), nullptr);
    // Compares against the string the driver reports, so the test holds on whichever vendor's GL
    // it runs.
    EXPECT_EQ(functions->vendor(), Functions::vendorFromString(functions->glGetString(GL_VENDOR)));
    EXPECT_FALSE(functions->glGetString(GL_VERSION).isEmpty());
    // The OpenGL back-end is taken only where contexts work on several threads.
    EXPECT_TRUE(QOpenGLContext::supportsThreadedOpenGL());
    EXPECT_TRUE(context->isHealthy());
    EXPECT_EQ(context->context()->objectName(), QStringLiteral("UI Shared"));
    EXPECT_EQ(context->type(), core::video::render::Type::OpenGL);
    EXPECT_EQ(context->adapterId(), 0);
    context->doneCurrent();
}

TEST(OffscreenContextTest, AContextNeverCreatedDoesNothing)
{
    OffscreenContext context(QStringLiteral("empty"));
    EXPECT_FALSE(context.makeCurrent());
    EXPECT_FALSE(context.isHealthy());
    EXPECT_EQ(context.context(), nullptr);
    EXPECT_EQ(context.functions(), nullptr);
    EXPECT_FALSE(context.validate());

    // The thread is never started and serves only as a key. Moving a context that was never
    // created adds no registry entry, whereas a created one is registered by the same call, as a
    // later test shows.
    QThread thread;
    context.moveToThread(&thread);
    EXPECT_EQ(core::gl::currentContext(&thread), nullptr);
    context.doneCurrent();
    context.setName(QStringLiteral("renamed"));
    EXPECT_EQ(context.name(), QStringLiteral("renamed"));
}

TEST(OffscreenContextTest, DestructionStepsLeaveItEmpty)
{
    OffscreenContext context(QStringLiteral("steps"));
    ASSERT_TRUE(context.create(static_cast<OffscreenContext*>(nullptr)));
    ASSERT_TRUE(context.makeCurrent());
    ASSERT_NE(context.functions(), nullptr);
    context.setName(QStringLiteral("renamed"));
    EXPECT_EQ(context.context()->objectName(), QStringLiteral("renamed"));
    // Without its surface the context cannot be made current again, and says so.
    QOffscreenSurface elsewhere;
    elsewhere.create();
    // Puts the context on a surface that outlives its own, so that it is still current while
    // destroySurface() runs.
    ASSERT_TRUE(context.context()->makeCurrent(&elsewhere));
    context.destroySurface();
    EXPECT_EQ(context.surface(), nullptr);
    context.doneCurrent();
    EXPECT_FALSE(context.makeCurrent());
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    // The table belongs to the QOpenGLContext and is looked up by it, so it is released while that
    // object still exists.
    context.destroyFunctions();
    context.destroyContext();
    EXPECT_EQ(context.context(), nullptr);
    EXPECT_FALSE(context.isHealthy());
    EXPECT_FALSE(context.makeCurrent());
}

TEST(ContextRegistryTest, ThreadEntries)
{
    OffscreenContext first(QStringLiteral("first"));
    OffscreenContext second(QStringLiteral("second"));
    // Neither the contexts nor the thread are ever brought to life: the registry only maps one
    // pointer to another. A second registration replaces the first, and unregistering removes the
    // entry without bringing the first one back.
    QThread thread;
    EXPECT_EQ(core::gl::currentContext(&thread), nullptr);
    core::gl::registerContext(&first, &thread);
    EXPECT_EQ(core::gl::currentContext(&thread), &first);
    core::gl::registerContext(&second, &thread);
    EXPECT_EQ(core::gl::currentContext(&thread), &second);
    core::gl::unregisterContext(&thread);
    EXPECT_EQ(core::gl::currentContext(&thread), nullptr);

    // The UI thread's entry is the application thread's, whichever thread asks.
    EXPECT_EQ(core::gl::uiSharedContext(), nullptr);
    core::gl::registerContext(&first, QCoreApplication::instance()->thread());
    OffscreenContext* seenElsewhere = nullptr;
    // The asking thread has no entry of its own, so a lookup by the current thread would give null
    // here. wait() returns after the thread's function has ended, which lets the plain pointer be
    // read without a lock.
    std::unique_ptr<QThread> asker(QThread::create([&] { seenElsewhere = core::gl::uiSharedContext(); }));
    asker->start();
    asker->wait();
    EXPECT_EQ(seenElsewhere, &first);
    EXPECT_EQ(core::gl::uiSharedContext(), &first);
    // The entry holds the address of a local object, so it is taken out before the test ends.
    core::gl::unregisterContext(QCoreApplication::instance()->thread());
    EXPECT_EQ(core::gl::uiSharedContext(), nullptr);

    auto const info = core::gl::openglInfo();
    EXPECT_EQ(info.major, 3);
    EXPECT_EQ(info.minor, 3);
    EXPECT_EQ(info.renderableType, QSurfaceFormat::OpenGL);
}

TEST_F(GlContextTest, FunctionTablesAreMadeOncePerContextAndFreedOnRequest)
{
    EXPECT_EQ(core::gl::getFunctions(nullptr), nullptr);
    EXPECT_EQ(core::gl::getFunctions(m_context->context()), m_functions);
    core::gl::freeFunctions(nullptr);
    // From here on the pointer in m_functions is dead. The new table is not compared with the old
    // address, since the allocator may hand out the same one again.
    core::gl::freeFunctions(m_context->context());
    Functions* renewed = core::gl::getFunctions(m_context->context());
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(renewed->version(), 4);
    EXPECT_EQ(core::gl::getFunctions(m_context->context()), renewed);
    // Gives the fixture the live table in place of the freed one.
    m_functions = renewed;
}

TEST_F(GlContextTest, ValidateWantsTheRegisteredAndTheCurrentContextToBeThisOne)
{
    EXPECT_TRUE(m_context->validate());

    OffscreenContext other(QStringLiteral("other"));
    ASSERT_TRUE(other.create(m_context.get()));
    EXPECT_FALSE(other.validate()); // registered and current is the fixture's
    ASSERT_TRUE(other.makeCurrent());
    EXPECT_FALSE(other.validate()); // current, but not the one registered
    // The opposite half of the rule: this context is still the registered one, but the other is
    // current.
    EXPECT_FALSE(m_context->validate());
    ASSERT_TRUE(m_context->makeCurrent());

    // The context was made current again just above, so the missing registry entry is the one
    // reason left for the check to fail.
    core::gl::unregisterContext(QThread::currentThread());
    EXPECT_FALSE(m_context->validate());
}

TEST_F(GlContextTest, ContextBinderSwitchesAndRestoresTheRegisteredContext)
{
    OffscreenContext other(QStringLiteral("other"));
    ASSERT_TRUE(other.create(m_context.get()));
    OffscreenContext empty(QStringLiteral("empty"));

    {
        ContextBinder binder(&other);
        EXPECT_EQ(QOpenGLContext::currentContext(), other.context());
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), m_context->context());

    {
        // The thread's own context and targets without a context change nothing.
        ContextBinder own(m_context.get());
        // A binder must accept a null target and one whose create() was never called, both when it
        // is built and when it ends.
        ContextBinder none(nullptr);
        ContextBinder notCreated(&empty);
        EXPECT_EQ(QOpenGLContext::currentContext(), m_context->context());
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), m_context->context());

    // Without a registered context there is nothing to go back to.
    core::gl::unregisterContext(QThread::currentThread());
    {
        ContextBinder binder(&other);
        EXPECT_EQ(QOpenGLContext::currentContext(), other.context());
    }
    // m_context was current before the binder, yet it does not come back. The binder restores what
    // the registry names for the thread, not what happened to be current.
    EXPECT_EQ(QOpenGLContext::currentContext(), other.context());
    ASSERT_TRUE(m_context->makeCurrent());
}

TEST_F(GlContextTest, MakeCurrentOnAThreadThatDoesNotOwnTheContextFails)
{
    OffscreenContext worker(QStringLiteral("worker"));
    ASSERT_TRUE(worker.create(m_context.get()));
    QThread thread;
    worker.moveToThread(&thread);
    // Moving a created context also registers it for the new thread, so the worker need not do so
    // itself.
    EXPECT_EQ(core::gl::currentContext(&thread), &worker);

    // The context now belongs to the other thread: refused, where Qt would end the process.
    EXPECT_FALSE(worker.makeCurrent());
    // A refused switch leaves this thread's current context alone.
    EXPECT_EQ(QOpenGLContext::currentContext(), m_context->context());
    // The entry is keyed by the address of a local thread, so it is removed while that thread
    // object still exists.
    core::gl::unregisterContext(&thread);
}

// A context made here and shared with a second thread renders into a texture there; this thread reads it back.
TEST_F(GlContextTest, ASharedContextOnAnotherThreadRendersIntoATextureReadHere)
{
    core::gl::Texture texture(GL_RGBA, 0, true);
    {
        core::gl::Bind bind(&texture);
        texture.allocate(64, 32, GL_RGBA, GL_UNSIGNED_BYTE);
    }
    // Sends the commands that made the texture to the GL, so that the storage exists for the
    // sharing context before the other thread attaches it.
    m_functions->glFlush();

    OffscreenContext worker(QStringLiteral("render task"));
    ASSERT_TRUE(worker.create(m_context.get()));
    std::unique_ptr<QThread> thread;
    bool current = false;
    bool valid = false;
    bool complete = false;
    QColor const colour = QColor::fromRgb(10, 200, 30, 255);
    auto const records = test_support::recordsLoggedBy([&] {
        // create() only builds the thread object. The lambda runs after start(), which leaves room
        // to move the context over in between.
        thread.reset(QThread::create([&] {
            current = worker.makeCurrent();
            if (!current)
                return;
            valid = worker.validate();
            {
                // Built on the worker because framebuffers are not shared between contexts. The
                // inner braces end it before doneCurrent(), while there is still a context to
                // delete it on.
                core::gl::Framebuffer framebuffer;
                core::gl::Bind bindFramebuffer(&framebuffer);
                framebuffer.attachTexture(&texture);
                complete = framebuffer.functions()->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
                framebuffer.functions()->glViewport(texture.size());
                framebuffer.functions()->glClearColor(colour);
                framebuffer.functions()->glClear(GL_COLOR_BUFFER_BIT);
                // The fence goes in after the clear, so once it is signalled the colour is in the
                // texture.
                texture.setFence(QSharedPointer<core::gl::Fence>::create());
                framebuffer.detachTexture();
            }
            worker.doneCurrent();
        }));
        // Must come before start() and from this thread, which owns the context until now.
        // Otherwise the worker's makeCurrent() would be refused, as in the test above.
        worker.moveToThread(thread.get());
        thread->start();
        thread->wait();
    });

    ASSERT_TRUE(current);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(complete);
    // Tables built away from the UI thread do not log the GL information.
    EXPECT_TRUE(startingWith(records, "GL_VENDOR: ").empty());
    ASSERT_FALSE(texture.getFence().isNull());
    EXPECT_TRUE(texture.getFence()->waitSync(1000000000ULL, GL_SYNC_FLUSH_COMMANDS_BIT));
    EXPECT_TRUE(texture.isReady());

    // Two opposite corners of the 64 by 32 texture and one point inside. The clear fills
    // everything, so it does not matter which row counts as the top.
    for (auto const& [x, y] : {std::pair{0, 0}, std::pair{63, 31}, std::pair{17, 5}}) {
        EXPECT_EQ(readPixel(texture.textureId(), x, y), (std::vector<std::uint8_t>{10, 200, 30, 255}))
            << x << ", " << y;
    }
    texture.setFence({});
    core::gl::unregisterContext(thread.get());
}

TEST(FunctionsVendorTest, FirstNameFoundDecides)
{
    struct Case
    {
        char const* text;
        int vendor;
    };
    // The order of the searches matters: "NVIDIA Corporation" also contains "ati", in
    // "Corporation", so Nvidia has to be tried before AMD. "amd radeon" shows that case is
    // ignored.
    Case const cases[] = {
        {"NVIDIA Corporation", Functions::VendorNvidia},
        {"Intel Inc.", Functions::VendorIntel},
        {"Intel Open Source Technology Center", Functions::VendorIntel},
        {"ATI Technologies Inc.", Functions::VendorAmd},
        {"AMD", Functions::VendorAmd},
        {"amd radeon", Functions::VendorAmd},
        {"Apple", Functions::VendorOther},
        {"Mesa/X.org", Functions::VendorOther},
        {"", Functions::VendorOther},
        // A plain substring search: "ATI" inside a longer word counts.
        {"Broadcom Corporation", Functions::VendorAmd},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Functions::vendorFromString(QString::fromLatin1(c.text)), c.vendor) << c.text;
}

TEST_F(GlContextTest, VideoThreadGlContextHoldsTheContext)
{
    using core::video::opengl::VideoThreadGlContext;
    // The object exists before it is initialised and keeps its address. Initialising and
    // deinitialising change only what it holds, so the pointer stays usable through the whole
    // test.
    VideoThreadGlContext* instance = VideoThreadGlContext::instance();
    EXPECT_EQ(VideoThreadGlContext::instance(), instance);
    EXPECT_FALSE(instance->isInitialized());
    EXPECT_EQ(instance->funcs(), nullptr);

    VideoThreadGlContext::initializeInstance(m_context->context());
    EXPECT_TRUE(instance->isInitialized());
    EXPECT_EQ(instance->funcs(), m_functions);

    OffscreenContext other(QStringLiteral("other"));
    // Shares with nothing and is a separate context, so a wrongly accepted second initialisation
    // would show up as a different table.
    ASSERT_TRUE(other.create(static_cast<QOpenGLContext*>(nullptr)));
    instance->initialize(other.context()); // already initialised: kept as it was
    EXPECT_EQ(instance->funcs(), m_functions);

    VideoThreadGlContext::deinitializeInstance();
    EXPECT_FALSE(instance->isInitialized());
    EXPECT_EQ(instance->funcs(), nullptr);
    // A second deinitialisation finds nothing to release and must change nothing.
    VideoThreadGlContext::deinitializeInstance();
    EXPECT_FALSE(instance->isInitialized());
}

} // namespace
