// The OpenGL painter drawing into textures on Mesa under the test's own X server: pixels read back at chosen
// points, the out rectangles of placements, blending, clearing, composed programs and the noise picture.

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/gl/context_registry.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/functions.h"
#include "libcore/video/gl/offscreen_context.h"
#include "libcore/video/gl/painter/filter_fragment_func.h"
#include "libcore/video/gl/painter/painter.h"
#include "libcore/video/gl/painter/painter_function.h"
#include "libcore/video/gl/painter/texture_painter.h"
#include "libcore/video/gl/shader.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/gl/uniform.h"
#include "libcore/video/layer_transform.h"

#include "tests/libcore/video/gl/gl_pictures.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Uploads known pictures as textures, draws them into a second texture and compares what
// glReadPixels returns. The fixture keeps one framebuffer, which readBack uses and which the tests
// also hand to their Painter, so drawing and reading take turns on it. Textures from target()
// start without storage, so a draw or a clear must come before readBack. Test filters reach the
// painter through gpuLayerTransform or a drawNoise argument. The noise tests cannot stop the
// clock, so they read the progress before and after a draw to bound where the band was. The two
// plain TEST cases need no context.
VZ_USE_TEST_MAIN(gl_application);

namespace {

using core::gl::FilterFragmentFunc;
using core::gl::IFragmentShaderSource;
using core::gl::IPainterFilter;
using core::gl::Painter;
using core::gl::PainterFunction;
using core::gl::PainterFunctionFrame;
using core::gl::PainterFunctionNoise;
using core::gl::Texture;
using core::gl::TexturePainter;
using core::video::LayerTransform;
using core::video::Rotation;

QRgb const kRed = qRgba(255, 0, 0, 255);
QRgb const kGreen = qRgba(0, 255, 0, 255);
QRgb const kBlue = qRgba(0, 0, 255, 255);
QRgb const kWhite = qRgba(255, 255, 255, 255);
// Equals the default clear colour of target(), so a pixel with this value inside a drawn target
// was cleared but not covered by the picture.
QRgb const kNothing = qRgba(0, 0, 0, 0);

// A 64 x 32 picture of four quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
QImage quadrants()
{
    // QImage leaves its pixels uninitialised. The four 32 x 16 fills cover all 64 x 32 of them, so
    // no clear is needed first.
    QImage image(64, 32, QImage::Format_RGBA8888);
    QPainter p(&image);
    p.fillRect(0, 0, 32, 16, QColor(kRed));
    p.fillRect(32, 0, 32, 16, QColor(kGreen));
    p.fillRect(0, 16, 32, 16, QColor(kBlue));
    p.fillRect(32, 16, 32, 16, QColor(kWhite));
    return image;
}

QImage solidPicture(int width, int height, QRgb rgba)
{
    // Straight (not premultiplied) bytes R, G, B, A: what the main program premultiplies.
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        // Writes byte by byte because QRgb packs its channels as 0xAARRGGBB, while this format
        // stores R, G, B, A in memory order whatever the byte order of the machine. Going through
        // scanLine also respects the row stride.
        auto* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            line[x * 4 + 0] = uchar(qRed(rgba));
            line[x * 4 + 1] = uchar(qGreen(rgba));
            line[x * 4 + 2] = uchar(qBlue(rgba));
            line[x * 4 + 3] = uchar(qAlpha(rgba));
        }
    }
    return image;
}

std::string rgbaText(QRgb c)
{
    return "(" + std::to_string(qRed(c)) + ", " + std::to_string(qGreen(c)) + ", " + std::to_string(qBlue(c)) + ", " +
           std::to_string(qAlpha(c)) + ")";
}

// Compares the four channels separately, alpha included, and accepts a difference equal to the
// tolerance. The default of 1 absorbs rounding to 8 bits: 0.5 × 255 = 127.5 may be stored as 127
// or 128. The point must lie inside the image. A failure names the point and both colours, which
// helps in loops over many points.
testing::AssertionResult pixelNear(QImage const& image, QPoint const& at, QRgb expected, int tolerance = 1)
{
    QRgb const c = image.pixel(at);
    if (std::abs(qRed(c) - qRed(expected)) > tolerance || std::abs(qGreen(c) - qGreen(expected)) > tolerance ||
        std::abs(qBlue(c) - qBlue(expected)) > tolerance || std::abs(qAlpha(c) - qAlpha(expected)) > tolerance) {
        return testing::AssertionFailure() << "pixel (" << at.x() << ", " << at.y() << ") is " << rgbaText(c)
                                           << ", expected " << rgbaText(expected);
    }
    return testing::AssertionSuccess();
}

class PainterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs, so it
        // has to cope with members that were not filled yet.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        m_context = std::make_unique<core::gl::OffscreenContext>(QStringLiteral("painter test"));
        ASSERT_TRUE(m_context->create(static_cast<QOpenGLContext*>(nullptr)));
        ASSERT_TRUE(m_context->makeCurrent());
        // The context is made current and registered for this thread before the framebuffer is
        // made, since GL objects can only be created with a current context.
        core::gl::registerContext(m_context.get(), QThread::currentThread());
        m_functions = m_context->functions();
        ASSERT_NE(m_functions, nullptr);
        m_readFramebuffer = std::make_unique<core::gl::Framebuffer>();
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the framebuffer goes while the context still exists and is
        // registered, and the context goes last. m_functions is left dangling but is not used
        // after this.
        m_readFramebuffer.reset();
        core::gl::unregisterContext(QThread::currentThread());
        m_context.reset();
    }

    // Makes a source texture that the caller owns. The conversion gives 4 bytes per pixel, so rows
    // are tightly packed and meet GL's default unpack alignment of 4 at odd widths too. Picture
    // row 0 is passed first and so becomes texture row 0, which is why readBack needs no vertical
    // flip either.
    std::unique_ptr<Texture> upload(QImage const& image)
    {
        QImage const rgba = image.convertToFormat(QImage::Format_RGBA8888);
        auto texture = std::make_unique<Texture>(GL_RGBA, 0, true);
        texture->bind();
        texture->loadData(GL_RGBA, rgba.width(), rgba.height(), GL_UNSIGNED_BYTE, rgba.constBits());
        texture->unbind();
        return texture;
    }

    // A target without storage yet; the painter gives it storage and clears it once to transparent black.
    std::unique_ptr<Texture> target(int width, int height, QColor clear = QColor(0, 0, 0, 0))
    {
        // Only size, colour and the clearing flag are set here; no data is loaded. Reading such a
        // texture back makes sense only after a painter call has given it storage.
        auto texture = std::make_unique<Texture>(GL_RGBA, 0, true);
        texture->setSize(width, height);
        texture->setClearColor(clear);
        texture->setNeedClearing(true);
        return texture;
    }

    // Row 0 of the image is target row 0, the top of the picture.
    QImage readBack(Texture* texture)
    {
        // The image takes its size from the texture, and its rows of width × 4 bytes agree with
        // the pack alignment of 4 set below, so glReadPixels fills it without gaps.
        QImage image(int(texture->width()), int(texture->height()), QImage::Format_RGBA8888);
        m_readFramebuffer->bind();
        m_readFramebuffer->attachTexture(texture);
        m_functions->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        m_functions->glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        // The texture is detached and the framebuffer unbound again because the tests draw through
        // the same framebuffer next and may destroy the texture before that.
        m_readFramebuffer->detachTexture();
        m_readFramebuffer->unbind();
        // GL keeps an error until it is asked for, so this also reports one raised by the draw
        // before the read, not just by the read itself.
        EXPECT_EQ(m_functions->glGetError(), GLenum(GL_NO_ERROR));
        return image;
    }

    // Declared first so that it is destroyed last, after the framebuffer that lives in it.
    std::unique_ptr<core::gl::OffscreenContext> m_context;
    // Borrowed from m_context, and valid only as long as that exists.
    core::gl::Functions* m_functions = nullptr;
    std::unique_ptr<core::gl::Framebuffer> m_readFramebuffer;
};

// A filter whose functions and filter list the test chooses.
class TestFilter : public gl_pictures::NoLayerEffects, public IFragmentShaderSource
{
public:
    // The function pointers and the list entries are borrowed: the test owns them and must keep
    // them alive while it draws with the filter. Both pointers may stay null; the composing test
    // below leaves them so and still expects a picture, made from the filter's source and list.
    PainterFunction* drawNoiseFunction() override { return noise; }
    PainterFunction* drawFrameFunction() override { return frame; }
    // The filter is its own shader source. With useSource off it offers none, which leaves the
    // drawing to the function in frame.
    IFragmentShaderSource* fragmentShaderSource() override { return useSource ? this : nullptr; }

    // Constant false, so a rebuild seen in a test cannot have been requested by the filter.
    bool isRebuildRequired() override { return false; }
    QVector<FilterFragmentFunc*> funcs() override { return list; }

    PainterFunction* noise = nullptr;
    PainterFunction* frame = nullptr;
    bool useSource = true;
    QVector<FilterFragmentFunc*> list;
};

// A filter function of the test's own: scales the colour by a uniform and adds the drawing width / 1000 to red,
// so that both the uniform and the resolution accessors show in the pixels.
std::unique_ptr<FilterFragmentFunc> gainFunction(float gain)
{
    // The name given here must match the GLSL function in the source. getResolutionWidth is not
    // declared in that source; the main program around it has to provide it. Alpha passes through
    // unchanged, so a test can tell the colour change from a change of coverage.
    auto func = std::make_unique<FilterFragmentFunc>(QStringLiteral("vz_test_gain"));
    func->setSourceCode(QStringLiteral("uniform float vz_test_gain_value;\n"
                                       "vec4 vz_test_gain(vec4 colour, vec2 position)\n"
                                       "{\n"
                                       "    vec3 rgb = colour.rgb * vz_test_gain_value;\n"
                                       "    rgb.r += getResolutionWidth() / 1000.0;\n"
                                       "    return vec4(rgb, colour.a);\n"
                                       "}\n"));
    // The uniform has the same name as in the GLSL text. The tests look it up by that name and
    // change its value between draws.
    func->appendUniform(new core::gl::Uniform(QStringLiteral("vz_test_gain_value"), core::gl::IUniform::Float, gain));
    return func;
}

struct PlacedPicture
{
    // Shown through SCOPED_TRACE, so that a failure tells which case it belongs to.
    std::string name;
    LayerTransform transform;
    // Points in the target, not in the picture, with the colour wanted there.
    std::vector<std::pair<QPoint, QRgb>> expected;
};

// The anchor is a fraction of the space left over: 0 holds the left or top edges together, 1 the
// right or bottom edges, 0.5 centres. It shows only if the scaled picture and the target rect
// differ in size.
LayerTransform transformOf(Rotation rotation, bool flipH, bool flipV, float zoom = 1, QPointF anchor = {0.5, 0.5})
{
    LayerTransform t;
    t.rotation = rotation;
    t.flipHorizontal = flipH;
    t.flipVertical = flipV;
    t.scale = zoom;
    t.position = anchor;
    return t;
}

