// The Vulkan scene transitions on lavapipe: pixel checks of each kind of transition, the type objects the renderer
// draws with, what it refuses, and every type at five progresses against the software drawing of the same pictures.

#include "libcore/media/image_sample.h"
#include "libcore/video/metal/transitions/transition_renderer.h"
#include "libcore/video/metal/transitions/transition_type.h"
#include "libcore/video/transition/drawing.h"
#include "libcore/video/transition/type.h"

#include "tests/libcore/video/metal/engine_fixture.h"
#include "tests/libcore/video/metal/transitions_gpu.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <string>

namespace metal_transition_renderer_test {
namespace {

using core::media::IVideoSample;
using core::media::TextureSample;
using core::video::metal::TransitionRenderer;
using core::video::transition::Type;
using metal_transitions_gpu::near;
using metal_transitions_gpu::uniform;

QRgb const kOutgoing = qRgba(255, 0, 0, 255);
QRgb const kIncoming = qRgba(0, 0, 255, 255);
QRgb const kClear = qRgba(0, 0, 0, 0);

QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(colour));
    return image;
}

// Smooth ramps in both directions and a dark border, so that a moved, scaled or flipped picture shows.
QImage ramp(int width, int height, bool incoming)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int const u = x * 255 / (width - 1);
            int const v = y * 255 / (height - 1);
            bool const border = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            QRgb const c =
                border ? qRgba(0, 0, 0, 255) : (incoming ? qRgba(40, v, 255 - u, 255) : qRgba(255 - v, u, 40, 255));
            image.setPixel(x, y, c);
        }
    }
    return image;
}

class MetalTransitionRenderer : public metal_transitions_gpu::GpuTest
{
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        if (HasFatalFailure())
            return;
        m_renderer.reset(dynamic_cast<TransitionRenderer*>(m_factory->createTransitionRenderer()));
        ASSERT_NE(m_renderer, nullptr);
    }

    void TearDown() override
    {
        m_renderer.reset();
        GpuTest::TearDown();
    }

    QImage render(Type type, QImage const& incoming, QImage const& outgoing, double progress)
    {
        auto const out = blankFrame(incoming.width(), incoming.height());
        m_renderer->run(type, out, QRect(), frameOf(incoming), frameOf(outgoing), progress);
        return readBack(out);
    }

    std::unique_ptr<TransitionRenderer> m_renderer;
};

TEST_F(MetalTransitionRenderer, CrossfadeMixesByProgress)
{
    QImage const in = solid(32, 16, kIncoming);
    QImage const out = solid(32, 16, kOutgoing);
    EXPECT_TRUE(uniform(render(Type::Crossfade, in, out, 0.0), QRect(0, 0, 32, 16), kOutgoing, 0));
    EXPECT_TRUE(uniform(render(Type::Crossfade, in, out, 0.25), QRect(0, 0, 32, 16), qRgba(191, 0, 64, 255)));
    EXPECT_TRUE(uniform(render(Type::Crossfade, in, out, 1.0), QRect(0, 0, 32, 16), kIncoming, 0));
}

TEST_F(MetalTransitionRenderer, ThroughAColourPassesTheColourAtTheHalf)
{
    QImage const in = solid(32, 16, kIncoming);
    QImage const out = solid(32, 16, kOutgoing);
    EXPECT_TRUE(uniform(render(Type::ThroughBlack, in, out, 0.5), QRect(0, 0, 32, 16), qRgba(0, 0, 0, 255), 0));
    EXPECT_TRUE(uniform(render(Type::ThroughWhite, in, out, 0.5), QRect(0, 0, 32, 16), qRgba(255, 255, 255, 255), 0));
    // 98 % of the colour over the outgoing picture just before the half, over the incoming one just after.
    EXPECT_TRUE(near(render(Type::ThroughWhite, in, out, 0.49).pixel(10, 10), qRgba(255, 250, 250, 255)));
    EXPECT_TRUE(near(render(Type::ThroughBlack, in, out, 0.51).pixel(10, 10), qRgba(0, 0, 5, 255)));
    // A translucent picture keeps its alpha, and the colour stays premultiplied by it.
    QImage const translucent = solid(32, 16, qRgba(0, 0, 128, 128));
    EXPECT_TRUE(near(render(Type::ThroughWhite, translucent, out, 0.5).pixel(10, 10), qRgba(128, 128, 128, 128)));
}

