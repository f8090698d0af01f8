/*
 * Checks on a real OpenGL context how a pair of textures takes frames: an accepted frame goes into
 * the texture not on show, which then becomes the shown one, and a refused frame changes neither
 * the choice nor the picture. The fixture builds the context, the function table, the uploader and
 * the pair in that order, since each step needs the ones before it. The test then offers frames in
 * a sequence and compares the answer, the shown texture's size and a pixel read back from it.
 */
#include "libcore/media/image_sample.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/transfer/pbo_image_uploader.h"
#include "tests/support/test_main.h"
#include "ui/video/live_texture_pair.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(live_preview_application);

namespace {

using ui::video::LiveTexturePair;
using Offer = LiveTexturePair::Offer;

// The format is a parameter because the pair's answer depends on it: of the formats tried here,
// only premultiplied ARGB32 is uploaded. Each call makes a new sample, so no two calls give the
// same frame.
std::shared_ptr<core::media::ImageSample> frameOf(QSize size, QColor const& colour, QImage::Format format)
{
    QImage image(size, format);
    image.fill(colour);
    return std::make_shared<core::media::ImageSample>(image);
}

// The colour of the texture's first pixel, read back through a framebuffer.
QColor readBack(core::gl::Functions& gl, core::gl::Texture* texture)
{
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->textureId(), 0);
    unsigned char pixel[4] = {0, 0, 0, 0};
    // One pixel can stand for the whole texture, because frameOf fills its image with a single
    // colour.
    gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    gl.glBindFramebuffer(0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    return QColor(pixel[0], pixel[1], pixel[2], pixel[3]);
}

class LiveTexturePairOnOpenGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        surface.create();
        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&surface));
        gl = std::make_unique<core::gl::Functions>(&context);
        uploader = std::make_unique<core::gl::PBOImageUploader>(gl.get(), 0);
        pair.create(gl.get());
    }

    void TearDown() override
    {
        // Deleting OpenGL objects needs their context current, so doneCurrent comes last; the
        // uploader goes before the function table whose pointer it was given.
        pair.release();
        uploader.reset();
        gl.reset();
        context.doneCurrent();
    }

    // Members are destroyed in reverse order, so the surface outlives the context made current on
    // it.
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<core::gl::Functions> gl;
    std::unique_ptr<core::gl::PBOImageUploader> uploader;
    LiveTexturePair pair;
};

TEST_F(LiveTexturePairOnOpenGL, ANewFrameGoesIntoTheSpareTextureOnceAndARefusedOneLeavesTheShownPictureAlone)
{
    ASSERT_NE(pair.shown(), nullptr);
    EXPECT_EQ(pair.shown()->size(), QSize(0, 0)) << "nothing shown before the first frame";

    auto const red = frameOf(QSize(64, 36), Qt::red, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(pair.offer(red, uploader.get()), Offer::Uploaded);
    core::gl::Texture* const first = pair.shown();
    EXPECT_EQ(first->size(), QSize(64, 36));
    EXPECT_EQ(readBack(*gl, first), QColor(Qt::red));
    EXPECT_EQ(pair.offer(red, uploader.get()), Offer::Same) << "the same frame is not uploaded again";

    struct Case
    {
        char const* name;
        std::shared_ptr<core::media::ImageSample> frame;
    };
    // Each entry differs from the frame offered just before it, so its first offer is judged
    // afresh, the null one included.
    Case const refused[] = {
        {"RGB32", frameOf(QSize(32, 32), Qt::green, QImage::Format_RGB32)},
        {"ARGB32 not premultiplied", frameOf(QSize(32, 32), Qt::green, QImage::Format_ARGB32)},
        {"a null image", std::make_shared<core::media::ImageSample>(QImage())},
        {"no frame", nullptr},
    };
    for (Case const& c : refused) {
        SCOPED_TRACE(c.name);
        int const index = pair.uploadIndex();
        EXPECT_EQ(pair.offer(c.frame, uploader.get()), Offer::Refused);
        EXPECT_EQ(pair.uploadIndex(), index) << "a refused upload must not make the spare texture the shown one";
        EXPECT_EQ(pair.shown(), first);
        EXPECT_EQ(first->size(), QSize(64, 36));
        EXPECT_EQ(readBack(*gl, first), QColor(Qt::red)) << "the last good picture stays on screen";
        EXPECT_EQ(pair.offer(c.frame, uploader.get()), Offer::Same) << "not retried at every repaint";
    }

    // A size other than 64 x 36 shows that the two textures keep their own dimensions.
    auto const blue = frameOf(QSize(16, 16), Qt::blue, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(pair.offer(blue, uploader.get()), Offer::Uploaded);
    EXPECT_NE(pair.shown(), first) << "the next good frame went into the spare texture";
    EXPECT_EQ(pair.shown()->size(), QSize(16, 16));
    EXPECT_EQ(readBack(*gl, pair.shown()), QColor(Qt::blue));
    EXPECT_EQ(readBack(*gl, first), QColor(Qt::red)) << "the texture that was shown was not written";
}

} // namespace