TEST_F(PainterTest, TransformsPlaceThePicture)
{
    // The 64 x 32 picture into a 128 x 64 target: doubled, or, turned a quarter, 32 x 64 in the middle.
    QPoint const tl(32, 16), tr(96, 16), bl(32, 48), br(96, 48);
    // The four points are the centres of the target's quadrants, far from the seams where
    // filtering mixes colours. At zoom 2 the fitted 128 x 64 picture becomes 256 x 128, so one
    // quadrant fills the whole target and the anchor decides which. The flipped zoom expects green
    // because the anchor applies to the picture as seen: after the flip, green is at its top left.
    std::vector<PlacedPicture> const cases = {
        {"upright", transformOf(Rotation::None, false, false), {{tl, kRed}, {tr, kGreen}, {bl, kBlue}, {br, kWhite}}},
        {"flip horizontal",
         transformOf(Rotation::None, true, false),
         {{tl, kGreen}, {tr, kRed}, {bl, kWhite}, {br, kBlue}}},
        {"flip vertical",
         transformOf(Rotation::None, false, true),
         {{tl, kBlue}, {tr, kWhite}, {bl, kRed}, {br, kGreen}}},
        {"flip both", transformOf(Rotation::None, true, true), {{tl, kWhite}, {tr, kBlue}, {bl, kGreen}, {br, kRed}}},
        {"half turn",
         transformOf(Rotation::Rotate180, false, false),
         {{tl, kWhite}, {tr, kBlue}, {bl, kGreen}, {br, kRed}}},
        // Clockwise: the picture's left column becomes the top row.
        {"quarter turn",
         transformOf(Rotation::Rotate90, false, false),
         {{{56, 16}, kBlue},
          {{72, 16}, kRed},
          {{56, 48}, kWhite},
          {{72, 48}, kGreen},
          {{20, 32}, kNothing},
          {{108, 32}, kNothing}}},
        {"three quarter turn",
         transformOf(Rotation::Rotate270, false, false),
         {{{56, 16}, kGreen}, {{72, 16}, kWhite}, {{56, 48}, kRed}, {{72, 48}, kBlue}}},
        {"zoom anchored top-left",
         transformOf(Rotation::None, false, false, 2, {0, 0}),
         {{tl, kRed}, {tr, kRed}, {bl, kRed}, {br, kRed}}},
        {"zoom anchored top-right",
         transformOf(Rotation::None, false, false, 2, {1, 0}),
         {{tl, kGreen}, {tr, kGreen}, {bl, kGreen}, {br, kGreen}}},
        {"zoom anchored bottom-right",
         transformOf(Rotation::None, false, false, 2, {1, 1}),
         {{tl, kWhite}, {tr, kWhite}, {bl, kWhite}, {br, kWhite}}},
        {"zoom anchored top-left, flipped",
         transformOf(Rotation::None, true, false, 2, {0, 0}),
         {{tl, kGreen}, {tr, kGreen}, {bl, kGreen}, {br, kGreen}}},
    };

    auto const source = upload(quadrants());
    // One painter serves all the cases, so a transform left over from an earlier draw would show
    // up in a later one.
    Painter painter(m_readFramebuffer.get());
    for (PlacedPicture const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const canvas = target(128, 64);
        // A rectangle that no case expects, renewed for each case, so an out rect that was not
        // written cannot pass.
        QRect out(-1, -1, -1, -1);
        painter.drawFrame(canvas.get(), source.get(), QRectF(0, 0, 128, 64), QRectF(0, 0, 64, 32), c.transform, &out);
        QImage const image = readBack(canvas.get());
        for (auto const& [point, colour] : c.expected)
            EXPECT_TRUE(pixelNear(image, point, colour));
        bool const standing = c.transform.rotation == Rotation::Rotate90 || c.transform.rotation == Rotation::Rotate270;
        // The corners are inclusive. Standing, the picture is 32 wide and centred: (128 - 32) / 2
        // = 48, and 48 + 32 - 1 = 79.
        EXPECT_EQ(out, standing ? QRect(QPoint(48, 0), QPoint(79, 63)) : QRect(QPoint(0, 0), QPoint(127, 63)));
    }
}

TEST_F(PainterTest, OutRectsAndTheUntouchedRest)
{
    Painter painter(m_readFramebuffer.get());

    // 200 x 100 into (10.4, 20.6, 100, 50) of 1280 x 720: rounded edges, far edges inclusive.
    auto const wide = upload(solidPicture(200, 100, kRed));
    auto const big = target(1280, 720);
    QRect out;
    painter.drawFrame(big.get(), wide.get(), QRectF(10.4, 20.6, 100, 50), QRectF(0, 0, 200, 100), LayerTransform{},
                      &out);
    // Edges are rounded, not sizes: left 10.4 gives 10, top 20.6 gives 21, right 110.4 gives 110
    // and bottom 70.6 gives 71. The inclusive far corner is one less, (109, 70).
    EXPECT_EQ(out, QRect(QPoint(10, 21), QPoint(109, 70)));
    QImage image = readBack(big.get());
    EXPECT_TRUE(pixelNear(image, {60, 45}, kRed));
    // This and the next three points lie two or more pixels outside the four edges, clear of
    // pixels that are only partly covered.
    EXPECT_TRUE(pixelNear(image, {8, 45}, kNothing));
    EXPECT_TRUE(pixelNear(image, {60, 18}, kNothing));
    EXPECT_TRUE(pixelNear(image, {112, 45}, kNothing));
    EXPECT_TRUE(pixelNear(image, {60, 73}, kNothing));

    // A source rect larger than the texture draws the texture's whole extent, nothing stretched past it.
    auto const source = upload(quadrants());
    auto const canvas = target(128, 64);
    painter.drawFrame(canvas.get(), source.get(), QRectF(0, 0, 128, 64), QRectF(0, 0, 1000, 1000), LayerTransform{},
                      &out);
    EXPECT_EQ(out, QRect(QPoint(0, 0), QPoint(127, 63)));
    image = readBack(canvas.get());
    // Same colours as in the upright case. Had the 1000 x 1000 rect been used as it stands, the
    // quadrants would not meet in the middle of the target.
    EXPECT_TRUE(pixelNear(image, {32, 16}, kRed));
    EXPECT_TRUE(pixelNear(image, {96, 48}, kWhite));

    // A picture partly outside the target: the out rect is clipped to the target.
    auto const edge = target(128, 64);
    painter.drawFrame(edge.get(), source.get(), QRectF(100, 40, 64, 32), QRectF(0, 0, 64, 32), LayerTransform{}, &out);
    // Unclipped, the far corner would be (163, 71). Point (110, 50) below is pixel (10, 10) of the
    // picture, in its red quadrant, so clipping must not shift or shrink what is drawn.
    EXPECT_EQ(out, QRect(QPoint(100, 40), QPoint(127, 63)));
    EXPECT_TRUE(pixelNear(readBack(edge.get()), {110, 50}, kRed));
}

