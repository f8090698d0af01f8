#include "libcore/video/helpers/painter.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/source/blank_source.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/none_info.h"

#include "tests/libcore/video/source/source_test_support.h"
#include "tests/support/qt_messages.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <QtGlobal>

#include <string>

namespace {

using core::video::LayerTransform;
using core::video::RenderType;
using core::video::ScaleBehavior;
using core::video::source::Blank;
using source_test::GpuContext;
using source_test::TestCore;
namespace info = core::video::source::info;

// The software painter that notes the scale behaviour in force at each sample it draws.
class NotingPainter : public core::video::helpers::Painter
{
public:
    using Painter::Painter;

    void drawSample(QRectF const& target, std::shared_ptr<core::media::IVideoSample> const& sample,
                    QRect* outRect) override
    {
        behaviors.push_back(layerTransform().scaleBehavior);
        Painter::drawSample(target, sample, outRect);
    }

    std::vector<ScaleBehavior> behaviors;
};

QColor const blankColor(200, 60, 20);
QRectF const blankTarget(10, 5, 40, 20);

// Every pixel inside the target has the colour; every other keeps the white background.
void expectFilled(QImage const& image, QRectF const& target, QColor const& color)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb const expected = target.contains(QPointF(x + 0.5, y + 0.5)) ? color.rgba() : qRgb(255, 255, 255);
            ASSERT_EQ(image.pixel(x, y), expected) << x << ", " << y;
        }
    }
}

