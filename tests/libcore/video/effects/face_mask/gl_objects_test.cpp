// The face mask's OpenGL objects on a real OpenGL 3.3 context (Mesa under Xvfb): what they refuse without the
// engine's context, the GL state they leave, the bytes that go through them, and moves that delete nothing
// twice. What the wrappers did is read back through Qt's own 3.3 function table, apart from the code under test.

#include "libcore/video/effects/face_mask/gl_buffer.h"
#include "libcore/video/effects/face_mask/gl_framebuffer.h"
#include "libcore/video/effects/face_mask/gl_texture_2d.h"
#include "libcore/video/effects/face_mask/help_funcs.h"
#include "libcore/video/effects/face_mask/opengl_vao_type.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/video_thread_gl_context.h"

#include "tests/libcore/video/effects/face_mask/engine_context.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QSurfaceFormat>
#include <QThread>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fm = core::video::effects::face_modifications;

VZ_USE_TEST_MAIN(gl_application);

namespace gl_objects_test {

using EngineContext = face_mask_test_support::EngineContext;

// Every test gets its own EngineContext, so it starts from OpenGL's default state: expectations
// such as "no array buffer bound" rest on that. A test's wrappers are locals, so they are
// destroyed before TearDown, while the context still exists.
class GLObjectsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The engine's context has to be made first: the next line asks for the current context
        // and calls through the pointer without a null check.
        m_engine = std::make_unique<EngineContext>();
        m_qt = QOpenGLContext::currentContext()->versionFunctions<QOpenGLFunctions_3_3_Core>();
        // A fatal failure here makes gtest skip the test body but still run TearDown, which is why
        // TearDown allows for a null m_qt.
        ASSERT_NE(m_qt, nullptr) << "the context offers no OpenGL 3.3 core";
        ASSERT_TRUE(m_qt->initializeOpenGLFunctions());
        ASSERT_EQ(m_qt->glGetError(), GLenum(GL_NO_ERROR));
    }

    void TearDown() override
    {
        // The error has to be read before the reset below takes the context away. A test that
        // provokes an OpenGL error on purpose must therefore consume it itself, or it fails here.
        EXPECT_EQ(m_qt ? m_qt->glGetError() : GLenum(GL_NO_ERROR), GLenum(GL_NO_ERROR)) << "left an OpenGL error";
        m_engine.reset();
    }

    // A failed query leaves the value untouched, so -1 marks an enum OpenGL did not accept.
    // Callers comparing with a name cast to GLuint, where -1 becomes 4294967295 and does not pass
    // for 0.
    GLint integer(GLenum name) const
    {
        GLint value = -1;
        m_qt->glGetIntegerv(name, &value);
        return value;
    }

    // Asks about the texture bound to the active unit, not about a given wrapper, so the caller
    // must have left the right texture bound on the right unit.
    GLint textureParameter(GLenum name) const
    {
        GLint value = -1;
        m_qt->glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }

    GLint boundTextureLevelSize(GLenum which) const
    {
        GLint value = -1;
        m_qt->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &value);
        return value;
    }

    // The bound texture's level 0 as R, G, B, A bytes.
    std::vector<std::uint8_t> boundTextureBytes(int width, int height) const
    {
        // OpenGL writes the whole level whatever the vector's length, so width and height must be
        // the texture's real size: 7 x 4 needs 7 * 4 * 4 = 112 bytes. The 0xee filling shows up in
        // a comparison if the read wrote nothing.
        std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4, 0xee);
        // Rows are packed without padding. The setting stays for the rest of the test. No pixel
        // pack buffer may be bound here, or OpenGL would take the pointer below as an offset into
        // that buffer.
        m_qt->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        m_qt->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    }

    // Owns the context that m_qt works in; once TearDown resets it, no OpenGL call may follow.
    std::unique_ptr<EngineContext> m_engine;
    // Belongs to the Qt context, so the fixture never deletes it, and it must not be used after
    // m_engine is reset.
    QOpenGLFunctions_3_3_Core* m_qt = nullptr;
};

