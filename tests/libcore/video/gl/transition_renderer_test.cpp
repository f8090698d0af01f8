// The OpenGL scene transitions on Mesa under the test's own X server: pixel checks of each kind of transition,
// the program and type-object bookkeeping, and every type against the software drawing of the same pictures.

#include "libcore/log/logger.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/transitions/transition_renderer.h"
#include "libcore/video/gl/transitions/transition_type.h"
#include "libcore/video/gl/transitions/transition_type_factory.h"
#include "libcore/video/transition/drawing.h"

#include "tests/libcore/video/gl/gl_transfer_environment.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

VZ_USE_TEST_MAIN(gl_application);

namespace transition_test {
namespace {

using core::gl::Texture;
using core::gl::TransitionRenderer;
using core::gl::TransitionTypeFactory;
using core::media::IVideoSample;
using core::media::TextureSample;
using core::video::transition::Type;

// Both pictures are opaque, so their premultiplied and straight values are the same and read back
// unchanged. Red and blue share no channel, so each channel of a mix shows the share of one
// picture alone.
QRgb const kOutgoing = qRgba(255, 0, 0, 255);
QRgb const kIncoming = qRgba(0, 0, 255, 255);
QRgb const kClear = qRgba(0, 0, 0, 0);

// Holds straight, not premultiplied, alpha, like ramp() below; a translucent colour given here
// comes back from the renderer multiplied by its alpha.
QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(QColor::fromRgba(colour));
    return image;
}

// Smooth ramps in both directions and a dark border, so a moved, scaled or flipped picture shows.
QImage ramp(int width, int height, bool incoming)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer steps from 0 to 255: at width 320, x = 160 gives 160 * 255 / 319 = 127 and x
            // = 319 gives 255. Width and height must be at least 2, or the division is by zero.
            int const u = x * 255 / (width - 1);
            int const v = y * 255 / (height - 1);
            bool const border = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            // The incoming picture varies in green and blue and the outgoing in red and green,
            // with the directions swapped. Taking one for the other, or turning one, therefore
            // changes many pixels and not just the border.
            QRgb const c =
                border ? qRgba(0, 0, 0, 255) : (incoming ? qRgba(40, v, 255 - u, 255) : qRgba(255 - v, u, 40, 255));
            image.setPixel(x, y, c);
        }
    }
    return image;
}

// Holds what the pixel tests share: a renderer made by the shared factory, and a framebuffer used
// only for reading results. The usual path is a QImage through frameOf() into a texture, run()
// into an output texture, and readBack() into a QImage again.
class TransitionRendererTest : public gl_transfer_test::GlTest
{
protected:
    void SetUp() override
    {
        // Must come first, because shared() is used on the next line.
        GlTest::SetUp();
        m_factory = static_cast<core::gl::Factory*>(shared()->factory().get());
        ASSERT_NE(m_factory, nullptr);
        // The unique_ptr takes over the raw pointer that the factory returns. The cast is
        // unchecked, so the null test below tells only that something was created.
        m_renderer.reset(static_cast<TransitionRenderer*>(m_factory->createTransitionRenderer()));
        ASSERT_NE(m_renderer, nullptr);
        m_read = std::make_unique<core::gl::Framebuffer>();
    }

    void TearDown() override
    {
        // Only the renderer and the framebuffer belong to the fixture; m_factory is left as it is.
        m_renderer.reset();
        m_read.reset();
    }

    std::shared_ptr<IVideoSample> frameOf(QImage const& image)
    {
        // In this format a row is exactly width * 4 bytes, which already meets QImage's 32-bit row
        // alignment. The rows therefore lie without gaps and the pixels can go to the factory as a
        // single block.
        QImage const rgba = image.convertToFormat(QImage::Format_RGBA8888);
        return std::shared_ptr<IVideoSample>(m_factory->createSample(unsigned(rgba.width()), unsigned(rgba.height()),
                                                                     reinterpret_cast<char const*>(rgba.constBits())));
    }

    std::shared_ptr<IVideoSample> output(int width, int height)
    {
        // A null data pointer gives a texture of this size with no pixels supplied, so a test can
        // rely only on what the renderer writes into it.
        return std::shared_ptr<IVideoSample>(m_factory->createSample(unsigned(width), unsigned(height), nullptr));
    }