TEST_F(PainterTest, TexturePainterFitsSamplesAndDrawsNoiseForNone)
{
    auto const layer = target(1280, 720);
    TexturePainter painter(layer.get());

    // 640 x 480 into 1280 x 720 keeps its aspect: (160, 0, 960, 720).
    auto sample = std::make_shared<core::media::TextureSample>(upload(solidPicture(640, 480, kBlue)).release(), true);
    sample->texture()->setSize(640, 480);
    QRect out;
    painter.drawSample(QRectF(0, 0, 1280, 720), sample, &out);
    // The height limits the fit: 720 × 640 / 480 = 960 wide, leaving (1280 - 960) / 2 = 160 on
    // either side; 160 + 960 - 1 = 1119.
    EXPECT_EQ(out, QRect(QPoint(160, 0), QPoint(1119, 719)));
    QImage image = readBack(layer.get());
    EXPECT_TRUE(pixelNear(image, {170, 360}, kBlue));
    EXPECT_TRUE(pixelNear(image, {150, 360}, kNothing));
    EXPECT_TRUE(pixelNear(image, {1130, 360}, kNothing));

    // What changes nothing: fillRect, save, restore, opacity, and a frame that is no texture of this back-end.
    QRect untouched(1, 2, 3, 4);
    painter.fillRect(QRectF(0, 0, 1280, 720), Qt::green, &untouched);
    painter.save();
    painter.setOpacity(0.1f);
    painter.restore();
    auto const cpuFrame = std::make_shared<core::media::ImageSample>(solidPicture(64, 64, kGreen));
    painter.drawSample(QRectF(0, 0, 1280, 720), cpuFrame, &untouched);
    EXPECT_EQ(untouched, QRect(1, 2, 3, 4));
    // Compares all pixels with the picture read before these calls, so even a small change
    // anywhere fails.
    EXPECT_EQ(readBack(layer.get()), image);

    // No sample: the noise picture, and the rounded target rect clipped to the target as the out rect.
    painter.drawSample(QRectF(1200.4, -10.6, 100, 50), nullptr, &out);
    // Rounding gives the top edge -11 and the right edge 1299; the intersection cuts both, to
    // (1200, 0) and (1279, 38).
    EXPECT_EQ(out, QRect(QPoint(1200, -11), QPoint(1299, 38)).intersected(QRect(0, 0, 1280, 720)));
    image = readBack(layer.get());
    // The grey level is random, so only alpha is checked. The blue picture ended at x = 1119, so
    // this pixel was transparent before and an alpha of 255 can only come from the noise.
    EXPECT_EQ(qAlpha(image.pixel(1250, 20)), 255);
    EXPECT_TRUE(pixelNear(image, {1190, 20}, kNothing));
    EXPECT_TRUE(pixelNear(image, {1250, 45}, kNothing));

    // The transform is kept as a whole copy.
    LayerTransform transform = transformOf(Rotation::Rotate90, true, false, 3, {0.25, 0.75});
    painter.setLayerTransform(transform);
    // The values differ from the defaults and are exact in binary, so plain equality is enough.
    LayerTransform const kept = painter.layerTransform();
    EXPECT_EQ(kept.rotation, Rotation::Rotate90);
    EXPECT_TRUE(kept.flipHorizontal);
    EXPECT_EQ(kept.scale, 3.0f);
    EXPECT_EQ(kept.position, QPointF(0.25, 0.75));
}

TEST_F(PainterTest, BlendsPremultipliedAndClearsOnce)
{
    Painter painter(m_readFramebuffer.get());
    auto const halfRed = upload(solidPicture(16, 16, qRgba(255, 0, 0, 128)));
    auto const canvas = target(16, 16, QColor(0, 0, 255, 255));

    // Half red over opaque blue: 0.502 red, 0.498 of the blue left.
    painter.drawFrame(canvas.get(), halfRed.get(), QRectF(0, 0, 16, 16), QRectF(0, 0, 16, 16), LayerTransform{});
    // The draw itself takes the flag back. Were it left set, the next draw would wipe this one.
    EXPECT_FALSE(canvas->isNeedClearing());
    EXPECT_TRUE(pixelNear(readBack(canvas.get()), {8, 8}, qRgba(128, 0, 127, 255)));

    // Cleared only once: the second draw blends over the first.
    painter.drawFrame(canvas.get(), halfRed.get(), QRectF(0, 0, 16, 16), QRectF(0, 0, 16, 16), LayerTransform{});
    // Red is 128 + 128 × 127 / 255, about 192, and blue 127 × 127 / 255, about 63. A second clear
    // would give (128, 0, 127) again.
    EXPECT_TRUE(pixelNear(readBack(canvas.get()), {8, 8}, qRgba(192, 0, 63, 255)));

    // A fully transparent source leaves the target as it was.
    auto const clear = upload(solidPicture(16, 16, qRgba(255, 255, 255, 0)));
    // White with alpha 0 shows that the colour is multiplied by alpha before blending: it must
    // count as 0, where unmultiplied white would brighten the target.
    painter.drawFrame(canvas.get(), clear.get(), QRectF(0, 0, 16, 16), QRectF(0, 0, 16, 16), LayerTransform{});
    EXPECT_TRUE(pixelNear(readBack(canvas.get()), {8, 8}, qRgba(192, 0, 63, 255)));

    // Marked again, the target is cleared to its colour before the next draw, here into its left half only.
    canvas->setClearColor(QColor(0, 255, 0, 255));
    canvas->setNeedClearing(true);
    auto const opaque = upload(solidPicture(8, 16, kWhite));
    painter.drawFrame(canvas.get(), opaque.get(), QRectF(0, 0, 8, 16), QRectF(0, 0, 8, 16), LayerTransform{});
    QImage const image = readBack(canvas.get());
    EXPECT_TRUE(pixelNear(image, {4, 8}, kWhite));
    // Outside the drawn rect but green, so the clear covers the whole target and not just the area
    // of the draw.
    EXPECT_TRUE(pixelNear(image, {12, 8}, kGreen));
}