TEST_F(MetalTransitionRenderer, FlowHorizontalAtTheHalfShowsBothPicturesAt60PercentOnTheEdges)
{
    int const w = 200;
    int const h = 100;
    QImage in(w, h, QImage::Format_ARGB32_Premultiplied);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    {
        // Left and right halves apart, to see which half of each picture shows.
        QPainter pi(&in);
        pi.fillRect(0, 0, w / 2, h, QColor(0, 0, 255));
        pi.fillRect(w / 2, 0, w / 2, h, QColor(0, 255, 255));
        QPainter po(&out);
        po.fillRect(0, 0, w / 2, h, QColor(255, 255, 0));
        po.fillRect(w / 2, 0, w / 2, h, QColor(255, 0, 0));
    }
    QImage const image = render(Type::FlowHorizontal, in, out, 0.5);
    // At 0.6 the pictures cover rows 20 to 79; the left 30 % shows the outgoing picture's right half, the right
    // 30 % the incoming one's left half, and the middle 40 % and the bands above and below stay clear.
    EXPECT_TRUE(uniform(image, QRect(1, 22, 57, 56), qRgba(255, 0, 0, 255)));
    EXPECT_TRUE(uniform(image, QRect(142, 22, 57, 56), qRgba(0, 0, 255, 255)));
    EXPECT_TRUE(uniform(image, QRect(61, 0, 78, 100), kClear, 0));
    EXPECT_TRUE(uniform(image, QRect(0, 0, 200, 19), kClear, 0));
    EXPECT_TRUE(uniform(image, QRect(0, 81, 200, 19), kClear, 0));
}

TEST_F(MetalTransitionRenderer, FlowVerticalLeavesTowardsTheTop)
{
    QImage const image = render(Type::FlowVertical, solid(100, 200, kIncoming), solid(100, 200, kOutgoing), 0.5);
    EXPECT_TRUE(uniform(image, QRect(22, 1, 56, 57), kOutgoing));
    EXPECT_TRUE(uniform(image, QRect(22, 142, 56, 57), kIncoming));
    EXPECT_TRUE(uniform(image, QRect(0, 61, 100, 78), kClear, 0));
}

TEST_F(MetalTransitionRenderer, WipesAndSplitsCutAtTheirEdges)
{
    struct Case
    {
        Type type;
        QSize canvas;
        double progress;
        QRect second; // where the picture of pass 2 lies
        QRgb secondColour;
        QRgb firstColour;
    };
    Case const cases[] = {
        // Columns 0 to 319 incoming, 320 to 1279 outgoing.
        {Type::WipeHorizontal, {1280, 8}, 0.25, QRect(0, 0, 320, 8), kIncoming, kOutgoing},
        {Type::WipeVertical, {8, 720}, 0.25, QRect(0, 0, 8, 180), kIncoming, kOutgoing},
        // Rows 180 to 539.
        {Type::SplitOutVertical, {8, 720}, 0.5, QRect(0, 180, 8, 360), kIncoming, kOutgoing},
        {Type::SplitOutHorizontal, {128, 8}, 0.5, QRect(32, 0, 64, 8), kIncoming, kOutgoing},
        {Type::SplitInVertical, {8, 720}, 0.25, QRect(0, 90, 8, 540), kOutgoing, kIncoming},
        {Type::SplitInHorizontal, {128, 8}, 0.75, QRect(48, 0, 32, 8), kOutgoing, kIncoming},
        // Nothing of pass 2 at the start of a wipe, nothing of pass 1 at its end.
        {Type::WipeHorizontal, {64, 8}, 0.0, QRect(), kIncoming, kOutgoing},
        {Type::WipeVertical, {8, 64}, 1.0, QRect(0, 0, 8, 64), kIncoming, kOutgoing},
    };
    for (Case const& c : cases) {
        QImage const image = render(c.type, solid(c.canvas.width(), c.canvas.height(), kIncoming),
                                    solid(c.canvas.width(), c.canvas.height(), kOutgoing), c.progress);
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QRgb const expected = c.second.contains(x, y) ? c.secondColour : c.firstColour;
                if (!near(image.pixel(x, y), expected, 0) && ++wrong <= 3)
                    ADD_FAILURE() << core::video::transition::name(c.type).toStdString() << " at " << c.progress
                                  << ": pixel (" << x << ", " << y << ") "
                                  << near(image.pixel(x, y), expected, 0).message();
            }
        EXPECT_EQ(wrong, 0) << core::video::transition::name(c.type).toStdString() << " at " << c.progress;
    }
}