    static Texture* textureOf(std::shared_ptr<IVideoSample> const& sample)
    {
        // Both casts are unchecked: the sample must be non-null and must be a TextureSample whose
        // texture is a core::gl::Texture, as the factory's samples are here.
        return static_cast<Texture*>(static_cast<TextureSample*>(sample.get())->texture());
    }

    // Premultiplied bytes; row 0 of the image is texture row 0, the top of the picture.
    QImage readBack(std::shared_ptr<IVideoSample> const& sample)
    {
        Texture* const texture = textureOf(sample);
        // QImage::pixel() returns the stored bytes of this format without dividing by alpha.
        // Expected colours are therefore written premultiplied: blue at alpha 128 reads as (0, 0,
        // 128, 128).
        QImage image(int(texture->width()), int(texture->height()), QImage::Format_RGBA8888_Premultiplied);
        m_read->bind();
        m_read->attachTexture(texture);
        // Rows of four-byte pixels are always a multiple of 4 long, so GL packs them just as
        // QImage lays out its scan lines, and glReadPixels can fill the image directly at any
        // width.
        functions()->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        functions()->glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        // Detached before the sample can go away, so that m_read keeps no reference to a texture
        // that the caller drops next.
        m_read->detachTexture();
        m_read->unbind();
        EXPECT_EQ(takeErrors(), 0u);
        return image;
    }

    // The incoming picture comes before the outgoing one, as in run(). Exchanging them still
    // compiles and simply plays the transition the wrong way round.
    QImage render(Type type, QImage const& incoming, QImage const& outgoing, double progress)
    {
        // The output takes the incoming picture's size, so the tests give both pictures the same
        // size and can state their expectations in picture pixels.
        auto out = output(incoming.width(), incoming.height());
        m_renderer->run(type, out, QRect(), frameOf(incoming), frameOf(outgoing), progress);
        return readBack(out);
    }

    // Borrowed from the shared environment and never deleted here.
    core::gl::Factory* m_factory = nullptr;
    std::unique_ptr<TransitionRenderer> m_renderer;
    std::unique_ptr<core::gl::Framebuffer> m_read;
};

// Compares each channel on its own, alpha included. The tolerance of 2 takes up rounding: a
// quarter of 255 is 63.75 and may be stored as 63 or 64.
testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance = 2)
{
    if (std::abs(qRed(actual) - qRed(expected)) > tolerance ||
        std::abs(qGreen(actual) - qGreen(expected)) > tolerance ||
        std::abs(qBlue(actual) - qBlue(expected)) > tolerance ||
        std::abs(qAlpha(actual) - qAlpha(expected)) > tolerance) {
        // A QRgb prints in hexadecimal as alpha, red, green, blue, so opaque red shows as
        // 0xffff0000.
        return testing::AssertionFailure() << std::hex << "0x" << actual << " instead of 0x" << expected;
    }
    return testing::AssertionSuccess();
}

// Every pixel of a column span (or row span) holds one colour.
testing::AssertionResult uniform(QImage const& image, QRect const& area, QRgb expected)
{
    // QRect's right() and bottom() are the last column and row inside the area, hence the <=:
    // QRect(0, 0, 64, 32) ends at x = 63, y = 31. An empty area visits no pixel and passes, so a
    // mistyped size can hide a failure.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(image.pixel(x, y), expected))
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << std::hex
                                                   << image.pixel(x, y) << ", expected 0x" << expected;
    return testing::AssertionSuccess();
}

TEST_F(TransitionRendererTest, CrossfadeMixesByProgress)
{
    QImage const in = solid(64, 32, kIncoming);
    QImage const out = solid(64, 32, kOutgoing);
    EXPECT_TRUE(uniform(render(Type::Crossfade, in, out, 0.0), QRect(0, 0, 64, 32), kOutgoing));
    // Three quarters of the outgoing red, 0.75 * 255 = 191.25, and one quarter of the incoming
    // blue, 63.75. The ends at 0 and 1 must show one picture with nothing left of the other.
    EXPECT_TRUE(uniform(render(Type::Crossfade, in, out, 0.25), QRect(0, 0, 64, 32), qRgba(191, 0, 64, 255)));
    EXPECT_TRUE(uniform(render(Type::Crossfade, in, out, 1.0), QRect(0, 0, 64, 32), kIncoming));
}