// Bytes that differ from pixel to pixel, so a shifted row or swapped channels show.
std::vector<std::uint8_t> pattern(std::size_t count, unsigned seed)
{
    std::vector<std::uint8_t> bytes(count);
    // With seed 1, byte 0 is 17, byte 1 is 31 + 17 = 48, and byte 32 is 992 + 17 + 1 = 1010, cut
    // to 242. Another seed shifts the whole sequence by 17 per step, so two uploads of one size
    // cannot be mistaken for each other.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = std::uint8_t((i * 31 + seed * 17 + (i >> 5)) & 0xff);
    return bytes;
}

// Passes only on a runtime_error with exactly this text. Any other exception type leaves the
// helper and fails the calling test through gtest, while a wrapper that gets built is recorded and
// the checks go on.
void expectFunctionsInitFailed(std::function<void()> const& make, std::string const& what)
{
    try {
        make();
        ADD_FAILURE() << what << ": built";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Functions init failed") << what;
    }
}

// Each lambda builds a temporary and drops it at once. The text in when names the stage of the
// context's life, so a failure tells both the stage and the wrapper.
void expectEveryWrapperRefused(std::string const& when)
{
    expectFunctionsInitFailed([] { fm::GLBuffer(fm::ArrayBuffer, fm::StaticDraw); }, when + ", buffer");
    expectFunctionsInitFailed([] { fm::GLBuffer::pixelBufferToReadFromTexture(); }, when + ", pixel buffer");
    expectFunctionsInitFailed([] { fm::GLTexture2D(fm::RGBA, 0); }, when + ", texture");
    expectFunctionsInitFailed([] { fm::GLFramebuffer(); }, when + ", framebuffer");
    expectFunctionsInitFailed([] { fm::OpenGLVAOType(); }, when + ", vertex array");
}

} // namespace gl_objects_test

using namespace gl_objects_test;

// A plain TEST, not one on the fixture: SetUp would already have made the engine's context, and
// the first stage below needs it absent.
TEST(FaceMaskGLFunctions, WrappersNeedTheEngineContext)
{
    // Fatal because the first round of refusals proves nothing if a context is already up.
    ASSERT_FALSE(core::video::opengl::VideoThreadGlContext::instance()->isInitialized());
    expectEveryWrapperRefused("before the engine's context");

    {
        EngineContext engine;
        fm::GLBuffer buffer(fm::ArrayBuffer, fm::StaticDraw);
        EXPECT_NE(buffer.name(), 0u);
        fm::OpenGLVAOType vertexArray;
        EXPECT_NE(vertexArray.name(), 0u);

        // Initialised, but this thread has no context current: OpenGL calls would go nowhere.
        engine.context()->doneCurrent();
        expectEveryWrapperRefused("with no context current");
        // The vertex array and the buffer are destroyed at the end of this scope, before the
        // engine, and their names belong to this context. It has to be current again by then for
        // the deletions to reach it.
        ASSERT_TRUE(engine.context()->makeCurrent());
    }

    // The engine dropped its context: a wrapper must not call through the old context's freed table.
    expectEveryWrapperRefused("after the engine's context went");

    // A context made again serves the next wrappers.
    EngineContext again;
    fm::GLTexture2D texture(fm::RGBA, 0);
    EXPECT_NE(texture.name(), 0u);
    texture.reallocateTexture(4, 4);
    // Reads the errors through the engine's own table, so the new context's functions are used
    // both for the allocation and for this check.
    EXPECT_TRUE(fm::helpFuncs::takeGLErrors(core::video::opengl::VideoThreadGlContext::instance()->funcs()).empty());
}