TEST_F(MetalTransitionRenderer, PopupBottomRightStartsWholeAndEndsAHairShortOfWhole)
{
    QImage const in = solid(200, 100, kIncoming);
    QImage const out = solid(200, 100, kOutgoing);
    EXPECT_TRUE(uniform(render(Type::PopupBottomRight, in, out, 0.0), QRect(0, 0, 200, 100), kOutgoing, 0));
    // At 0.9999994 of its size the incoming picture covers every pixel centre, centred.
    EXPECT_TRUE(uniform(render(Type::PopupBottomRight, in, out, 1.0), QRect(0, 0, 200, 100), kIncoming, 0));
}

TEST_F(MetalTransitionRenderer, PopupTopLeftGrowsFromTheTopLeftCorner)
{
    QImage const image = render(Type::PopupTopLeft, solid(200, 100, kIncoming), solid(200, 100, kOutgoing), 0.25);
    // e = 0.146: the incoming picture covers the top-left 14.6 %, the outgoing one is shrunk to 85.4 % against the
    // bottom-right corner.
    EXPECT_TRUE(near(image.pixel(5, 3), kIncoming));
    EXPECT_TRUE(near(image.pixel(195, 97), kOutgoing));
    EXPECT_TRUE(near(image.pixel(150, 5), kClear));
    EXPECT_TRUE(near(image.pixel(5, 60), kClear));
}

TEST_F(MetalTransitionRenderer, SwitchingFlowDirectionReusesTheObject)
{
    QImage const in = solid(32, 16, kIncoming);
    QImage const out = solid(32, 16, kOutgoing);
    render(Type::FlowHorizontal, in, out, 0.5);
    auto* const flow = dynamic_cast<core::video::metal::TransitionTypeFlow*>(m_renderer->currentType());
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->isValid());
    EXPECT_TRUE(flow->isHorizontal());
    auto const pipeline = flow->pipeline();
    render(Type::FlowVertical, in, out, 0.5);
    EXPECT_EQ(m_renderer->currentType(), flow);
    EXPECT_FALSE(flow->isHorizontal());
    // Built once, when the object was made.
    EXPECT_EQ(flow->pipeline(), pipeline);
    EXPECT_EQ(flow->canvasSize(), QSize(32, 16));
}

TEST_F(MetalTransitionRenderer, RefusedInputLeavesTheOutputAlone)
{
    auto const in = frameOf(solid(32, 16, kIncoming));
    auto const out = frameOf(solid(32, 16, kOutgoing));
    QRgb const green = qRgba(0, 255, 0, 255);
    auto const target = frameOf(solid(32, 16, green));
    std::shared_ptr<IVideoSample> const noTexture = std::make_shared<TextureSample>(nullptr, false);
    std::shared_ptr<IVideoSample> const empty = blankFrame(0, 0);
    // Samples of the other back-ends: a picture in main memory, another back-end's texture.
    std::shared_ptr<IVideoSample> const picture = std::make_shared<core::media::ImageSample>(solid(32, 16, kIncoming));
    metal_engine_fixture::ForeignTexture foreign;
    std::shared_ptr<IVideoSample> const foreignTexture = std::make_shared<TextureSample>(&foreign, false);
    for (auto const& bad : {noTexture, empty, std::shared_ptr<IVideoSample>(), picture, foreignTexture}) {
        m_renderer->run(Type::Crossfade, target, QRect(), bad, out, 0.5);
        m_renderer->run(Type::Crossfade, target, QRect(), in, bad, 0.5);
        m_renderer->run(Type::Crossfade, bad, QRect(), in, out, 0.5);
    }
    EXPECT_EQ(m_renderer->currentType(), nullptr);
    // Random, Cut and values that are no transition type draw nothing either.
    for (Type const type : {Type::Random, Type::Cut, static_cast<Type>(18)})
        m_renderer->run(type, target, QRect(), in, out, 0.5);
    EXPECT_EQ(m_renderer->currentType(), nullptr);
    EXPECT_TRUE(uniform(readBack(target), QRect(0, 0, 32, 16), green, 0));
}

// Against the software drawing