TEST_F(TransitionRendererTest, ThroughWhitePassesWhiteAtTheHalf)
{
    // The incoming alone is translucent, so the alpha of the result tells which picture it was
    // taken from: 128 at the half, but still 255 just before it.
    QImage const in = solid(64, 32, qRgba(0, 0, 255, 128));
    QImage const out = solid(64, 32, kOutgoing);
    // At the half only the colour is left, with the incoming picture's alpha (premultiplied: 128 everywhere).
    EXPECT_TRUE(near(render(Type::ThroughWhite, in, out, 0.5).pixel(10, 10), qRgba(128, 128, 128, 128)));
    // 98 % white over the outgoing just before the half, 98 % white over the incoming just after.
    EXPECT_TRUE(near(render(Type::ThroughWhite, in, out, 0.49).pixel(10, 10), qRgba(255, 250, 250, 255)));
    // Opaque this time, so the second half can be checked for its colour mix alone.
    QImage const opaqueIn = solid(64, 32, kIncoming);
    EXPECT_TRUE(near(render(Type::ThroughWhite, opaqueIn, out, 0.51).pixel(10, 10), qRgba(250, 250, 255, 255)));
    // Black at the same 98 % leaves 2 % of the incoming blue, 0.02 * 255 = 5.1. A renderer that
    // kept the white of the runs before would fail here.
    EXPECT_TRUE(near(render(Type::ThroughBlack, opaqueIn, out, 0.51).pixel(10, 10), qRgba(0, 0, 5, 255)));
}

TEST_F(TransitionRendererTest, WipeHorizontalAtAQuarterOn1280)
{
    // A quarter of 1280 is 320. The two areas below meet without a gap, so column 319 must be
    // wholly incoming and column 320 wholly outgoing, with no soft edge between them.
    QImage const image = render(Type::WipeHorizontal, solid(1280, 72, kIncoming), solid(1280, 72, kOutgoing), 0.25);
    EXPECT_TRUE(uniform(image, QRect(0, 0, 320, 72), kIncoming));
    EXPECT_TRUE(uniform(image, QRect(320, 0, 960, 72), kOutgoing));
}

TEST_F(TransitionRendererTest, WipeVerticalMovesDownFromTheTop)
{
    // The edge lies at 0.25 * 720 = 180 rows. Since row 0 is the top of the picture, a flipped
    // output would show the incoming at the bottom and fail both checks.
    QImage const image = render(Type::WipeVertical, solid(64, 720, kIncoming), solid(64, 720, kOutgoing), 0.25);
    EXPECT_TRUE(uniform(image, QRect(0, 0, 64, 180), kIncoming));
    EXPECT_TRUE(uniform(image, QRect(0, 180, 64, 540), kOutgoing));
}

// One split kind at one progress, with the picture expected as a centred band of one colour on a
// ground of another.
struct SplitCase
{
    Type type;
    double progress;
    QRect band; // where the second picture lies
    // The out kinds open a band of the incoming over the outgoing; the in kinds close a band of
    // the outgoing over the incoming. The two colours therefore change places between them.
    QRgb bandColour;
    QRgb restColour;
};

class TransitionSplitTest : public TransitionRendererTest, public testing::WithParamInterface<SplitCase>
{
};

TEST_P(TransitionSplitTest, TheBandLiesAroundTheCentreLine)
{
    SplitCase const& c = GetParam();
    QImage const image = render(c.type, solid(128, 720, kIncoming), solid(128, 720, kOutgoing), c.progress);
    // Uses ASSERT so that a wrong band stops at its first bad pixel instead of reporting up to 128
    // * 720 = 92160 of them.
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_TRUE(near(image.pixel(x, y), c.band.contains(x, y) ? c.bandColour : c.restColour))
                << "pixel (" << x << ", " << y << ")";
}