TEST_F(PainterTest, ClearFillsTheWholeTexture)
{
    Painter painter(m_readFramebuffer.get());
    struct ClearCase
    {
        QSize size;
        QColor colour;
    };
    // The smallest texture, one with odd sides, and a large one. The first colour has alpha 40, so
    // it also shows that a clear stores its values as given, neither blended nor premultiplied.
    for (ClearCase const& c : {ClearCase{{1, 1}, QColor(10, 20, 30, 40)}, ClearCase{{33, 7}, QColor(255, 128, 0, 255)},
                               ClearCase{{1920, 1080}, QColor(0, 0, 0, 0)}}) {
        auto texture = std::make_unique<Texture>(GL_RGBA, 3, true);
        texture->setSize(c.size);
        painter.clear(texture.get(), c.colour);
        // No storage was made before the clear, so the clear has to allocate it at the size that
        // was set, and the texture must keep its unit.
        EXPECT_EQ(texture->allocatedSize(), c.size);
        EXPECT_EQ(texture->unit(), 3u);
        QImage const image = readBack(texture.get());
        QRgb const expected = qRgba(c.colour.red(), c.colour.green(), c.colour.blue(), c.colour.alpha());
        // First, last and middle pixel; in the 1 x 1 case all three are (0, 0). The tolerance is 0
        // because 8-bit colours come back from a clear exactly.
        for (QPoint p : {QPoint(0, 0), QPoint(c.size.width() - 1, c.size.height() - 1),
                         QPoint(c.size.width() / 2, c.size.height() / 2)})
            EXPECT_TRUE(pixelNear(image, p, expected, 0)) << c.size.width() << " x " << c.size.height();
    }
    // A null texture is accepted; the call just has to return.
    painter.clear(nullptr, Qt::red);
}

TEST_F(PainterTest, NothingIsDrawnForEmptyInputs)
{
    Painter painter(m_readFramebuffer.get());
    auto const source = upload(quadrants());
    auto const canvas = target(32, 32, QColor(0, 0, 255, 255));
    // Gives the canvas its storage and a known colour. The draws below should do nothing, so
    // without this there would be nothing to read back.
    painter.clear(canvas.get(), QColor(0, 0, 255, 255));
    canvas->setNeedClearing(false);
    QRect out(1, 2, 3, 4);
    QRectF const all(0, 0, 32, 32);
    QRectF const picture(0, 0, 64, 32);

    painter.drawFrame(nullptr, source.get(), all, picture, LayerTransform{}, &out);
    painter.drawFrame(canvas.get(), QVector<Texture*>{}, all, picture, LayerTransform{}, &out);
    // A null first texture rejects the whole list, although the second entry is valid.
    painter.drawFrame(canvas.get(), QVector<Texture*>{nullptr, source.get()}, all, picture, LayerTransform{}, &out);
    painter.drawNoise(nullptr, all, nullptr);
    // Calls that draw nothing must not write the out rect either, so the caller keeps its old
    // value.
    EXPECT_EQ(out, QRect(1, 2, 3, 4));
    EXPECT_TRUE(pixelNear(readBack(canvas.get()), {16, 16}, kBlue));

    // A target of zero size draws nothing and leaves the out rect alone.
    Texture empty(GL_RGBA, 0, true);
    empty.setSize(0, 32);
    painter.drawFrame(&empty, source.get(), all, picture, LayerTransform{}, &out);
    painter.drawNoise(&empty, all, nullptr);
    EXPECT_EQ(out, QRect(1, 2, 3, 4));
    // QSize(-1, -1) means that storage was never made: the painter turns the target away before
    // allocating.
    EXPECT_EQ(empty.allocatedSize(), QSize(-1, -1));

    TexturePainter texturePainter(&empty);
    texturePainter.drawNoise(all, &out);
    EXPECT_EQ(out, QRect(1, 2, 3, 4));
}

TEST_F(PainterTest, ProgramIsBuiltOnceUntilAskedAgain)
{
    Painter painter(m_readFramebuffer.get());
    PainterFunctionFrame function;
    TestFilter filter;
    filter.frame = &function;
    filter.useSource = false;
    LayerTransform transform;
    transform.gpuLayerTransform = &filter;

    auto const source = upload(quadrants());
    auto const canvas = target(64, 32);
    QRectF const all(0, 0, 64, 32);
    painter.drawFrame(canvas.get(), source.get(), all, all, transform);
    painter.drawFrame(canvas.get(), source.get(), all, all, transform);
    // The filter's function counts its own builds, so 1 after two draws shows both that this
    // function was used and that its program was kept.
    EXPECT_EQ(function.buildCount(), 1);
    EXPECT_TRUE(function.isValid());

    // The request lasts for one draw: the third draw rebuilds and takes the flag back, and the
    // fourth reuses the program, so the count ends at 2 and not 3.
    function.setReinitRequested(true);
    painter.drawFrame(canvas.get(), source.get(), all, all, transform);
    EXPECT_FALSE(function.isReinitRequested());
    painter.drawFrame(canvas.get(), source.get(), all, all, transform);
    EXPECT_EQ(function.buildCount(), 2);
    EXPECT_TRUE(pixelNear(readBack(canvas.get()), {16, 8}, kRed));

    // The filter's own function draws; the painter's does not step in.
    EXPECT_TRUE(function.program()->isLinked());
}

