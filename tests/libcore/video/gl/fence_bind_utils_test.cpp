/*
 * Checks the small helpers around GL objects: nested binding, pixel size and name look-ups, error
 * logging and fences. The binding and look-up tests need no context, while the error test uses the
 * fixture's. Fences are only interesting while the GPU is still busy, so BusyFenceTest builds a
 * shader of adjustable cost, measures once how many rounds keep it busy for long enough, and then
 * places a fence behind a draw of that size. The timing checks rest on that measured length being
 * far above the short timeouts they use.
 */
#include "libcore/video/gl/bindable.h"
#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/utils.h"

#include "tests/libcore/video/gl/gl_test_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>

VZ_USE_TEST_MAIN(gl_application);

namespace {

using core::gl::Fence;
using gl_test::GlContextTest;

// Stands in for a GL object and counts the virtual calls, so the guard's nesting can be checked
// without a context.
struct CountingBindable : core::gl::IBindable
{
    void bind() override { ++binds; }
    void unbind() override { ++unbinds; }
    int binds = 0;
    int unbinds = 0;
};

TEST(BindTest, NestedGuardsBindEachTimeAndUnbindOnceAtTheOutermostEnd)
{
    CountingBindable object;
    {
        core::gl::Bind outer(&object);
        {
            core::gl::Bind inner(&object);
            EXPECT_EQ(object.binds, 2);
            EXPECT_EQ(object.bindDepth(), 2);
        }
        // The inner guard took the depth from 2 to 1 without calling unbind(), so the object stays
        // bound for the rest of the outer scope.
        EXPECT_EQ(object.unbinds, 0);
        EXPECT_EQ(object.bindDepth(), 1);
    }
    EXPECT_EQ(object.unbinds, 1);
    EXPECT_EQ(object.bindDepth(), 0);

    // An unbind too many calls nothing and leaves the depth at 0.
    EXPECT_FALSE(object.safeUnbind());
    EXPECT_EQ(object.unbinds, 1);
    EXPECT_EQ(object.bindDepth(), 0);
    // Shows that the extra unbind left no debt. Had the depth gone to -1, this bind would only
    // bring it to 0 and the unbind below would be refused.
    object.safeBind();
    EXPECT_TRUE(object.safeUnbind());
    EXPECT_EQ(object.unbinds, 2);

    core::gl::Bind nothing(nullptr);
}

TEST(GlUtilsTest, PixelSizesAndTypes)
{
    struct Case
    {
        unsigned format;
        int bytes;
        unsigned type;
    };
    // The type follows from the size: 4-byte pixels are moved as one packed 32-bit value, smaller
    // ones byte by byte. GL_RG16UI has two channels of 16 bits, so it falls in with the 4-byte
    // formats.
    Case const cases[] = {
        {GL_RED, 1, GL_UNSIGNED_BYTE},
        {GL_GREEN, 1, GL_UNSIGNED_BYTE},
        {GL_BLUE, 1, GL_UNSIGNED_BYTE},
        {GL_LUMINANCE, 1, GL_UNSIGNED_BYTE},
        {GL_RG, 2, GL_UNSIGNED_BYTE},
        {GL_RG8UI, 2, GL_UNSIGNED_BYTE},
        {GL_RGB, 3, GL_UNSIGNED_BYTE},
        {GL_BGR, 3, GL_UNSIGNED_BYTE},
        {GL_RGBA, 4, GL_UNSIGNED_INT_8_8_8_8_REV},
        {GL_BGRA, 4, GL_UNSIGNED_INT_8_8_8_8_REV},
        {GL_RG16UI, 4, GL_UNSIGNED_INT_8_8_8_8_REV},
        // Unknown formats count as 4 bytes.
        {GL_RGBA_INTEGER, 4, GL_UNSIGNED_INT_8_8_8_8_REV},
        {0, 4, GL_UNSIGNED_INT_8_8_8_8_REV},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(core::gl::getFormatPixelSize(c.format), c.bytes) << std::hex << c.format;
        EXPECT_EQ(core::gl::getOptimalPixelType(c.format), c.type) << std::hex << c.format;
    }
}

TEST(GlUtilsTest, Names)
{
    struct Case
    {
        unsigned value;
        char const* name;
    };
    // GL_BGRA is a real format outside the known names, so it stands for the fallback.
    Case const formats[] = {
        {GL_COLOR_INDEX, "GL_COLOR_INDEX"},
        {GL_STENCIL_INDEX, "GL_STENCIL_INDEX"},
        {GL_DEPTH_COMPONENT, "GL_DEPTH_COMPONENT"},
        {GL_RED, "GL_RED"},
        {GL_GREEN, "GL_GREEN"},
        {GL_BLUE, "GL_BLUE"},
        {GL_ALPHA, "GL_ALPHA"},
        {GL_RGB, "GL_RGB"},
        {GL_RGBA, "GL_RGBA"},
        {GL_LUMINANCE, "GL_LUMINANCE"},
        {GL_LUMINANCE_ALPHA, "GL_LUMINANCE_ALPHA"},
        {GL_BGRA, "UNKNOWN"},
    };
    for (auto const& c : formats)
        EXPECT_EQ(core::gl::GLenumToString(c.value), QString::fromLatin1(c.name));

    Case const statuses[] = {
        {GL_FRAMEBUFFER_COMPLETE, "GL_FRAMEBUFFER_COMPLETE"},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER"},
        {GL_FRAMEBUFFER_UNSUPPORTED, "GL_FRAMEBUFFER_UNSUPPORTED"},
        {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE"},
        {GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS, "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS"},
        {GL_NO_ERROR, "UNKNOWN"},
    };
    // Turning a status into its name needs no GL call, so a table without a context will do.
    core::gl::Functions table(nullptr);
    for (auto const& c : statuses)
        EXPECT_EQ(table.frameBufferStatusToString(c.value), QString::fromLatin1(c.name));
    EXPECT_EQ(core::gl::logName(), vz::log::Channel::Gl);
}

TEST_F(GlContextTest, CheckErrorLogsTheCodeOfAFailedCall)
{
    EXPECT_FALSE(core::gl::checkError(nullptr));
    // The start values are the opposite of what is expected, so a result that was never written
    // fails the checks.
    bool first = false;
    bool second = true;
    auto const records = test_support::recordsLoggedBy([&] {
        // 0xffff names no capability, so the driver records GL_INVALID_ENUM and changes nothing
        // else.
        m_functions->glEnable(0xffff);
        first = core::gl::checkError(m_functions);
        second = core::gl::checkError(m_functions);
    });
    EXPECT_TRUE(first);
    EXPECT_FALSE(second); // glGetError clears the code it reports
    // Two checks but one record: a check that finds no error logs nothing.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Error code: 1280"); // GL_INVALID_ENUM
    EXPECT_EQ(records[0].module, "gl");
    EXPECT_EQ(records[0].level, "ERROR");
}

TEST(FenceTest, WithoutAContextThereIsNothingToWaitFor)
{
    // The test depends on no earlier one having left a context current, since a fence made with
    // one would hold a real sync object.
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    Fence fence;
    EXPECT_EQ(fence.sync(), nullptr);
    EXPECT_TRUE(fence.isReady());
    EXPECT_TRUE(fence.waitSync(0, 0));
    EXPECT_TRUE(fence.sleepSync(1000000, 0));
    // The timeout allowed a sleep, but a fence without a sync object counts as done at once, so
    // none was taken.
    EXPECT_EQ(fence.waitedTime(), 0u);
}

// A fragment program that loops as often as asked per pixel: GPU work whose end a fence can be seen to wait for.
class BusyFenceTest : public GlContextTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base class returns from its own SetUp() only, so it has to be
        // asked for before m_functions is used.
        GlContextTest::SetUp();
        if (HasFatalFailure())
            return;
        // Makes its corners from the vertex number, with no buffer. Numbers 0 to 3 give (-1,-1),
        // (3,-1), (-1,3) and (3,3), a square that covers the whole visible range of -1 to 1, so
        // every pixel of the target runs the loop.
        char const* vertex = "#version 330 core\n"
                             "void main() {\n"
                             "    vec2 p = vec2((gl_VertexID & 1) * 4 - 1, (gl_VertexID & 2) * 2 - 1);\n"
                             "    gl_Position = vec4(p, 0.0, 1.0);\n"
                             "}\n";
        // Each round needs the value of the one before and the last value becomes the colour, so
        // the loop cannot be skipped. The count is a uniform, which lets one program serve every
        // length.
        char const* fragment =
            "#version 330 core\n"
            "uniform int vz_rounds;\n"
            "out vec4 vz_colour;\n"
            "void main() {\n"
            "    float v = gl_FragCoord.x * 0.001;\n"
            "    for (int i = 0; i < vz_rounds; ++i) v = fract(sin(v * 12.9898 + float(i)) * 43758.5);\n"
            "    vz_colour = vec4(v, 0.0, 0.0, 1.0);\n"
            "}\n";
        m_program = m_functions->glCreateProgram();
        for (auto [type, source] :
             {std::pair{GLenum(GL_VERTEX_SHADER), vertex}, std::pair{GLenum(GL_FRAGMENT_SHADER), fragment}}) {
            GLuint shader = m_functions->glCreateShader(type);
            m_functions->glShaderSource(shader, 1, &source, nullptr);
            m_functions->glCompileShader(shader);
            GLint status = 0;
            qt()->glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
            ASSERT_TRUE(status) << source;
            m_functions->glAttachShader(m_program, shader);
            // Only marks the shader: GL keeps it for as long as it is attached to the program.
            m_functions->glDeleteShader(shader);
        }
        m_functions->glLinkProgram(m_program);
        GLint linked = 0;
        qt()->glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        ASSERT_TRUE(linked);
        // The draw reads no attributes, but a core profile still wants a vertex array bound.
        ASSERT_TRUE(m_functions->glGenVertexArrays(1, &m_vertexArray));

        // One tile of a software renderer (64 by 64 pixels), so that its busy work runs on one of its threads
        // rather than on all of them at once: the fence waits as long, at a fraction of the processor time.
        m_target = std::make_unique<core::gl::Texture>(GL_RGBA, 0, true);
        core::gl::Bind bind(m_target.get());
        m_target->allocate(64, 64);
    }