// An out band covers the progress itself: half of 720 is 360 rows, starting at (720 - 360) / 2 =
// 180. An in band covers what is left: at 0.25 it is 540 rows from row 90, and at 0.75 a quarter
// of 128, so 32 columns from column 48.
INSTANTIATE_TEST_SUITE_P(
    Splits, TransitionSplitTest,
    testing::Values(SplitCase{Type::SplitOutVertical, 0.5, QRect(0, 180, 128, 360), kIncoming, kOutgoing},
                    SplitCase{Type::SplitOutHorizontal, 0.5, QRect(32, 0, 64, 720), kIncoming, kOutgoing},
                    SplitCase{Type::SplitInVertical, 0.25, QRect(0, 90, 128, 540), kOutgoing, kIncoming},
                    SplitCase{Type::SplitInHorizontal, 0.75, QRect(48, 0, 32, 720), kOutgoing, kIncoming}));

TEST_F(TransitionRendererTest, ATranslucentSplitBandKeepsItsOwnPremultipliedColour)
{
    QImage const image =
        render(Type::SplitOutHorizontal, solid(64, 32, qRgba(0, 0, 255, 128)), solid(64, 32, kOutgoing), 0.5);
    // The band replaces the outgoing picture and is not blended over it. Blending would leave
    // about half of the red and bring the alpha back to 255. At the half the band spans columns 16
    // to 47, so x = 32 lies inside it and x = 2 outside.
    EXPECT_TRUE(near(image.pixel(32, 16), qRgba(0, 0, 128, 128)));
    EXPECT_TRUE(near(image.pixel(2, 16), kOutgoing));
}

TEST_F(TransitionRendererTest, FlowHorizontalAtTheHalf)
{
    int const w = 200;
    int const h = 100;
    QImage in(w, h, QImage::Format_RGBA8888);
    QImage out(w, h, QImage::Format_RGBA8888);
    {
        // Left and right halves apart, to see which half of each picture shows.
        QPainter pi(&in);
        pi.fillRect(0, 0, w / 2, h, QColor(0, 0, 255));
        pi.fillRect(w / 2, 0, w / 2, h, QColor(0, 255, 255));
        // Both painters end with the enclosing block, so painting is finished on both images
        // before render() reads them.
        QPainter po(&out);
        po.fillRect(0, 0, w / 2, h, QColor(255, 255, 0));
        po.fillRect(w / 2, 0, w / 2, h, QColor(255, 0, 0));
    }
    QImage const image = render(Type::FlowHorizontal, in, out, 0.5);
    // At 0.6 scale the pictures cover rows 20 to 79; the left 30 % shows the outgoing's right half, the right
    // 30 % the incoming's left half, and the middle 40 % stays clear.
    EXPECT_TRUE(uniform(image, QRect(1, 22, 57, 56), qRgba(255, 0, 0, 255)));
    // The checked areas stay clear of the edges, where scaling may blend pixels. The incoming lies
    // in columns 140 to 199 and rows 20 to 79; columns 142 to 198 and rows 22 to 77 are checked.
    EXPECT_TRUE(uniform(image, QRect(142, 22, 57, 56), qRgba(0, 0, 255, 255)));
    EXPECT_TRUE(uniform(image, QRect(61, 0, 78, 100), kClear));
    EXPECT_TRUE(uniform(image, QRect(0, 0, 200, 19), kClear));
    EXPECT_TRUE(uniform(image, QRect(0, 81, 200, 19), kClear));
}

TEST_F(TransitionRendererTest, FlowVerticalLeavesTowardsTheTop)
{
    // The horizontal case with the axes exchanged: the pictures shrink to 60 by 120, so they cover
    // columns 20 to 79. The outgoing's lower half is left in rows 0 to 59 and the incoming's upper
    // half has reached rows 140 to 199.
    QImage const image = render(Type::FlowVertical, solid(100, 200, kIncoming), solid(100, 200, kOutgoing), 0.5);
    EXPECT_TRUE(uniform(image, QRect(22, 1, 56, 57), kOutgoing));
    EXPECT_TRUE(uniform(image, QRect(22, 142, 56, 57), kIncoming));
    EXPECT_TRUE(uniform(image, QRect(0, 61, 100, 78), kClear));
}