TEST_F(GLObjectsTest, BufferCarriesBytesBothWays)
{
    fm::GLBuffer buffer(fm::ArrayBuffer, fm::StaticDraw);
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0) << "made, not bound";
    buffer.bind();
    EXPECT_EQ(GLuint(integer(GL_ARRAY_BUFFER_BINDING)), buffer.name());

    std::vector<std::uint8_t> const bytes = pattern(256, 1);
    buffer.loadData(bytes.data(), int(bytes.size()));
    EXPECT_EQ(buffer.size(), 256);
    // Without arguments the mapping covers the whole storage, which the comparison of all 256
    // bytes relies on.
    std::uint8_t const* read = buffer.mapToRead();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::memcmp(read, bytes.data(), bytes.size()), 0);
    // A buffer can have only one mapping at a time, so this one must end before the next
    // mapToRead, and read must not be used after it.
    buffer.unmap();
    // Offset 100, length 50: bytes 100 to 149, compared with the same stretch of the pattern.
    read = buffer.mapToRead(100, 50);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::memcmp(read, bytes.data() + 100, 50), 0) << "the range from its offset";
    buffer.unmap();

    // New storage of the new size, with the new usage kept for later uploads; written through a mapping.
    buffer.reallocate(64, fm::StreamRead);
    EXPECT_EQ(buffer.size(), 64);
    EXPECT_EQ(buffer.usage(), fm::StreamRead);
    // Usage and size are asked of OpenGL as well, since the wrapper's getters alone would not show
    // that the new storage was really made that way.
    GLint usage = 0;
    m_qt->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    EXPECT_EQ(usage, GLint(GL_STREAM_READ));
    GLint size = 0;
    m_qt->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 64);
    // The 16 is a length counted from the start of the storage; the read back below finds the
    // bytes at offset 0.
    std::uint8_t* written = buffer.mapToWrite(16);
    ASSERT_NE(written, nullptr);
    std::memset(written, 0x5a, 16);
    buffer.unmap();
    std::vector<std::uint8_t> back(16);
    m_qt->glGetBufferSubData(GL_ARRAY_BUFFER, 0, 16, back.data());
    EXPECT_EQ(back, std::vector<std::uint8_t>(16, 0x5a));

    buffer.unbind();
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);
}

TEST_F(GLObjectsTest, BufferRefusalsAreReported)
{
    // The buffer has no storage yet, so the refusals up to the first reallocate are tested on size
    // 0, and a size kept by mistake would show as something else.
    fm::GLBuffer buffer(fm::ArrayBuffer, fm::StreamDraw);
    buffer.bind();
    EXPECT_THROW(buffer.loadData(nullptr, -1), std::invalid_argument);
    EXPECT_THROW(buffer.reallocate(-8), std::invalid_argument);
    EXPECT_EQ(buffer.size(), 0) << "a refused size is not kept";
    EXPECT_EQ(buffer.mapToWrite(), nullptr) << "no storage to map";
    EXPECT_EQ(buffer.mapToRead(-1, 4), nullptr);
    EXPECT_EQ(m_qt->glGetError(), GLenum(GL_NO_ERROR)) << "refused before OpenGL saw them";

    buffer.reallocate(32);
    // Beyond the storage: OpenGL refuses the mapping, the caller sees null, and the error stays for the owner.
    EXPECT_EQ(buffer.mapToRead(16, 32), nullptr);
    auto const* const functions = core::video::opengl::VideoThreadGlContext::instance()->funcs();
    // Offset 16 plus length 32 ends at 48, past the 32 bytes of storage, which OpenGL reports as
    // GL_INVALID_VALUE. Taking the error out here also keeps TearDown's check from failing.
    EXPECT_EQ(fm::helpFuncs::takeGLErrors(const_cast<core::gl::Functions*>(functions)),
              std::vector<GLenum>{GL_INVALID_VALUE});
}

// Pack and unpack are named from OpenGL's side: unpack feeds a texture from the buffer, pack
// receives a texture's pixels. Swapping them would make transfers use client pointers or the wrong
// buffer.
TEST_F(GLObjectsTest, PixelBuffersHaveTheirTargets)
{
    fm::GLBuffer const write = fm::GLBuffer::pixelBufferToWriteInTexture();
    EXPECT_EQ(write.target(), fm::PixelUnpackBuffer);
    EXPECT_EQ(write.usage(), fm::StreamDraw);
    fm::GLBuffer read = fm::GLBuffer::pixelBufferToReadFromTexture();
    EXPECT_EQ(read.target(), fm::PixelPackBuffer);
    EXPECT_EQ(read.usage(), fm::StreamRead);
    read.bind();
    EXPECT_EQ(GLuint(integer(GL_PIXEL_PACK_BUFFER_BINDING)), read.name());
    read.unbind();
    // Binding the pack buffer must leave the unpack side at 0, since with an unpack buffer bound
    // the pointers given to texture uploads would be read as offsets.
    EXPECT_EQ(integer(GL_PIXEL_UNPACK_BUFFER_BINDING), 0);
}