QImage whiteCanvas()
{
    QImage image(64, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

TEST(BlankSourceTest, SoftwarePipelineFillsTheTargetAndMakesNoTexture)
{
    // A GPU context is at hand, but the software pipeline never asks it for a texture.
    GpuContext context(core::video::render::Type::OpenGL);
    TestCore core(RenderType::Software, &context);
    auto const descriptor = QSharedPointer<info::BlankInfo>::create(blankColor);
    Blank blank(&core, descriptor, 4);
    EXPECT_EQ(blank.state(), Blank::Ready);

    QImage image = whiteCanvas();
    QSizeF size;
    QRect painted;
    {
        core::video::helpers::Painter painter(&image);
        blank.draw(&painter, blankTarget, &size, &painted);
    }
    expectFilled(image, blankTarget, blankColor);
    EXPECT_EQ(size, QSizeF(40, 20));
    EXPECT_EQ(painted, QRect(10, 5, 40, 20));
    EXPECT_TRUE(context.gpuFactory().samples.empty());

    // The colour is read on every draw.
    descriptor->setColor(Qt::blue);
    {
        core::video::helpers::Painter painter(&image);
        blank.draw(&painter, blankTarget, nullptr, nullptr);
    }
    expectFilled(image, blankTarget, Qt::blue);
}

struct GpuCase
{
    core::video::render::Type type;
    RenderType renderType;
    char bytes[4];
};

class BlankGpuTest : public ::testing::TestWithParam<GpuCase>
{
};

TEST_P(BlankGpuTest, OneTextureInTheBackEndsOrderStretchedOverTheTarget)
{
    GpuCase const& c = GetParam();
    GpuContext context(c.type);
    TestCore core(c.renderType, &context);
    auto const descriptor = QSharedPointer<info::BlankInfo>::create(QColor(200, 60, 20, 128));
    Blank blank(&core, descriptor, 0);

    LayerTransform before;
    before.scaleBehavior = ScaleBehavior::Fit;
    before.rotation = core::video::Rotation::Rotate180;
    before.scale = 2.0f;

    QImage image = whiteCanvas();
    QSizeF size;
    {
        NotingPainter painter(&image);
        painter.setLayerTransform(before);
        blank.draw(&painter, blankTarget, &size, nullptr);
        blank.draw(&painter, blankTarget, nullptr, nullptr);
        ASSERT_EQ(painter.behaviors.size(), 2u);
        EXPECT_EQ(painter.behaviors[0], ScaleBehavior::Stretch);
        LayerTransform const after = painter.layerTransform();
        EXPECT_EQ(after.scaleBehavior, before.scaleBehavior);
        EXPECT_EQ(after.rotation, before.rotation);
        EXPECT_EQ(after.scale, before.scale);
        EXPECT_EQ(after.position, before.position);
    }
    EXPECT_EQ(size, QSizeF(40, 20));

    // Later draws reuse the first texture.
    ASSERT_EQ(context.gpuFactory().samples.size(), 1u);
    EXPECT_EQ(context.gpuFactory().samples[0], QByteArray(c.bytes, 4));

    // The texture is the colour as it was at the first draw; opaque here so the pixels compare exactly.
    descriptor->setColor(QColor(200, 60, 20));
    GpuContext opaqueContext(c.type);
    TestCore opaqueCore(c.renderType, &opaqueContext);
    Blank opaque(&opaqueCore, descriptor, 0);
    QImage stretched = whiteCanvas();
    {
        NotingPainter painter(&stretched);
        opaque.draw(&painter, blankTarget, nullptr, nullptr);
        descriptor->setColor(Qt::green);
        opaque.draw(&painter, blankTarget, nullptr, nullptr);
    }
    expectFilled(stretched, blankTarget, QColor(200, 60, 20));
}

// OpenGL takes the colour as it is; the Vulkan painter lays its textures over the frame premultiplied, so the
// half-transparent (200, 60, 20) comes premultiplied in blue, green, red order.
INSTANTIATE_TEST_SUITE_P(
    Pipelines, BlankGpuTest,
    ::testing::Values(GpuCase{core::video::render::Type::OpenGL, RenderType::OpenGL, {char(200), 60, 20, char(128)}},
                      GpuCase{core::video::render::Type::Metal, RenderType::Metal, {10, 30, 100, char(128)}}));

TEST(BlankSourceTest, PrepareBlankTextureNeedsAGpuContext)
{
    auto const descriptor = QSharedPointer<info::BlankInfo>::create(blankColor);
    core::video::render::CpuContext cpu;
    TestCore core(RenderType::OpenGL, &cpu);
    Blank blank(&core, descriptor, 0);
    blank.prepareBlankTexture(nullptr);
    blank.prepareBlankTexture(&cpu);

    // A GPU pipeline without a GPU context to make the texture on still shows the colour.
    QImage image = whiteCanvas();
    QRect painted;
    {
        NotingPainter painter(&image);
        blank.draw(&painter, blankTarget, nullptr, &painted);
        EXPECT_TRUE(painter.behaviors.empty());
    }
    expectFilled(image, blankTarget, blankColor);
    EXPECT_EQ(painted, QRect(10, 5, 40, 20));

    // Made once it is asked on a GPU context; the draw then takes it.
    GpuContext gpu(core::video::render::Type::OpenGL);
    blank.prepareBlankTexture(&gpu);
    ASSERT_EQ(gpu.gpuFactory().samples.size(), 1u);
    QImage second = whiteCanvas();
    {
        NotingPainter painter(&second);
        blank.draw(&painter, blankTarget, nullptr, nullptr);
        EXPECT_EQ(painter.behaviors.size(), 1u);
    }
    expectFilled(second, blankTarget, blankColor);
}

// The construction and destruction trace is debug output, which the program shows only when asked to be verbose;
// nothing reaches standard error directly.
TEST(BlankSourceTest, TraceLinesAreDebugMessages)
{
    test_support::QtMessages const debug(QtDebugMsg);
    ::testing::internal::CaptureStderr();
    {
        Blank blank(nullptr, QSharedPointer<info::BlankInfo>::create(), 0);
    }
    std::string const standardError = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(standardError, "");
    EXPECT_EQ(debug.lines(),
              (QStringList{"core::video::source::Blank::Blank()", "core::video::source::Blank::~Blank()"}));
}

TEST(BlankSourceTest, NullPainterStillGivesTheSourceSize)
{
    TestCore core;
    Blank blank(&core, QSharedPointer<info::BlankInfo>::create(blankColor), 0);
    QSizeF size;
    blank.draw(nullptr, QRectF(0, 0, 1920.5, 1080), &size, nullptr);
    EXPECT_EQ(size, QSizeF(1920.5, 1080));
}

} // namespace