TEST_F(TransitionRendererTest, PopupTopLeftGrowsFromTheTopLeftCorner)
{
    QImage const image = render(Type::PopupTopLeft, solid(200, 100, kIncoming), solid(200, 100, kOutgoing), 0.25);
    // e = 0.5 - 0.5 cos(0.785) = 0.146: the incoming covers the top-left 14.6 %, the outgoing the rest
    // shrunk to 85.4 % against the bottom-right corner.
    EXPECT_TRUE(near(image.pixel(5, 3), kIncoming));
    // The incoming covers about 29 by 15 pixels. The outgoing starts where it ends, near (29, 15),
    // and reaches the bottom-right corner.
    EXPECT_TRUE(near(image.pixel(195, 97), kOutgoing));
    // Right of the incoming but above the outgoing, so neither picture covers it. The next point
    // is the opposite gap, below the incoming and left of the outgoing.
    EXPECT_TRUE(near(image.pixel(150, 5), kClear));
    EXPECT_TRUE(near(image.pixel(5, 60), kClear));
}

TEST_F(TransitionRendererTest, FirstRunBuildsTheProgramAndTypeChangesRebuildIt)
{
    QImage const in = solid(32, 16, kIncoming);
    QImage const out = solid(32, 16, kOutgoing);
    render(Type::FlowHorizontal, in, out, 0.5);
    // The pointer is kept through the runs below and compared with currentType() later, which
    // shows whether the renderer goes on using one object per group or makes a new one.
    auto* const flow = dynamic_cast<core::gl::TransitionTypeFlow*>(m_renderer->currentType());
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->programBuilds(), 1);
    render(Type::FlowHorizontal, in, out, 0.6);
    // Only the progress changed, and that must not cost a new program for each frame.
    EXPECT_EQ(flow->programBuilds(), 1);

    // The same object with its direction changed, its program built once more.
    render(Type::FlowVertical, in, out, 0.5);
    EXPECT_EQ(m_renderer->currentType(), flow);
    EXPECT_FALSE(flow->isHorizontal());
    EXPECT_EQ(flow->programBuilds(), 2);

    // Returning to a type used earlier rebuilds as well.
    render(Type::Crossfade, in, out, 0.5);
    render(Type::FlowHorizontal, in, out, 0.5);
    EXPECT_EQ(m_renderer->currentType(), flow);
    EXPECT_TRUE(flow->isHorizontal());
    // The count belongs to the flow object and survives the crossfade in between, so it goes from
    // 2 to 3 and does not start again at 1.
    EXPECT_EQ(flow->programBuilds(), 3);
}

TEST_F(TransitionRendererTest, ValuesOutsideTheListDrawACrossfade)
{
    // Cut has no drawing of its own here, so the expected mix is the same 191 and 64 as for a
    // crossfade at a quarter.
    QImage const image = render(Type::Cut, solid(32, 16, kIncoming), solid(32, 16, kOutgoing), 0.25);
    EXPECT_TRUE(uniform(image, QRect(0, 0, 32, 16), qRgba(191, 0, 64, 255)));
    // typeid compares the exact class: the fallback is a plain TransitionType, not the
    // TransitionTypeCrossfade that the factory makes for type 0.
    EXPECT_EQ(typeid(*m_renderer->currentType()), typeid(core::gl::TransitionType));
}

TEST_F(TransitionRendererTest, MissingOrEmptyTexturesLeaveTheOutputAlone)
{
    auto const in = frameOf(solid(32, 16, kIncoming));
    auto const outgoing = frameOf(solid(32, 16, kOutgoing));
    // Green occurs in neither picture, so even a partly drawn crossfade would show in the target.
    auto const target = frameOf(solid(32, 16, qRgba(0, 255, 0, 255)));
    // Three kinds of unusable input: a sample without a texture, a texture of size 0 by 0, and a
    // null pointer. The loop tries each as the incoming and as the outgoing picture.
    std::shared_ptr<IVideoSample> const noTexture = std::make_shared<TextureSample>(nullptr, false);
    std::shared_ptr<IVideoSample> const empty(m_factory->createSample(0, 0, nullptr));
    for (auto const& bad : {noTexture, empty, std::shared_ptr<IVideoSample>()}) {
        m_renderer->run(Type::Crossfade, target, QRect(), bad, outgoing, 0.5);
        m_renderer->run(Type::Crossfade, target, QRect(), in, bad, 0.5);
    }
    // Still null after six runs: the input is checked before a type is chosen, so a bad frame
    // builds no program either.
    EXPECT_EQ(m_renderer->currentType(), nullptr);
    EXPECT_TRUE(uniform(readBack(target), QRect(0, 0, 32, 16), qRgba(0, 255, 0, 255)));
    // The output needs a texture as well. Both inputs are usable here, so only the missing target
    // can stop the run.
    m_renderer->run(Type::Crossfade, noTexture, QRect(), in, outgoing, 0.5);
    EXPECT_EQ(m_renderer->currentType(), nullptr);
}

