// The matting filter for OpenGL frames (Mesa under the test's own X server): the frame and a background texture are
// read back, composed in main memory and handed back as textures of the context's factory, giving the software
// filter's picture.

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/portrait_matting/cpu_filter.h"
#include "libcore/video/portrait_matting/matte.h"
#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/libcore/video/portrait_matting/filter_support.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <memory>

// Pictures are uploaded as textures, passed through the filter made for the test's GL context,
// read back and compared with what CpuFilter makes of the same pixels, mask, region and numbers.
// The fixture holds both directions of that trip, textureOf going in and pixelsOf coming out. The
// upload is checked first, since the later comparisons mean little if the frame's texture already
// differs from its picture.
VZ_USE_TEST_MAIN(gl_application);

namespace matting_filter_test {

using namespace core::video::portrait_matting;

class MattingOpenGlFilter : public gl_transfer_test::GlTest
{
protected:
    // A texture holding the picture's premultiplied colours: the factory takes its bytes as GL_RGBA.
    std::shared_ptr<core::media::IVideoSample> textureOf(QImage const& picture) const
    {
        // The conversion puts the bytes in R, G, B, A order; QImage's ARGB32 keeps blue first on
        // little-endian machines, so red and blue would swap without it.
        return std::shared_ptr<core::media::IVideoSample>(
            shared()->factory()->createSample(picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied)));
    }

    // The output's pixels, checked to be a new texture sample of the frame's size.
    QImage pixelsOf(std::shared_ptr<core::media::IVideoSample> const& output, QSize size) const
    {
        // A null output gives a null sample here, which fails the expectation without ending the
        // test. The empty image returned below then fails agree() on its size, 0x0 instead of
        // 96x72.
        auto* const sample = dynamic_cast<core::media::TextureSample*>(output.get());
        EXPECT_NE(sample, nullptr) << "no texture composed";
        auto* const texture = sample ? dynamic_cast<core::gl::Texture*>(sample->texture()) : nullptr;
        if (!texture)
            return {};
        EXPECT_EQ(output->size(), size);
        return gl_transfer_test::readBack(*texture);
    }
};

TEST_F(MattingOpenGlFilter, TexturesGetTheSoftwarePicture)
{
    // One filter serves every call below, so anything a call leaves behind in it would show in the
    // next comparison.
    std::shared_ptr<IFilter> const filter = createFilter(shared());
    ASSERT_TRUE(filter);
    ASSERT_TRUE(filter->isValid());

    QImage const picture = patternFrame(QSize(96, 72));
    QImage const mask = ellipseMask(QSize(56, 56));
    QImage const background = translucentBackground(QSize(200, 120));
    auto const frame = textureOf(picture);
    auto const matte = std::make_shared<CpuMatte>(mask);
    // QRect's corners are inclusive: 8 to 87 and 4 to 67 make 80x64 pixels, leaving a margin of
    // the 96x72 frame on each side.
    QRect const region(QPoint(8, 4), QPoint(87, 67));
    CpuFilter cpu;
    // Zero tolerance, and ASSERT rather than EXPECT: a frame altered by the transfer stops the
    // test here.
    ASSERT_TRUE(agree(gl_transfer_test::readBack(*dynamic_cast<core::gl::Texture*>(
                          dynamic_cast<core::media::TextureSample&>(*frame).texture())),
                      picture, 0))
        << "the frame's texture holds the picture";

    QImage const blurred = pixelsOf(filter->blurBG(frame, matte, region, 7, 5, shared()), picture.size());
    QImage const expectedBlur = cpu.blurImage(picture, mask, region, 7, 5);
    EXPECT_TRUE(agree(blurred, expectedBlur, 0));
    test_support::keepPicture(blurred, QStringLiteral("matting_opengl_blur"));

    struct Case
    {
        char const* name;
        std::shared_ptr<core::media::IVideoSample> background;
    };
    // Both entries carry the same pixels, so one expected picture serves a background on the
    // device and one in main memory.
    Case const cases[] = {
        {"texture", textureOf(background)},
        {"image", std::make_shared<core::media::ImageSample>(background)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QImage const removed =
            pixelsOf(filter->removeBG(frame, matte, region, c.background, -3, shared()), picture.size());
        EXPECT_TRUE(agree(removed, cpu.removeImage(picture, mask, region, &background, -3), 0));
        test_support::keepPicture(removed, QStringLiteral("matting_opengl_background_") + QString::fromLatin1(c.name));
    }
    // Without a background, the software filter gets a null picture too.
    QImage const transparent = pixelsOf(filter->removeBG(frame, matte, region, nullptr, 0, shared()), picture.size());
    EXPECT_TRUE(agree(transparent, cpu.removeImage(picture, mask, region, nullptr, 0), 0));
    EXPECT_EQ(takeErrors(), 0u);
}

} // namespace matting_filter_test