TEST_F(GLObjectsTest, MovedFromWrappersDeleteNothing)
{
    // Buffers: the moved-to one keeps a live name after the source is gone.
    // (A name becomes an object once bound.)
    std::unique_ptr<fm::GLBuffer> source = std::make_unique<fm::GLBuffer>(fm::ElementArrayBuffer, fm::StaticDraw);
    source->bind();
    GLuint const bufferName = source->name();
    fm::GLBuffer moved(std::move(*source));
    // A moved-from wrapper holds name 0, which OpenGL's delete calls ignore, so destroying it
    // cannot take away the name that moved.
    EXPECT_EQ(source->name(), 0u);
    EXPECT_EQ(moved.name(), bufferName);
    source.reset();
    EXPECT_TRUE(m_qt->glIsBuffer(bufferName));

    // Assignment: the source takes the old name along and deletes it.
    {
        fm::GLBuffer other(fm::ArrayBuffer, fm::StreamDraw);
        // Bound before the upload, because buffer data goes to whatever is bound to the target,
        // and because glIsBuffer further down needs a name that has been bound.
        other.bind();
        std::uint8_t const byte = 7;
        other.loadData(&byte, 1);
        GLuint const otherName = other.name();
        moved = std::move(other);
        EXPECT_EQ(moved.name(), otherName);
        // Target and size travel with the name: moved began as an element array buffer without
        // storage and is now an array buffer of one byte.
        EXPECT_EQ(moved.target(), fm::ArrayBuffer);
        EXPECT_EQ(moved.size(), 1);
    }
    EXPECT_FALSE(m_qt->glIsBuffer(bufferName)) << "the old name went with the source";
    EXPECT_TRUE(m_qt->glIsBuffer(moved.name()));

    // Textures and framebuffers alike.
    auto texture = std::make_unique<fm::GLTexture2D>(fm::BGRA, 2);
    // Width and height differ, so a move that mixed them up would be seen.
    texture->reallocateTexture(3, 5);
    GLuint const textureName = texture->name();
    fm::GLTexture2D movedTexture(std::move(*texture));
    texture.reset();
    EXPECT_TRUE(m_qt->glIsTexture(textureName));
    EXPECT_EQ(movedTexture.width(), 3);
    EXPECT_EQ(movedTexture.height(), 5);
    EXPECT_EQ(movedTexture.pixelType(), fm::BGRA);
    EXPECT_EQ(movedTexture.unit(), 2u);

    auto framebuffer = std::make_unique<fm::GLFramebuffer>();
    GLuint const framebufferName = framebuffer->name();
    // The framebuffer's colour texture has to move along with it. Left in the source, it would be
    // deleted by the reset below and the moved framebuffer would lose its attachment.
    GLuint const colourName = framebuffer->texture.name();
    fm::GLFramebuffer movedFramebuffer(std::move(*framebuffer));
    framebuffer.reset();
    EXPECT_TRUE(m_qt->glIsFramebuffer(framebufferName));
    EXPECT_TRUE(m_qt->glIsTexture(colourName));
    movedFramebuffer.bind();
    // Judges the framebuffer bound just before, and completeness needs an attachment that still
    // exists and has storage, so this covers both moved names at once.
    EXPECT_EQ(m_qt->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    movedFramebuffer.unbind();
}

TEST_F(GLObjectsTest, TextureIsMadeWithItsFiltersOnItsUnit)
{
    fm::GLTexture2D texture(fm::RGBA, 3);
    EXPECT_EQ(texture.width(), 0);
    EXPECT_EQ(texture.height(), 0);
    // Construction leaves the texture's unit active and the texture bound there. The parameter
    // queries below depend on that, as they read whatever is bound.
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GLint(GL_TEXTURE3));
    EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), texture.name());
    EXPECT_EQ(textureParameter(GL_TEXTURE_MAG_FILTER), GLint(GL_LINEAR));
    // OpenGL's default minifying filter uses mipmaps, and a texture with only level 0 would then
    // be incomplete and could not be sampled properly.
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GLint(GL_NEAREST));
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_S), GLint(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(textureParameter(GL_TEXTURE_WRAP_T), GLint(GL_CLAMP_TO_EDGE));

    // Moves away from unit 3 and empties unit 0, so bind() has to switch the unit as well as bind;
    // binding on the active unit alone would leave GL_TEXTURE0 active.
    m_qt->glActiveTexture(GL_TEXTURE0);
    m_qt->glBindTexture(GL_TEXTURE_2D, 0);
    texture.bind();
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GLint(GL_TEXTURE3));
    EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), texture.name());

    // A new name with the same settings; the old one is not left behind.
    GLuint const first = texture.name();
    // Gives the texture a size first, so the width of 0 expected after configureTexture is a real
    // change.
    texture.reallocateTexture(2, 2);
    texture.configureTexture();
    EXPECT_NE(texture.name(), 0u);
    // OpenGL may hand out a freed number again, so the old number may be alive only if it is the
    // new texture's own. For example, deleting 1 and getting 1 back passes, while getting 2 with 1
    // still alive fails.
    EXPECT_FALSE(m_qt->glIsTexture(first) && first != texture.name());
    EXPECT_EQ(texture.width(), 0) << "the new name has no storage";
    EXPECT_EQ(textureParameter(GL_TEXTURE_MIN_FILTER), GLint(GL_NEAREST));
}