TEST(TransitionTypeFactoryTest, GroupsAndObjects)
{
    struct Row
    {
        int type;
        int group;
    };
    // Types in one group share one object, and the group's number is one of its own types: 3 and 4
    // give 3, 7 and 9 give 11, 15 gives 12. An unknown number such as -1 gives -1.
    Row const rows[] = {{0, 0},  {1, 1},   {2, 1},   {3, 3},   {4, 3},   {5, 5},   {6, 5},  {7, 11},
                        {9, 11}, {11, 11}, {12, 12}, {15, 12}, {16, 16}, {17, 17}, {-1, -1}};
    for (Row const& row : rows)
        EXPECT_EQ(TransitionTypeFactory::typeToGroup(row.type), row.group) << "type " << row.type;

    // No program is built here, so no context is needed.
    TransitionTypeFactory factory(nullptr);
    auto* const black = factory.create(1);
    auto* const white = factory.create(2);
    // One object serves both colours, and the second create() sets it to white. The pointer got
    // for black now means white too, so a caller must not keep one for later use.
    EXPECT_EQ(black, white);
    EXPECT_EQ(static_cast<core::gl::TransitionTypeThroughColor*>(white)->transitionColor(), QColor(Qt::white));
    auto* const split = dynamic_cast<core::gl::TransitionTypeSplit*>(factory.create(15));
    ASSERT_NE(split, nullptr);
    EXPECT_FALSE(split->isHorizontal());
    EXPECT_FALSE(split->isOutDirection());
    // Type 3 belongs to another group; the split object must ignore it and keep the direction it
    // had.
    split->setType(3);
    EXPECT_FALSE(split->isHorizontal());
    auto* const popup = dynamic_cast<core::gl::TransitionTypePopup*>(factory.create(8));
    ASSERT_NE(popup, nullptr);
    // Popup types differ in where the picture grows from, so the shared object has to remember the
    // exact type and not just its group.
    EXPECT_EQ(popup->type(), 8);
    EXPECT_NE(dynamic_cast<core::gl::TransitionTypeWipe*>(factory.create(6)), nullptr);
    EXPECT_NE(dynamic_cast<core::gl::TransitionTypeCrossfade*>(factory.create(0)), nullptr);
}

// Against the software drawing

QImage software(Type type, QImage const& incoming, QImage const& outgoing, float progress)
{
    QImage canvas(incoming.size(), QImage::Format_RGBA8888_Premultiplied);
    // A new QImage has undefined contents. Clearing it to transparent matches the clear pixels
    // that the renderer leaves where no picture lies.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    QRectF const rect(canvas.rect());
    // The outgoing picture goes down first and the incoming is painted over it; in the other order
    // the outgoing would cover the incoming wherever they overlap.
    core::video::transition::drawBackgroundWithTransition(&painter, rect, outgoing, progress, type);
    core::video::transition::drawForegroundWithTransition(&painter, rect, incoming, progress, type);
    return canvas;
}

// The share of pixels where some channel differs by more than 24 of 255.
double differingShare(QImage const& a, QImage const& b)
{
    long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            QRgb const c = a.pixel(x, y);
            QRgb const d = b.pixel(x, y);
            // A pixel counts once, by its worst channel, however many channels differ. Both images
            // must have the same size, because b is read at a's coordinates.
            int const diff = std::max({std::abs(qRed(c) - qRed(d)), std::abs(qGreen(c) - qGreen(d)),
                                       std::abs(qBlue(c) - qBlue(d)), std::abs(qAlpha(c) - qAlpha(d))});
            if (diff > 24)
                ++differing;
        }
    }
    return double(differing) / double(a.width() * a.height());
}