    void TearDown() override
    {
        // TearDown() also runs after a failed SetUp(), when there may be no table. Names that are
        // still 0 are ignored by the delete calls.
        if (m_functions) {
            m_functions->glDeleteVertexArrays(1, &m_vertexArray);
            m_functions->glDeleteProgram(m_program);
        }
        // Released before the base class takes the context away, since as a member it would
        // otherwise outlive TearDown().
        m_target.reset();
        GlContextTest::TearDown();
    }

    // Issues the work and returns the fence placed after it.
    std::unique_ptr<Fence> draw(int rounds)
    {
        core::gl::Framebuffer framebuffer;
        core::gl::Bind bind(&framebuffer);
        framebuffer.attachTexture(m_target.get());
        m_functions->glViewport(m_target->size());
        m_functions->glUseProgram(m_program);
        // Uniforms are written to the program in use, so this has to follow glUseProgram().
        m_functions->glUniform1i(m_functions->glGetUniformLocation(m_program, "vz_rounds"), rounds);
        m_functions->glBindVertexArray(m_vertexArray);
        m_functions->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Created straight after the draw, so that its signal means the draw has finished.
        auto fence = std::make_unique<Fence>();
        m_functions->glBindVertexArray(0);
        m_functions->glUseProgram(0);
        framebuffer.detachTexture();
        return fence;
    }