QImage software(Type type, QImage const& incoming, QImage const& outgoing, float progress)
{
    QImage canvas(incoming.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    QRectF const rect(canvas.rect());
    core::video::transition::drawBackgroundWithTransition(&painter, rect, outgoing, progress, type);
    core::video::transition::drawForegroundWithTransition(&painter, rect, incoming, progress, type);
    return canvas;
}

// The share of pixels where some channel differs by more than 24 of 255.
double differingShare(QImage const& a, QImage const& b)
{
    long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (metal_transitions_gpu::worstChannel(a.pixel(x, y), b.pixel(x, y)) > 24)
                ++differing;
    return double(differing) / double(a.width() * a.height());
}

// The bounds are shares of differing pixels at the progresses 0, 0.25, 0.5, 0.75 and 1. Where the two back-ends
// differ by design the bound is 1 and only the pictures are kept:
// - through a colour, exactly at the half the software draws neither picture (transparent), this one the colour;
// - a flow moves linearly here and along the cosine curve in software; both meet at the ends and the half;
// - popup edges differ by a pixel (the software grows from a 1 x 1 rectangle, this one from nothing);
// - the edges of vertical split bands lie a row apart at either end (90 rows: 2.2 %).
struct SoftwareCase
{
    Type type;
    double bounds[5];
};

double const kExact = 0.001;
double const kPopupEdge = 0.03;
double const kSplitRow = 0.025;
double const kFlowEdge = 0.02;
double const kByDesign = 1.0;

TEST_F(MetalTransitionRenderer, EveryTypeDrawsWhatTheSoftwareDraws)
{
    SoftwareCase const cases[] = {
        {Type::Crossfade, {kExact, kExact, kExact, kExact, kExact}},
        {Type::ThroughBlack, {kExact, kExact, kByDesign, kExact, kExact}},
        {Type::ThroughWhite, {kExact, kExact, kByDesign, kExact, kExact}},
        {Type::FlowHorizontal, {kExact, kByDesign, kFlowEdge, kByDesign, kExact}},
        {Type::FlowVertical, {kExact, kByDesign, kFlowEdge, kByDesign, kExact}},
        {Type::WipeHorizontal, {kExact, kExact, kExact, kExact, kExact}},
        {Type::WipeVertical, {kExact, kExact, kExact, kExact, kExact}},
        {Type::PopupTopLeft, {kExact, kPopupEdge, kPopupEdge, kPopupEdge, kPopupEdge}},
        {Type::PopupTopRight, {kExact, kPopupEdge, kPopupEdge, kPopupEdge, kPopupEdge}},
        {Type::PopupBottomLeft, {kExact, kPopupEdge, kPopupEdge, kPopupEdge, kPopupEdge}},
        {Type::PopupBottomRight, {kExact, kPopupEdge, kPopupEdge, kPopupEdge, kPopupEdge}},
        {Type::PopupCenter, {kExact, kPopupEdge, kPopupEdge, kPopupEdge, kPopupEdge}},
        {Type::SplitOutHorizontal, {kExact, kExact, kExact, kExact, kExact}},
        {Type::SplitOutVertical, {kExact, kSplitRow, kSplitRow, kSplitRow, kExact}},
        {Type::SplitInHorizontal, {kExact, kExact, kExact, kExact, kExact}},
        {Type::SplitInVertical, {kExact, kSplitRow, kSplitRow, kSplitRow, kExact}},
    };
    QImage const in = ramp(160, 90, true);
    QImage const out = ramp(160, 90, false);
    double const progresses[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
    QString const folder = test_support::picturesFolder();
    for (SoftwareCase const& c : cases) {
        std::string const name = core::video::transition::name(c.type).toStdString();
        for (int i = 0; i < 5; ++i) {
            QImage const gpu = render(c.type, in, out, progresses[i]);
            QImage const cpu = software(c.type, in, out, float(progresses[i]));
            EXPECT_LE(differingShare(gpu, cpu), c.bounds[i]) << name << " at " << progresses[i];
            if (!folder.isEmpty()) {
                QString const stem = QStringLiteral("transition_%1_%2_")
                                         .arg(QString::fromStdString(name))
                                         .arg(int(progresses[i] * 100), 3, 10, QLatin1Char('0'));
                test_support::keepPicture(gpu.convertToFormat(QImage::Format_ARGB32), folder, stem + "vulkan");
                test_support::keepPicture(cpu.convertToFormat(QImage::Format_ARGB32), folder, stem + "software");
                test_support::keepPicture(metal_transitions_gpu::difference(gpu, cpu), folder, stem + "difference");
            }
        }
    }
}

} // namespace
} // namespace metal_transition_renderer_test