// The steps build on one texture: each upload's size decides whether the next replaces the pixels
// or the storage, and the patch lands on the 7 x 4 picture. Their order cannot be changed freely.
TEST_F(GLObjectsTest, TextureUploadsReplaceUpdateAndReallocate)
{
    fm::GLTexture2D texture(fm::RGBA, 0);
    std::vector<std::uint8_t> const first = pattern(5 * 3 * 4, 1);
    std::vector<std::uint8_t> const second = pattern(5 * 3 * 4, 2);
    std::vector<std::uint8_t> const larger = pattern(7 * 4 * 4, 3);

    // First upload: storage of that size.
    texture.loadImageData(first.data(), 5, 3, fm::RGBA);
    EXPECT_EQ(texture.width(), 5);
    EXPECT_EQ(texture.height(), 3);
    EXPECT_EQ(boundTextureLevelSize(GL_TEXTURE_WIDTH), 5);
    EXPECT_EQ(boundTextureLevelSize(GL_TEXTURE_HEIGHT), 3);
    EXPECT_EQ(boundTextureBytes(5, 3), first);

    // Same size: an update of the same storage, reading the same byte order.
    texture.loadImageData(second.data(), 5, 3, fm::RGBA);
    EXPECT_EQ(boundTextureBytes(5, 3), second);

    // A new size: new storage.
    texture.loadImageData(larger.data(), 7, 4, fm::RGBA);
    EXPECT_EQ(texture.width(), 7);
    EXPECT_EQ(boundTextureLevelSize(GL_TEXTURE_WIDTH), 7);
    EXPECT_EQ(boundTextureLevelSize(GL_TEXTURE_HEIGHT), 4);
    EXPECT_EQ(boundTextureBytes(7, 4), larger);

    // A 2 x 2 patch at (3, 1); the stored size stays.
    std::vector<std::uint8_t> const patch = pattern(2 * 2 * 4, 4);
    // A patch row is 2 * 4 = 8 bytes and the next follows directly, so the source has to be read
    // without padding.
    m_qt->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture.loadSubImageData(patch.data(), 3, 1, 2, 2, fm::RGBA);
    EXPECT_EQ(texture.width(), 7);
    std::vector<std::uint8_t> expected = larger;
    // Builds the expected picture by hand: patch row 0 goes to byte (1 * 7 + 3) * 4 = 40 and row 1
    // to (2 * 7 + 3) * 4 = 68, eight bytes each, with all the others as uploaded before.
    for (int row = 0; row < 2; ++row)
        std::memcpy(&expected[((1 + row) * 7 + 3) * 4], &patch[row * 2 * 4], 2 * 4);
    EXPECT_EQ(boundTextureBytes(7, 4), expected);

    // Two kinds of refusal are kept apart: a negative size or offset is an invalid_argument, a
    // size above the driver's limit a runtime_error.
    EXPECT_THROW(texture.loadImageData(first.data(), -5, 3, fm::RGBA), std::invalid_argument);
    EXPECT_THROW(texture.loadSubImageData(patch.data(), -1, 0, 2, 2, fm::RGBA), std::invalid_argument);
    EXPECT_THROW(texture.reallocateTexture(4, -1), std::invalid_argument);
    GLint const largest = integer(GL_MAX_TEXTURE_SIZE);
    // Had the query failed, largest would be -1 and largest + 1 would be 0, which does not test
    // the limit at all.
    ASSERT_GT(largest, 0);
    EXPECT_THROW(texture.reallocateTexture(largest + 1, 1), std::runtime_error);
    EXPECT_THROW(texture.loadImageData(nullptr, 1, largest + 1, fm::RGBA), std::runtime_error);
    EXPECT_EQ(texture.width(), 7) << "a refused size is not kept";
    EXPECT_EQ(texture.height(), 4);
    EXPECT_EQ(m_qt->glGetError(), GLenum(GL_NO_ERROR)) << "refused before OpenGL saw them";
}