    // The number of rounds whose work takes the GPU at least minimumMs, found once for the program. The rounds
    // double until a draw takes long enough to time (20 ms); from there the time is taken as growing with the
    // rounds, with a quarter more for good measure, and the draw that reaches minimumMs is the answer.
    int busyRounds(qint64 minimumMs)
    {
        // Kept for the whole process: later calls get the first answer whatever minimumMs they
        // pass. Both tests ask for 400.
        static int found = 0;
        if (found > 0)
            return found;
        long long rounds = 16;
        // The limit of 2^28 keeps the cast to int in range. Going past it gives 0, which the tests
        // treat as a failure.
        while (rounds <= (1LL << 28)) {
            auto fence = draw(static_cast<int>(rounds));
            QElapsedTimer timer;
            timer.start();
            fence->waitSync(60000000000ULL, GL_SYNC_FLUSH_COMMANDS_BIT);
            qint64 const took = timer.elapsed();
            if (took >= minimumMs)
                return found = static_cast<int>(rounds);
            // With 1024 rounds taking 25 ms and 400 wanted, this gives 1024 * 400 * 5 / 4 / 25 =
            // 20480 rounds, or about 500 ms. Above 250 ms doubling is the larger step, so each try
            // at least doubles.
            if (took >= 20)
                rounds = std::max(rounds * 2, rounds * minimumMs * 5 / 4 / took);
            else
                rounds *= 2;
        }
        return 0;
    }

