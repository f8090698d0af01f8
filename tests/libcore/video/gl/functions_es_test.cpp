// Run where the driver offers no desktop OpenGL 3.3 (MESA_GL_VERSION_OVERRIDE=3.2): the table then takes the
// OpenGL ES 3 path, and the objects built on it must still move pixels.

#include "libcore/video/gl/fence.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/pixel_buffer_object.h"
#include "libcore/video/gl/texture.h"

#include "tests/libcore/video/gl/gl_test_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <cstring>

// Sends a known byte pattern into a texture, reads it back through a framebuffer into a pixel pack
// buffer and compares the bytes. One context and its function table serve the whole test, so the
// order matters: create the context, make it current, take the table, register the context, then
// build the objects.
VZ_USE_TEST_MAIN(gl_application);

namespace {

TEST(FunctionsEsPathTest, WithoutDesktopFunctionsTheTableIsVersionThreeAndStillWorks)
{
    // An unset variable reads as an empty byte array, so an ordinary run skips here too.
    if (qgetenv("MESA_GL_VERSION_OVERRIDE") != "3.2")
        GTEST_SKIP() << "needs MESA_GL_VERSION_OVERRIDE=3.2";

    core::gl::OffscreenContext context(QStringLiteral("UI Shared"));
    core::gl::Functions* functions = nullptr;
    // A failed ASSERT inside the lambda returns only from the lambda; the null check after it is
    // what then stops the test.
    auto const records = test_support::recordsLoggedBy([&] {
        ASSERT_TRUE(context.create(static_cast<QOpenGLContext*>(nullptr)));
        ASSERT_TRUE(context.makeCurrent());
        functions = context.functions();
    });
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions->version(), 3);
    EXPECT_NE(functions->qGLExtraFunctions(), nullptr);
    EXPECT_EQ(test_support::countText(records, "Unable to get GL functions"), 1u);
    EXPECT_EQ(test_support::countText(records, "ES 3 funcs found [OK]"), 1u);
    // The texture, framebuffer and buffer below are handed neither context nor table, so the
    // thread's registration comes first.
    core::gl::registerContext(&context, QThread::currentThread());

    // Whole-buffer mapping is not part of OpenGL ES 3.
    EXPECT_EQ(functions->glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY), nullptr);

    // A row takes 37 * 4 = 148 bytes, a multiple of OpenGL's default row alignment of 4, so the 11
    // rows pack without padding into 1628 bytes.
    int const width = 37;
    int const height = 11;
    auto const pixels = gl_test::patternBytes(std::size_t(width) * height * 4, 3);
    core::gl::Texture texture(GL_RGBA, 0, true);
    {
        core::gl::Bind bind(&texture);
        ASSERT_TRUE(texture.loadData(GL_RGBA, width, height, GL_UNSIGNED_BYTE, pixels.data()));
        // Same size and type: a sub-image upload through the extra table.
        ASSERT_TRUE(texture.loadData(GL_RGBA, width, height, GL_UNSIGNED_BYTE, pixels.data()));
    }

    core::gl::Framebuffer framebuffer;
    core::gl::PixelBufferObject pack(GL_PIXEL_PACK_BUFFER, nullptr);
    {
        core::gl::Bind bindFramebuffer(&framebuffer);
        framebuffer.attachTexture(&texture);
        ASSERT_EQ(functions->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        core::gl::Bind bindPack(&pack);
        pack.setByteSize(pixels.size());
        // With a pack buffer bound, the last argument is an offset into it, so null means byte 0.
        // The buffer needs its size before this call.
        functions->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The fence follows the read in the command stream, so its signal means the pixels have
        // arrived.
        pack.setFence(QSharedPointer<core::gl::Fence>::create());
        EXPECT_TRUE(pack.sleepSync(5000000000ULL, GL_SYNC_FLUSH_COMMANDS_BIT));
        auto const* mapped = static_cast<std::uint8_t const*>(pack.map(GL_MAP_READ_BIT));
        ASSERT_NE(mapped, nullptr);
        // The mapped pointer is valid only until unmap, so the comparison comes first.
        EXPECT_EQ(std::memcmp(mapped, pixels.data(), pixels.size()), 0);
        EXPECT_TRUE(pack.unmap());
        framebuffer.detachTexture();
    }
    // OpenGL keeps an error flag until it is queried, so this can also report a failure from an
    // earlier call.
    EXPECT_EQ(functions->glGetError(), GLenum(GL_NO_ERROR));
    core::gl::unregisterContext(QThread::currentThread());
}

} // namespace