TEST_F(GLObjectsTest, BgraTextureGetsStorageAndSwapsChannels)
{
    // Desktop OpenGL has no BGRA internal format; the texture must still get its storage.
    fm::GLTexture2D texture(fm::BGRA, 1);
    texture.reallocateTexture(2, 1);
    EXPECT_EQ(m_qt->glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(boundTextureLevelSize(GL_TEXTURE_WIDTH), 2);

    std::vector<std::uint8_t> const bgra = {10, 20, 30, 40, 50, 60, 70, 80};
    texture.loadImageData(bgra.data(), 2, 1, fm::BGRA);
    // The first pixel's bytes are B 10, G 20, R 30, A 40, so reading it as RGBA gives 30, 20, 10,
    // 40; only the first and third bytes change places.
    EXPECT_EQ(boundTextureBytes(2, 1), (std::vector<std::uint8_t>{30, 20, 10, 40, 70, 60, 50, 80}));
    // Three pixels' worth: OpenGL reads width x height x 4 bytes.
    std::vector<std::uint8_t> const wider = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    texture.loadImageData(wider.data(), 3, 1, fm::BGRA);
    EXPECT_EQ(m_qt->glGetError(), GLenum(GL_NO_ERROR)) << "a new size of BGRA storage";

    fm::GLTexture2D switched(fm::RGBA, 0);
    // The third argument changes the pixel type a texture was made with, which has to bring
    // storage just as a texture made as BGRA does.
    switched.reallocateTexture(4, 4, fm::BGRA);
    EXPECT_EQ(switched.pixelType(), fm::BGRA);
    EXPECT_EQ(boundTextureLevelSize(GL_TEXTURE_HEIGHT), 4);
}

TEST_F(GLObjectsTest, FramebufferStartsAt128AndDrawsIntoItsTexture)
{
    fm::GLFramebuffer framebuffer;
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0) << "framebuffer 0 left bound";
    EXPECT_EQ(framebuffer.texture.width(), 128);
    EXPECT_EQ(framebuffer.texture.height(), 128);
    EXPECT_EQ(framebuffer.texture.pixelType(), fm::RGBA);
    EXPECT_EQ(framebuffer.texture.unit(), 0u);
    framebuffer.texture.bind();
    EXPECT_EQ(boundTextureLevelSize(GL_TEXTURE_WIDTH), 128);

    framebuffer.bind();
    EXPECT_EQ(GLuint(integer(GL_FRAMEBUFFER_BINDING)), framebuffer.name());
    m_qt->glViewport(0, 0, 128, 128);
    // Red goes into the 128 x 128 storage and blue into the later one, so the final check can tell
    // the two drawings apart.
    m_qt->glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    m_qt->glClear(GL_COLOR_BUFFER_BIT);

    // Resized by its owner, the texture stays the attachment.
    framebuffer.texture.bind();
    // The attachment refers to the texture by name. Reallocating keeps the name and only changes
    // the storage behind it, so nothing has to be attached again; the status check confirms that.
    framebuffer.texture.reallocateTexture(16, 8);
    EXPECT_EQ(m_qt->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    m_qt->glViewport(0, 0, 16, 8);
    m_qt->glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    m_qt->glClear(GL_COLOR_BUFFER_BIT);
    framebuffer.unbind();
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), 0);

    // Unbinding the framebuffer leaves the texture binding alone, so the texture bound before the
    // resize is still the one read.
    std::vector<std::uint8_t> const bytes = boundTextureBytes(16, 8);
    // Steps over the 16 * 8 = 128 pixels, four bytes each. The assertion is fatal so that a wrong
    // clear reports one pixel, not all of them.
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        ASSERT_EQ((std::vector<std::uint8_t>(bytes.begin() + i, bytes.begin() + i + 4)),
                  (std::vector<std::uint8_t>{0, 0, 255, 255}))
            << "pixel " << i / 4;
}