TEST_F(PainterTest, FilterFunctionsComposeIntoBothMainPrograms)
{
    auto const gain = gainFunction(0.5f);
    TestFilter filter;
    filter.list = {gain.get()};
    LayerTransform transform;
    transform.gpuLayerTransform = &filter;
    Painter painter(m_readFramebuffer.get());

    // White at half gain, plus 200 / 1000 on red from the drawing width: (0.7, 0.5, 0.5).
    auto const white = upload(solidPicture(16, 16, kWhite));
    auto const canvas = target(400, 100);
    painter.drawFrame(canvas.get(), white.get(), QRectF(0, 0, 200, 100), QRectF(0, 0, 16, 16), transform);
    // 0.7 × 255 = 178.5 and 0.5 × 255 = 127.5. The width is that of the drawn rect, 200; taken
    // from the 400 wide target, red would be 0.9, about 230.
    EXPECT_TRUE(pixelNear(readBack(canvas.get()), {100, 50}, qRgba(179, 128, 128, 255)));

    // The uniform is read again at every draw.
    static_cast<core::gl::Uniform*>(gain->uniformByName(QStringLiteral("vz_test_gain_value")))->value = 1.0f;
    auto const again = target(400, 100);
    painter.drawFrame(again.get(), white.get(), QRectF(0, 0, 200, 100), QRectF(0, 0, 16, 16), transform);
    // Red would be 1.0 + 0.2 and is capped at 255 when stored.
    EXPECT_TRUE(pixelNear(readBack(again.get()), {100, 50}, qRgba(255, 255, 255, 255)));

    // The noise main program offers the same accessors: with gain 0 only the width term of red is left.
    static_cast<core::gl::Uniform*>(gain->uniformByName(QStringLiteral("vz_test_gain_value")))->value = 0.0f;
    auto const noisy = target(400, 100);
    painter.drawNoise(noisy.get(), QRectF(100, 0, 300, 100), &filter);
    QImage const image = readBack(noisy.get());
    // The rect is 300 wide, so red is 0.3 × 255 = 76.5. Gain 0 removes the random static, which
    // makes the pixel predictable. The point (50, 50) below lies left of the rect, which starts at
    // x = 100.
    EXPECT_TRUE(pixelNear(image, {250, 50}, qRgba(77, 0, 0, 255)));
    EXPECT_TRUE(pixelNear(image, {50, 50}, kNothing));
}

TEST_F(PainterTest, BrokenFilterIsLoggedAndDrawsNothing)
{
    FilterFragmentFunc broken(QStringLiteral("vz_test_broken"));
    // The missing operand after the plus sign is a syntax error, so compilation has to fail
    // whatever the driver.
    broken.setSourceCode(QStringLiteral("vec4 vz_test_broken(vec4 colour, vec2 position) { return colour + ; }\n"));
    TestFilter filter;
    filter.list = {&broken};
    LayerTransform transform;
    transform.gpuLayerTransform = &filter;

    auto const source = upload(quadrants());
    auto const canvas = target(64, 32, QColor(0, 0, 255, 255));
    Painter painter(m_readFramebuffer.get());
    QRect out(1, 2, 3, 4);
    auto const records = test_support::recordsLoggedBy([&] {
        painter.drawFrame(canvas.get(), source.get(), QRectF(0, 0, 64, 32), QRectF(0, 0, 64, 32), transform, &out);
    });

    std::vector<std::string> texts;
    for (auto const& r : records) {
        // Messages of other levels are ignored, so added debug output does not upset the count
        // below.
        if (r.level == "ERROR")
            texts.push_back(r.text);
    }
    // Fatal on purpose, since the lines below index both texts.
    ASSERT_EQ(texts.size(), 2u);
    // rfind with position 0 tests for a prefix. The rest is the driver's own wording, so only its
    // presence is checked.
    EXPECT_EQ(texts[0].rfind("GL Shader Compile error: ", 0), 0u) << texts[0];
    EXPECT_GT(texts[0].size(), std::string("GL Shader Compile error: ").size()) << "the shader log is missing";
    EXPECT_EQ(texts[1], "GL Painter: compile fragment shader failed");
    EXPECT_EQ(out, QRect(1, 2, 3, 4));
    // Never drawn, so never cleared either.
    EXPECT_TRUE(canvas->isNeedClearing());
}

TEST(PainterNoiseProgress, SweepsEveryThreeSeconds)
{
    struct ProgressCase
    {
        int millisecond;
        float progress;
    };
    // The values follow -0.2 + (ms mod 3000) / 2500: 1500 gives -0.2 + 0.6 = 0.4, and 59999 leaves
    // 2999 and gives 0.9996. The start at -0.2 puts a band of height 0.2 just above the rect, and
    // towards 1 it leaves at the bottom.
    for (ProgressCase const& c :
         {ProgressCase{0, -0.2f}, ProgressCase{500, 0.0f}, ProgressCase{1500, 0.4f}, ProgressCase{2500, 0.8f},
          ProgressCase{2999, 0.9996f}, ProgressCase{3000, -0.2f}, ProgressCase{59999, 0.9996f}}) {
        EXPECT_NEAR(PainterFunctionNoise::progressAt(c.millisecond), c.progress, 1e-5) << c.millisecond;
    }
    float const now = PainterFunctionNoise::getProgress();
    EXPECT_GE(now, -0.2f);
    EXPECT_LT(now, 1.0f);
}

