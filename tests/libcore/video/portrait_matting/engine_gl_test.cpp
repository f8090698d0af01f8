// The matting engine on OpenGL (Mesa under the test's own X server): a texture frame's region is read back on the
// caller's current context and matted on the processor.

#include "libcore/media/texture_sample.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"
#include "libcore/video/portrait_matting/matte.h"

#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(gl_application);

namespace matting_engine_gl_test {

using core::video::portrait_matting::IMatte;
using core::video::portrait_matting::mac::MPS;
using matting_engine_fixture::installWeights;

// The weights lie in a folder on disk that the engine reads, so they are installed once for the
// suite and taken away at its end. No test here changes them.
class MattingEngineOpenGl : public gl_transfer_test::GlTest
{
protected:
    static void SetUpTestSuite()
    {
        // A static SetUpTestSuite in this class hides the base's, so gtest would not run the
        // base's unless it is called here. It comes first here and last in the tear-down, so the
        // weights come and go while the base's set-up stands.
        gl_transfer_test::GlTest::SetUpTestSuite();
        installWeights(QStringLiteral("threshold"));
    }
    static void TearDownTestSuite()
    {
        installWeights(QString());
        gl_transfer_test::GlTest::TearDownTestSuite();
    }

    std::shared_ptr<core::media::IVideoSample> textureOf(QImage const& picture)
    {
        // The factory's textures take their bytes as R, G, B, A.
        QImage const pixels = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        // The rows are packed without gaps, width x 4 bytes each: a 640 x 360 picture gives
        // 921,600 bytes. The factory is handed no stride, so the bytes must not depend on the
        // QImage's line length.
        QByteArray bytes;
        for (int y = 0; y < pixels.height(); ++y)
            bytes.append(reinterpret_cast<char const*>(pixels.constScanLine(y)), pixels.width() * 4);
        return std::shared_ptr<core::media::IVideoSample>(
            shared()->factory()->createSample(unsigned(pixels.width()), unsigned(pixels.height()), bytes.constData()));
    }
};

TEST_F(MattingEngineOpenGl, TheThresholdNetworkFindsTheRedFigureInATexture)
{
    ASSERT_NE(shared(), nullptr);
    auto const frame = textureOf(matting_engine_fixture::redFigure(QSize(640, 360)));
    ASSERT_EQ(frame->m_sampleType, core::media::VideoSampleType::Texture);
    for (MPS::Model model : {MPS::Model::Large, MPS::Model::Small}) {
        SCOPED_TRACE(int(model));
        MPS engine(shared(), model);
        ASSERT_TRUE(engine.isValid()) << engine.failureText().toStdString();
        auto const whole = engine.matte(frame, QRect(0, 0, 640, 360), nullptr, shared());
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->mode(), IMatte::CpuMode);
        EXPECT_EQ(whole->mask().size(), matting_engine_fixture::maskSizeOf(model));
        // The figure lies in the upper left: a picture read upside down or mirrored would not match.
        matting_engine_fixture::expectFigure(whole->mask());
        // The mask now covers only the left half of the frame, so the figure, 0.125 to 0.5 across
        // the frame, must span 0.25 to 1 of the mask. Handing in the whole frame's matte as the
        // previous one must not shift this answer.
        auto const half = engine.matte(frame, QRect(0, 0, 320, 360), whole, shared());
        ASSERT_NE(half, nullptr);
        matting_engine_fixture::expectFigure(half->mask(), QRectF(0, 0, 0.5, 1));
        // The region reaches beyond the frame on all four sides. The figure is expected where the
        // whole frame's mask has it, which holds only if the region is clamped to the frame.
        auto const outside = engine.matte(frame, QRect(-50, -50, 800, 500), nullptr, shared());
        ASSERT_NE(outside, nullptr);
        matting_engine_fixture::expectFigure(outside->mask());
    }
    EXPECT_EQ(takeErrors(), 0u);
}

TEST_F(MattingEngineOpenGl, SmallAndOddTexturesGiveMasksOfTheModelsSize)
{
    MPS engine(shared(), MPS::Model::Small);
    ASSERT_TRUE(engine.isValid());
    struct Case
    {
        QSize frame;
        // Region (5, 3, 9, 9) shares just 2 x 2 pixels with its 7 x 5 frame, and (40, 0, 2, 2)
        // shares none; both must still give a full mask.
        QRect roi;
    } const cases[] = {{{1, 1}, {0, 0, 1, 1}}, {{7, 5}, {0, 0, 7, 5}}, {{7, 5}, {5, 3, 9, 9}}, {{7, 5}, {40, 0, 2, 2}}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.frame.width());
        auto const matte =
            engine.matte(textureOf(matting_engine_fixture::redFigure(c.frame)), c.roi, nullptr, shared());
        ASSERT_NE(matte, nullptr);
        EXPECT_EQ(matte->mask().size(), QSize(56, 56));
        EXPECT_EQ(matte->roi(), QRectF(0, 0, 1, 1));
    }
    EXPECT_EQ(takeErrors(), 0u);
}

} // namespace matting_engine_gl_test