// The bounds are shares of differing pixels at the progress 0.25, 0.5 and 0.75. Where the two back-ends differ by
// design the bound is 1, and the picture is only compared where they meet:
// - through a colour, exactly at the half the software draws neither picture (transparent) while this one draws
//   the colour;
// - flow moves linearly here and along the cosine curve in software; both meet at the half;
// - popup edges differ by a pixel (the software grows from a 1 x 1 rectangle, this one from nothing);
// - vertical split band edges round the half height differently by one row.
struct SoftwareCase
{
    Type type;
    // Index 0 is for progress 0.25, index 1 for 0.5 and index 2 for 0.75, in step with the
    // progresses array of the test.
    double bounds[3];
};

class TransitionSoftwareTest : public TransitionRendererTest, public testing::WithParamInterface<SoftwareCase>
{
};

TEST_P(TransitionSoftwareTest, DrawsWhatTheSoftwareBackEndDraws)
{
    SoftwareCase const& c = GetParam();
    QImage const in = ramp(320, 180, true);
    QImage const out = ramp(320, 180, false);
    double const progresses[3] = {0.25, 0.5, 0.75};
    for (int i = 0; i < 3; ++i) {
        QImage const gpu = render(c.type, in, out, progresses[i]);
        // The software side takes a float; 0.25, 0.5 and 0.75 are exact in both types, so the two
        // drawings get the same progress.
        QImage const cpu = software(c.type, in, out, float(progresses[i]));
        // Uses EXPECT so that one failing progress does not hide the results of the others.
        EXPECT_LE(differingShare(gpu, cpu), c.bounds[i]) << "at progress " << progresses[i];
    }
}

// Shares of 320 * 180 = 57600 pixels: this one lets 57 pixels differ.
double const kExact = 0.001;
double const kPopupEdge = 0.02;
// One whole row is 320 / 57600 = 0.0056 and passes; two whole rows are 0.0111 and fail.
double const kSplitRow = 0.01;
// No share can exceed 1, so this bound accepts any picture. The transition is still rendered and
// read back, so the GL error check in readBack() applies.
double const kByDesign = 1.0;

INSTANTIATE_TEST_SUITE_P(AllTypes, TransitionSoftwareTest,
                         testing::Values(SoftwareCase{Type::Crossfade, {kExact, kExact, kExact}},
                                         SoftwareCase{Type::ThroughBlack, {kExact, kByDesign, kExact}},
                                         SoftwareCase{Type::ThroughWhite, {kExact, kByDesign, kExact}},
                                         SoftwareCase{Type::FlowHorizontal, {kByDesign, 0.015, kByDesign}},
                                         SoftwareCase{Type::FlowVertical, {kByDesign, 0.015, kByDesign}},
                                         SoftwareCase{Type::WipeHorizontal, {kExact, kExact, kExact}},
                                         SoftwareCase{Type::WipeVertical, {kExact, kExact, kExact}},
                                         SoftwareCase{Type::PopupTopLeft, {kPopupEdge, kPopupEdge, kPopupEdge}},
                                         SoftwareCase{Type::PopupTopRight, {kPopupEdge, kPopupEdge, kPopupEdge}},
                                         SoftwareCase{Type::PopupBottomLeft, {kPopupEdge, kPopupEdge, kPopupEdge}},
                                         SoftwareCase{Type::PopupBottomRight, {kPopupEdge, kPopupEdge, kPopupEdge}},
                                         SoftwareCase{Type::PopupCenter, {kPopupEdge, kPopupEdge, kPopupEdge}},
                                         SoftwareCase{Type::SplitOutHorizontal, {kExact, kExact, kExact}},
                                         SoftwareCase{Type::SplitOutVertical, {kSplitRow, kSplitRow, kSplitRow}},
                                         SoftwareCase{Type::SplitInHorizontal, {kExact, kExact, kExact}},
                                         SoftwareCase{Type::SplitInVertical, {kSplitRow, kSplitRow, kSplitRow}}),
                         [](testing::TestParamInfo<SoftwareCase> const& info) {
                             // The name becomes part of the test's name, so name() must give a
                             // distinct text of letters, digits and underscores for each type
                             // listed; GoogleTest rejects anything else.
                             return core::video::transition::name(info.param.type).toStdString();
                         });

} // namespace
} // namespace transition_test