    GLuint m_program = 0;
    GLuint m_vertexArray = 0;
    std::unique_ptr<core::gl::Texture> m_target;
};

TEST_F(BusyFenceTest, SleepSyncCountsItsSleepsAndTimesOut)
{
    int const rounds = busyRounds(400);
    ASSERT_GT(rounds, 0) << "no work made the GPU busy for long enough";

    // A fresh draw, because the one that was timed has already finished.
    auto fence = draw(rounds);
    ASSERT_NE(fence->sync(), nullptr);
    EXPECT_FALSE(fence->isReady());
    // A zero timeout looks once and does not sleep: work still running is not done.
    EXPECT_FALSE(fence->sleepSync(0, GL_SYNC_FLUSH_COMMANDS_BIT));
    EXPECT_EQ(fence->waitedTime(), 0u);
    EXPECT_FALSE(fence->sleepSync(3000000ULL, GL_SYNC_FLUSH_COMMANDS_BIT));
    // Sleeps come in steps of 1000000, so a timeout of 3000000 that runs out is exactly three of
    // them.
    EXPECT_EQ(fence->waitedTime(), 3000000u);
    EXPECT_FALSE(fence->waitSync(1000000ULL, GL_SYNC_FLUSH_COMMANDS_BIT));

    // Work that ends while it sleeps is reported as done, after one or more sleeps.
    EXPECT_TRUE(fence->sleepSync(60000000000ULL, GL_SYNC_FLUSH_COMMANDS_BIT));
    EXPECT_GT(fence->waitedTime(), 0u);
    EXPECT_EQ(fence->waitedTime() % 1000000u, 0u);
    EXPECT_TRUE(fence->isReady());
    EXPECT_TRUE(fence->waitSync(0, 0));
    EXPECT_TRUE(fence->sleepSync(0, 0));
    // The time is that of the latest sleepSync() call and not a running total, so a call that
    // finds the work done sets it back to 0.
    EXPECT_EQ(fence->waitedTime(), 0u);
}

TEST_F(BusyFenceTest, WaitSyncBlocksUntilTheWorkIsDone)
{
    int const rounds = busyRounds(400);
    ASSERT_GT(rounds, 0);
    auto fence = draw(rounds);
    EXPECT_FALSE(fence->isReady());
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(fence->waitSync(60000000000ULL, GL_SYNC_FLUSH_COMMANDS_BIT));
    // Far below the measured 400 ms, because the GPU may start on the work before the timer does.
    EXPECT_GT(timer.elapsed(), 50);
    EXPECT_TRUE(fence->isReady());

    // Textures and buffers hand the question on to their fence.
    core::gl::Texture texture(GL_RGBA, 0, false);
    EXPECT_TRUE(texture.isReady());
    // release() hands the fence over to the shared pointer, which the texture then holds too.
    QSharedPointer<Fence> busy(draw(rounds).release());
    texture.setFence(busy);
    EXPECT_EQ(texture.getFence(), busy);
    EXPECT_FALSE(texture.isReady());
    // Waits on the fence directly. The texture becomes ready as well because both refer to the
    // same object.
    busy->waitSync(60000000000ULL, GL_SYNC_FLUSH_COMMANDS_BIT);
    EXPECT_TRUE(texture.isReady());
}

} // namespace