// Grey levels of a noise picture, apart from the rows the band may cross.
struct NoiseLevels
{
    // Red value 0, 37 and above, and everything between. A counted pixel falls into exactly one of
    // the three, so their sum is the number of pixels looked at.
    int black = 0;
    int brightest = 0;
    int other = 0;
    int maximum = 0;
    bool grey = true;
    bool opaque = true;
};

TEST_F(PainterTest, NoiseIsDimGreyStaticThatChangesEveryDraw)
{
    Painter painter(m_readFramebuffer.get());
    int const width = 640;
    int const height = 200;

    QImage pictures[2];
    double bandStart[2];
    double bandEnd[2];
    for (int i = 0; i < 2; ++i) {
        float before = 0;
        float after = 0;
        // A draw across the end of a period is drawn again: its band could be anywhere.
        for (int attempt = 0; attempt < 3 && (attempt == 0 || after < before); ++attempt) {
            auto const canvas = target(width, height);
            // The draw picks its own moment for the band, so the progress is read on both sides of
            // it. As long as no period ends in between, the band's position lies between the two
            // readings.
            before = PainterFunctionNoise::getProgress();
            painter.drawNoise(canvas.get(), QRectF(0, 0, width, height), nullptr);
            pictures[i] = readBack(canvas.get());
            after = PainterFunctionNoise::getProgress();
        }
        ASSERT_GE(after, before);
        // Rows the band may have covered: row 0 is the top, and the band's top edge lies at progress × height.
        bandStart[i] = before * height - 2;
        // Uses the later reading plus the band's height of 0.2 and two spare rows. With before
        // 0.10 and after 0.11 at height 200, rows 18 to 64 are left out.
        bandEnd[i] = (after + 0.2) * height + 2;
    }

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        NoiseLevels levels;
        for (int y = 0; y < height; ++y) {
            if (y >= bandStart[i] && y <= bandEnd[i])
                continue;
            for (int x = 0; x < width; ++x) {
                QRgb const c = pictures[i].pixel(x, y);
                levels.grey = levels.grey && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
                levels.opaque = levels.opaque && qAlpha(c) == 255;
                levels.maximum = std::max(levels.maximum, qRed(c));
                if (qRed(c) == 0)
                    ++levels.black;
                else if (qRed(c) >= 37)
                    ++levels.brightest;
                else
                    ++levels.other;
            }
        }
        int const counted = levels.black + levels.brightest + levels.other;
        // The band takes about 44 of the 200 rows with its margins. If the draw was so slow that
        // half the picture had to be left out, the shares below would mean little.
        ASSERT_GT(counted, width * height / 2);
        EXPECT_TRUE(levels.grey);
        EXPECT_TRUE(levels.opaque);
        // At most 0.15 bright; below 0.3 the hash gives black, from 0.45 up the capped 0.15.
        EXPECT_LE(levels.maximum, 39);
        // Black, full and in between follow from an even spread of the hash: 0.30, 1 - 0.45 =
        // 0.55, and 0.15. Rounding to 8 bits moves the borders slightly and the sample is finite,
        // hence the margins.
        EXPECT_NEAR(double(levels.black) / counted, 0.30, 0.08);
        EXPECT_NEAR(double(levels.brightest) / counted, 0.55, 0.08);
        EXPECT_NEAR(double(levels.other) / counted, 0.15, 0.06);
    }

    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            differing += pictures[0].pixel(x, y) != pictures[1].pixel(x, y) ? 1 : 0;
    }
    // Two independent draws agree mostly where both are black or both at the cap, 0.30² + 0.55²,
    // about 0.39 of the pixels. About 0.6 should differ, so a quarter is a wide margin.
    EXPECT_GT(differing, width * height / 4) << "a new random value per draw changes the static";
}

TEST_F(PainterTest, NoiseBandSweepsDownTheRect)
{
    Painter painter(m_readFramebuffer.get());
    // The wide rows make their means steady enough to show a step of a few grey levels. The target
    // is 2 × top higher than the rect, which leaves 20 untouched rows above and below.
    int const width = 1000;
    int const height = 100;
    int const top = 20;

    // The band is 7/255 brighter where the static is not black; found by the mean of each row.
    QElapsedTimer timer;
    timer.start();
    int checked = 0;
    // Needs three good draws but gives up after 20 seconds, so a slow machine fails at the end
    // instead of hanging.
    while (checked < 3 && timer.elapsed() < 20000) {
        auto const canvas = target(width, height + 2 * top);
        float const before = PainterFunctionNoise::getProgress();
        painter.drawNoise(canvas.get(), QRectF(0, top, width, height), nullptr);
        QImage const image = readBack(canvas.get());
        float const after = PainterFunctionNoise::getProgress();
        // Wanted: a band wholly inside the rect, drawn within 30 ms.
        if (after < before || after - before > 0.012f || before < 0.02f || after > 0.78f) {
            // Moves the band on by about 0.04 before the next try; this attempt does not count.
            QThread::msleep(97);
            continue;
        }
        ++checked;
        SCOPED_TRACE(before);

        std::vector<double> means;
        for (int y = 0; y < height; ++y) {
            double sum = 0;
            for (int x = 0; x < width; ++x)
                sum += qRed(image.pixel(x, top + y));
            // Index 0 is the first row of the rect, not of the target, so the indices compare
            // directly with progress × height.
            means.push_back(sum / width);
        }
        double inside = 0, outside = 0;
        int insideRows = 0, outsideRows = 0;
        for (int y = 0; y < height; ++y) {
            // Only rows certain to be in the band at both readings count as inside, and only rows
            // certain to be out of it as outside; the rest are dropped. With before 0.30 and after
            // 0.31, rows 33 to 48 are inside, and 0 to 28 and 53 to 99 outside.
            if (y > after * height + 1 && y < (before + 0.2) * height - 1) {
                inside += means[y];
                ++insideRows;
            } else if (y < before * height - 1 || y > (after + 0.2) * height + 1) {
                outside += means[y];
                ++outsideRows;
            }
        }
        ASSERT_GT(insideRows, 10);
        ASSERT_GT(outsideRows, 50);
        // About 0.7 of the static is not black, and there the band adds 7: 0.7 × 7 = 4.9 on
        // average.
        EXPECT_NEAR(inside / insideRows - outside / outsideRows, 5.0, 2.0);

        // Outside the rect nothing is drawn.
        EXPECT_TRUE(pixelNear(image, {500, top - 1}, kNothing));
        EXPECT_TRUE(pixelNear(image, {500, top + height}, kNothing));
        // Moves the progress on by about 0.28, so the next draw checks the band at another place.
        QThread::msleep(701);
    }
    EXPECT_EQ(checked, 3) << "no draw fell inside one period in time";
}