TEST_F(GLObjectsTest, VertexArrayStaysBound)
{
    fm::OpenGLVAOType first;
    EXPECT_EQ(GLuint(integer(GL_VERTEX_ARRAY_BINDING)), first.name());
    fm::OpenGLVAOType second;
    EXPECT_EQ(GLuint(integer(GL_VERTEX_ARRAY_BINDING)), second.name());
    first.bindVAO();
    EXPECT_EQ(GLuint(integer(GL_VERTEX_ARRAY_BINDING)), first.name());
    fm::OpenGLVAOType::unbindVAO();
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    // Kept before the move, as second no longer holds the name afterwards.
    GLuint const name = second.name();
    {
        // Dies at the end of its scope and deletes the name it took over. The name was bound
        // earlier, so it was a real object, and the check below sees a deletion, not a name never
        // used.
        fm::OpenGLVAOType gone(std::move(second));
    }
    EXPECT_FALSE(m_qt->glIsVertexArray(name));
}

TEST_F(GLObjectsTest, HelpFunctions)
{
    EXPECT_EQ(fm::helpFuncs::samplesPerPixel(fm::RGBA), 4);
    EXPECT_EQ(fm::helpFuncs::samplesPerPixel(fm::BGRA), 4);
    for (std::uint32_t other : {0u, 0x1907u /* GL_RGB */, 0x8058u /* GL_RGBA8 */}) {
        try {
            fm::helpFuncs::samplesPerPixel(fm::PixelType(other));
            ADD_FAILURE() << std::hex << other << ": accepted";
        } catch (std::invalid_argument const& error) {
            EXPECT_STREQ(error.what(), "Unknown pixel type");
        }
    }

    core::gl::Functions* const functions = core::video::opengl::VideoThreadGlContext::instance()->funcs();
    // Switched off first, so the check that blending is on proves the helper enabled it.
    m_qt->glDisable(GL_BLEND);
    fm::helpFuncs::enableBlendFuncsForARGBPremultiplied(functions);
    EXPECT_TRUE(m_qt->glIsEnabled(GL_BLEND));
    // With premultiplied colour the source is added as it is and the target scaled by one minus
    // source alpha: red 128 at alpha 128 over red 100 gives 128 + 100 * 127 / 255, about 178. A
    // source factor of GL_SRC_ALPHA would apply the alpha twice.
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GLint(GL_ONE));
    EXPECT_EQ(integer(GL_BLEND_SRC_ALPHA), GLint(GL_ONE));
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GLint(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(integer(GL_BLEND_DST_ALPHA), GLint(GL_ONE_MINUS_SRC_ALPHA));
    m_qt->glDisable(GL_BLEND);

    // Errors come out oldest first, and once.
    EXPECT_TRUE(fm::helpFuncs::takeGLErrors(functions).empty());
    // No such texture target exists, giving GL_INVALID_ENUM; the width of -1 on the next line
    // gives GL_INVALID_VALUE.
    m_qt->glBindTexture(0x1234, 0);
    m_qt->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, -1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    std::vector<GLenum> const errors = fm::helpFuncs::takeGLErrors(functions);
    // Only the first error is compared, not the number of them, because OpenGL may keep just one
    // until it is read. The assertion is fatal as front() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), GLenum(GL_INVALID_ENUM));
    EXPECT_TRUE(fm::helpFuncs::takeGLErrors(functions).empty());
}