TEST_F(PainterTest, ReadyShaderDrawsThePicture)
{
    // The locations are the contract with the painter's vertex array: 0 carries positions already
    // in clip space, 1 texture coordinates. The shader applies no transform of its own, so the
    // flip expected below must come from the painter's vertex data.
    QString const vertex = QStringLiteral("#version 330 core\n"
                                          "layout(location = 0) in vec2 vertexPositionAttr;\n"
                                          "layout(location = 1) in vec2 texturePositionAttr;\n"
                                          "out vec2 position;\n"
                                          "void main() { position = texturePositionAttr;\n"
                                          "    gl_Position = vec4(vertexPositionAttr, 0.0, 1.0); }\n");
    QString const fragment = QStringLiteral("#version 330 core\n"
                                            "in vec2 position;\n"
                                            "out vec4 colour;\n"
                                            "uniform sampler2D picture;\n"
                                            "uniform vec3 tint;\n"
                                            "void main() { colour = texture(picture, position) * vec4(tint, 1.0); }\n");
    core::gl::Shader shader(m_functions, vertex, fragment);
    ASSERT_TRUE(shader.compile());

    auto const source = upload(quadrants());
    shader.registerUniformAndTextureId(QStringLiteral("picture"), source->textureId());
    // Halving only green shows the tint in the green and white quadrants and leaves red and blue
    // as they were.
    shader.registerUniformAndVec(QStringLiteral("tint"), {1.0f, 0.5f, 1.0f});

    Painter painter(m_readFramebuffer.get());
    auto const canvas = target(128, 64);
    QRect out;
    painter.drawFrame(canvas.get(), QVector<Texture*>{source.get()}, QRectF(0, 0, 128, 64), QRectF(0, 0, 64, 32),
                      transformOf(Rotation::None, true, false), &shader, &out);
    EXPECT_EQ(out, QRect(QPoint(0, 0), QPoint(127, 63)));
    QImage const image = readBack(canvas.get());
    // Flipped, the top left shows the green quadrant, and 255 × 0.5 gives 128.
    EXPECT_TRUE(pixelNear(image, {32, 16}, qRgba(0, 128, 0, 255)));
    EXPECT_TRUE(pixelNear(image, {96, 16}, kRed));
    EXPECT_TRUE(pixelNear(image, {96, 48}, kBlue));
    EXPECT_TRUE(pixelNear(image, {32, 48}, qRgba(255, 128, 255, 255)));

    // After the shader path the function path still draws with the same vertex array.
    auto const next = target(128, 64);
    painter.drawFrame(next.get(), source.get(), QRectF(0, 0, 128, 64), QRectF(0, 0, 64, 32), LayerTransform{});
    EXPECT_TRUE(pixelNear(readBack(next.get()), {32, 16}, kRed));
    EXPECT_EQ(painter.vertexArray() != 0, true);
}

TEST(PainterRects, HelperRectangles)
{
    // Divides by the size: 320 / 1280 and 180 / 720 are 0.25, 640 / 1280 and 360 / 720 are 0.5.
    EXPECT_EQ(Painter::normalizeRect(QRectF(320, 180, 640, 360), QSizeF(1280, 720)), QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(Painter::updateRectRatio(QRectF(0, 0, 1280, 720), QSizeF(640, 480), Qt::KeepAspectRatio),
              QRectF(160, 0, 960, 720));
    EXPECT_EQ(Painter::updateRectRatio(QRectF(10, 10, 1280, 720), QSizeF(640, 480), Qt::KeepAspectRatioByExpanding),
              QRectF(10, 130, 1280, 960));

    struct InputCase
    {
        LayerTransform transform;
        QRectF expected;
    };
    // The fitted size is scaled, then placed at anchor × (target - scaled). Doubled, 960 x 720 is
    // 1920 x 1440, so anchor 1 gives 1280 - 1920 = -640 and 720 - 1440 = -720. A quarter turn fits
    // 480 x 640 instead: 540 x 720, starting at (1280 - 540) / 2 = 370.
    for (InputCase const& c : {
             InputCase{LayerTransform{}, QRectF(160, 0, 960, 720)},
             InputCase{transformOf(Rotation::Rotate90, false, false), QRectF(370, 0, 540, 720)},
             InputCase{transformOf(Rotation::None, false, false, 2, {0, 0}), QRectF(0, 0, 1920, 1440)},
             InputCase{transformOf(Rotation::None, false, false, 2, {1, 1}), QRectF(-640, -720, 1920, 1440)},
         }) {
        EXPECT_EQ(Painter::calculateInputRect(QRectF(0, 0, 1280, 720), QSizeF(640, 480), c.transform), c.expected);
    }
}

} // namespace
