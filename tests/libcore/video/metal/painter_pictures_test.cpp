// The painter and the layer painter drawing on lavapipe with the validation layer: placement, clearing, the
// layer's effects against the software back-end's picture of the same layer, and the noise. Every picture is read
// back from the target image; those compared with the software back-end's are kept in VZ_TEST_PICTURES with their
// difference.

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/metal/painter/i_painter_filter.h"
#include "libcore/video/metal/painter/painter.h"
#include "libcore/video/metal/painter/painter_function.h"
#include "libcore/video/metal/painter/texture_painter.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "libcore/video/metal/video_layer_painter.h"
#include "libcore/video/palette.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/resources.h"
#include "tests/libcore/video/metal/engine_fixture.h"
#include "tests/support/green_key_settings.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/vulkan_env.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

// Uploads pictures made in main memory as textures, draws them through the painters into a target
// texture and copies the target back through a staging buffer to look at its pixels. The fixture
// owns device, engine and context and holds the helpers for that round trip. Expected pixels are
// either worked out by hand or painted with QPainter and compared within tolerances. A new target
// is marked for clearing, and the first draw into it does the clearing, so the number and order of
// draws matter in many tests.
VZ_USE_TEST_MAIN(gui_application);

namespace metal_painter_pictures_test {

namespace chromakey = core::video::chromakey;
namespace metal = core::video::metal;
using core::video::LayerTransform;
using core::video::Palette;
using metal::Texture;
using metal::VideoLayerPainter;

// As the box pictures compare the OpenGL back-end with the software one: no channel of a pixel further apart than
// kPixelTolerance, except on at most kOutlierShare of the pixels; near the edges of keyed figures and rounded
// corners, where each back-end smooths its own way, no more than kEdgeOutlierShare further apart than kEdgeTolerance.
int const kPixelTolerance = 12;
// On a picture of 160 x 90, which has 14400 pixels, this lets 144 of them lie outside the
// tolerance.
double const kOutlierShare = 0.01;
int const kEdgeTolerance = 40;
// Counted against the edge pixels alone, so a few bad pixels on a short edge weigh more than they
// would in the whole picture.
double const kEdgeOutlierShare = 0.05;

// Colours are compared as text in the tests, so that a failure prints the channels rather than one
// number.
std::string rgbaText(QRgb c)
{
    return "(" + std::to_string(qRed(c)) + ", " + std::to_string(qGreen(c)) + ", " + std::to_string(qBlue(c)) + ", " +
           std::to_string(qAlpha(c)) + ")";
}

// The largest difference of the four channels, alpha included. It takes the values as they are
// given, so both pixels should come from images of the same format.
int channelDistance(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                     std::abs(qAlpha(p) - qAlpha(q))});
}

// Textures are filled with this format and read back in it, so expected pictures are converted to
// it before they are compared.
QImage premultiplied(QImage const& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Opaque, smooth and colourful: every channel sweeps through most of its range.
QImage plasma(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Both waves stay between -1 and 1, so red and green run from 18 to 238. Blue starts
            // at 40 and at x = 159 of 160 reaches 238, so no channel leaves the range of a byte.
            double const a = std::sin(x / 9.0) * std::cos(y / 7.0);
            double const b = std::sin((x + y) / 13.0);
            image.setPixel(x, y, qRgb(int(128 + 110 * a), int(128 + 110 * b), int(40 + 200.0 * x / size.width())));
        }
    }
    return image;
}

// Opaque squares of 8 x 8 pixels in two colours, so that a layer that lets the background through
// can be told from one that does not. Pixel (10, 10) lies in square (1, 1), whose sum is even, and
// is (40, 50, 70).
QImage checkerBackground(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(200, 190, 180) : qRgb(40, 50, 70));
    }
    return image;
}

// Covers columns 40 to 119 and rows 22 to 67. QRect's right and bottom are the last pixels inside,
// which is why the loop below runs up to and including them.
QRect const kFigure(40, 22, 80, 46);

// A green screen with a figure in colours far from green.
QImage greenScreen(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(0, 255, 0));
    // Five colours in squares of 8 pixels counted from the figure's corner. Pixel (60, 40) is 20
    // to the right and 18 down, so it takes entry (2 + 2) % 5 = 4, the dark (90, 30, 20).
    QRgb const colours[] = {qRgb(200, 40, 40), qRgb(40, 60, 200), qRgb(230, 150, 30), qRgb(180, 40, 180),
                            qRgb(90, 30, 20)};
    for (int y = kFigure.top(); y <= kFigure.bottom(); ++y) {
        for (int x = kFigure.left(); x <= kFigure.right(); ++x)
            image.setPixel(x, y, colours[((x - kFigure.left()) / 8 + (y - kFigure.top()) / 8) % 5]);
    }
    return image;
}

// A noise function whose bytes the test chooses, in a filter that hands it to the painter.
class FixedNoise : public metal::PainterFunctionNoise
{
public:
    using PainterFunctionNoise::PainterFunctionNoise;
    // Replaces the bytes the base class would bind, in the places the noise shader reads:
    // parameters at 0 and opacity at 1. Full opacity keeps the noise opaque, which the band test
    // asserts.
    void setUniformValues(platform::metal::RenderEncoder& encoder) override
    {
        encoder.setFragmentBytes(0, &parameters, sizeof(parameters));
        float const opacity = 1.0f;
        encoder.setFragmentBytes(1, &opacity, sizeof(opacity));
    }
    // Read when the function binds its values, so a test has to fill it in before it draws.
    metal::NoiseParameters parameters;
};

// A frame function whose fragment shader the library does not have.
class MissingFunction : public metal::PainterFunctionFrame
{
public:
    using PainterFunctionFrame::PainterFunctionFrame;
    // Only the name differs from a working frame function, so the lookup of the shader is the one
    // thing that fails.
    QString fragmentShaderName() const override { return QStringLiteral("noSuchShader"); }
};

// Hands the painter the functions the test chooses.
class TestFilter : public metal::PlainPainterFilter
{
public:
    metal::PainterFunction* drawNoiseFunction() override { return noise; }
    metal::PainterFunction* drawFrameFunction() override { return frame; }

    // The filter does not own the functions; whoever sets them keeps them alive until the draw is
    // done. Null means there is no function of the filter's own, as with a layer that has no
    // effects.
    metal::PainterFunction* noise = nullptr;
    metal::PainterFunction* frame = nullptr;
};

// Every test gets its own engine and context on the device that the test support hands out.
class MetalPainterPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_device = test_support::vulkanDevice();
        ASSERT_NE(m_device, nullptr);
        m_engine = std::make_unique<metal::RenderEngine>(m_device);
        // The context is built on a plain pointer to the engine, so the engine has to exist first
        // and go last.
        m_context = std::make_unique<metal::RenderContext>(m_engine.get());
    }

    void TearDown() override
    {
        // Waits for queued work before anything is released, because a test may end while the
        // device is still drawing with textures and pipelines.
        m_device->waitIdle();
        // The reverse of the order in SetUp, so the context does not outlive the engine it points
        // to.
        m_context.reset();
        m_engine.reset();
    }

    std::unique_ptr<Texture> upload(QImage const& picture)
    {
        // The converted image must live until setData has read it. Its rows of 4 bytes a pixel
        // have no padding, so its size in bytes is exactly width x height x 4.
        QImage const bytes = premultiplied(picture);
        auto texture = std::make_unique<Texture>(m_device, bytes.size(), false);
        // An expectation rather than an assertion: gtest's ASSERT macros need a function that
        // returns nothing, and this one returns the texture.
        EXPECT_TRUE(texture->setData(bytes.constBits(), (unsigned long)bytes.sizeInBytes()));
        return texture;
    }

    std::shared_ptr<core::media::IVideoSample> sampleOf(QImage const& picture)
    {
        // The sample takes over the released texture, which the true says, and frees it. A test
        // may thus pass the sample straight into a draw.
        return std::make_shared<core::media::TextureSample>(upload(picture).release(), true);
    }

    // Makes a texture that can be drawn into, as the true says. Nothing is cleared here: the
    // colour and the mark wait for the first draw, and with the default colour a pixel no picture
    // touches reads back with alpha 0.
    std::unique_ptr<Texture> target(QSize size, QColor clear = Qt::transparent)
    {
        auto texture = std::make_unique<Texture>(m_device, size, true);
        texture->setClearColor(clear);
        texture->setNeedClearing(true);
        return texture;
    }

    // The target's pixels; the read-back is queued after every draw, so it sees them all.
    QImage read(Texture& texture)
    {
        auto const image = texture.nativeTexture();
        QSize const size = image->size();
        // Four bytes a pixel in rows without gaps: 160 x 90 needs 57600. The widening to size_t
        // comes before the multiplication, so a large target does not overflow an int.
        std::size_t const length = std::size_t(size.width()) * std::size_t(size.height()) * 4;
        QString why;
        auto const staging = platform::metal::Buffer::create(m_device, length, &why);
        if (!staging) {
            // Records the failure and returns an empty image, as a function with a return value
            // cannot use ASSERT.
            ADD_FAILURE() << why.toStdString();
            return {};
        }
        auto const buffer = m_device->createCommandBuffer();
        buffer->copyImageToBuffer(image, QRect(QPoint(0, 0), size), staging, 0);
        buffer->commit();
        // The staging memory holds the picture only after the copy has finished, so both the wait
        // and the final status have to be good before it is read. The limit keeps a hung device
        // from blocking the test run for ever.
        if (!buffer->waitUntilCompleted(std::chrono::seconds(20)) ||
            buffer->status() != platform::metal::CommandStatus::Completed) {
            ADD_FAILURE() << "the read-back did not complete: " << buffer->errorDescription().toStdString();
            return {};
        }
        // The target's bytes are taken over unconverted, so the image has the same format as the
        // uploaded pictures.
        QImage result(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(result.scanLine(y),
                        static_cast<char const*>(staging->data()) + std::size_t(y) * size.width() * 4,
                        std::size_t(size.width()) * 4);
        return result;
    }

    // The picture drawn with the filter over the background, both the size of the target.
    QImage drawnOver(QImage const& background, QImage const& picture, core::video::render::IGpuLayerTransform* filter)
    {
        // The target has the picture's size; background and picture are drawn to the same
        // rectangle, so no pixel is scaled as long as the two have equal sizes.
        auto const out = target(picture.size());
        metal::TexturePainter painter(m_context.get(), out.get());
        QRectF const whole(QPointF(0, 0), QSizeF(picture.size()));
        // The background goes first and without a transform. This draw does the clearing, and the
        // filter set afterwards applies to the picture alone.
        painter.drawSample(whole, sampleOf(background));
        LayerTransform transform;
        transform.gpuLayerTransform = filter;
        painter.setLayerTransform(transform);
        painter.drawSample(whole, sampleOf(picture));
        return read(*out);
    }

    std::shared_ptr<platform::metal::Device> m_device;
    std::unique_ptr<metal::RenderEngine> m_engine;
    std::unique_ptr<metal::RenderContext> m_context;
};

// Kept for a person to look at: the two pictures and their difference, four times amplified.
void keepPictures(QString const& name, QImage const& gpu, QImage const& software)
{
    // Without the variable nothing is written, so an ordinary run leaves no files behind.
    QString const folder = qEnvironmentVariable("VZ_TEST_PICTURES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // The image has no alpha, so a difference in alpha alone fails the comparison without showing
    // up here.
    QImage difference(gpu.size(), QImage::Format_RGB32);
    for (int y = 0; y < gpu.height(); ++y) {
        for (int x = 0; x < gpu.width(); ++x) {
            QRgb const p = gpu.pixel(x, y);
            QRgb const q = software.pixel(x, y);
            // Limited to 255, since four times a difference of 64 is already 256 and would wrap to
            // black in a byte.
            difference.setPixel(x, y,
                                qRgb(std::min(255, 4 * std::abs(qRed(p) - qRed(q))),
                                     std::min(255, 4 * std::abs(qGreen(p) - qGreen(q))),
                                     std::min(255, 4 * std::abs(qBlue(p) - qBlue(q)))));
        }
    }
    QString const base = folder + QStringLiteral("/metal_painter_") + name;
    EXPECT_TRUE(gpu.save(base + QStringLiteral("_vulkan.png")));
    EXPECT_TRUE(software.save(base + QStringLiteral("_software.png")));
    EXPECT_TRUE(difference.save(base + QStringLiteral("_difference.png")));
}

// Within the tolerances above; edge(x, y) tells the pixels near an edge.
testing::AssertionResult alike(QImage const& gpu, QImage const& software,
                               std::function<bool(int, int)> const& edge = {},
                               double edgeOutlierShare = kEdgeOutlierShare)
{
    if (gpu.size() != software.size())
        return testing::AssertionFailure() << "the sizes differ";
    // Two separate counts, since edge pixels have both a wider tolerance and a larger share
    // allowed outside it.
    long long far = 0, count = 0, edgeFar = 0, edgeCount = 0;
    int largest = 0;
    QPoint worst;
    for (int y = 0; y < gpu.height(); ++y) {
        for (int x = 0; x < gpu.width(); ++x) {
            int const d = channelDistance(gpu.pixel(x, y), software.pixel(x, y));
            // An empty function means there are no edge pixels. Edge pixels leave the loop here,
            // so the largest difference in the message is about the others.
            if (edge && edge(x, y)) {
                ++edgeCount;
                edgeFar += d > kEdgeTolerance;
                continue;
            }
            ++count;
            far += d > kPixelTolerance;
            if (d > largest) {
                largest = d;
                worst = QPoint(x, y);
            }
        }
    }
    // A group without pixels has the share 0 and passes, which also avoids dividing by zero.
    double const share = count ? double(far) / double(count) : 0.0;
    double const edgeShare = edgeCount ? double(edgeFar) / double(edgeCount) : 0.0;
    if (share <= kOutlierShare && edgeShare <= edgeOutlierShare)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << share * 100 << " % of the pixels further apart than " << kPixelTolerance
                                       << " (largest " << largest << " at " << worst.x() << ", " << worst.y() << ": "
                                       << rgbaText(gpu.pixel(worst)) << " against " << rgbaText(software.pixel(worst))
                                       << "), " << edgeShare * 100 << " % of the edge pixels further apart than "
                                       << kEdgeTolerance;
}

// Paints the picture over a copy of the background. The set-up runs after the background is in
// place and before the picture is drawn, so an opacity or clip it sets touches only the picture.
QImage softwareOver(QImage const& background, QImage const& picture, std::function<void(QPainter&)> const& setUp = {})
{
    QImage result = premultiplied(background);
    QPainter painter(&result);
    if (setUp)
        setUp(painter);
    painter.drawImage(QPointF(0, 0), picture);
    return result;
}

TEST_F(MetalPainterPictures, DefaultLayerLeavesTheColoursUnchanged)
{
    // Translucent pixels too: the shaders divide by alpha and multiply again.
    QImage picture(QSize(32, 24), QImage::Format_ARGB32);
    // Alpha falls by 8 a row from 255 to 71 in the last of the 24 rows. It stays above 0, so every
    // pixel still has a colour that can be divided by its alpha and multiplied back.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba((x * 9 + y) & 0xff, (y * 7 + x * 2) & 0xff, (x * 5) & 0xff, 255 - 8 * y));
    }
    QImage const expected = premultiplied(picture);
    // The key is never switched on, so passing it to the layer is as neutral as an opacity of 100.
    auto const key = std::make_unique<chromakey::Chromakey>(nullptr);
    struct Case
    {
        char const* name;
        std::function<void(VideoLayerPainter&)> apply;
        // Tells whether the layer should end up with a frame function of its own. Without one the
        // painter draws with its plain function, so the two cases take different ways to the same
        // picture.
        bool ownFunction;
    };
    Case const cases[] = {
        {"neutral values",
         [&](VideoLayerPainter& l) {
             l.processChromakey(*key, true);
             l.processPalette(Palette{}, true);
             l.processOpacity(100, true);
             l.processRoundedCorners(0.0f, QRectF(0, 0, 1, 1), true);
         },
         false},
        // The layer painter's own frame function, back at the neutral values: still "samplingShader".
        {"effects switched off again",
         [](VideoLayerPainter& l) {
             // 50 makes the function, and 100 passed with false stores 1.0 again. With true the
             // layer would keep 0.5 and the picture would come out half transparent.
             l.processOpacity(50, true);
             l.processOpacity(100, false);
             l.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), true);
             l.processRoundedCorners(0.0f, QRectF(0, 0, 1, 1), false);
         },
         true},
    };
    for (Case const& c : cases) {
        VideoLayerPainter layer(m_context.get());
        c.apply(layer);
        // An assertion, since the next check dereferences the function when one is expected.
        ASSERT_EQ(layer.drawFrameFunction() != nullptr, c.ownFunction) << c.name;
        if (c.ownFunction)
            EXPECT_EQ(layer.drawFrameFunction()->fragmentShaderName().toStdString(), "samplingShader") << c.name;
        auto const out = target(picture.size());
        metal::TexturePainter painter(m_context.get(), out.get());
        LayerTransform transform;
        transform.gpuLayerTransform = &layer;
        painter.setLayerTransform(transform);
        QRect affected;
        painter.drawSample(QRectF(0, 0, 32, 24), sampleOf(picture), &affected);
        EXPECT_EQ(affected, QRect(0, 0, 32, 24)) << c.name;
        QImage const drawn = read(*out);
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                worst = std::max(worst, channelDistance(drawn.pixel(x, y), expected.pixel(x, y)));
        }
        // Dividing by alpha and multiplying again may round a channel by one step; more than that
        // is a real change of colour.
        EXPECT_LE(worst, 1) << c.name;
    }
}

// The mark is taken away by the first draw, so later draws add to the target and do not wipe what
// is there.
TEST_F(MetalPainterPictures, TargetIsClearedOnceWithItsClearColour)
{
    QColor const clear(10, 20, 30);
    auto const out = target(QSize(32, 16), clear);
    metal::TexturePainter painter(m_context.get(), out.get());
    QImage red(QSize(16, 16), QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    QImage blue(QSize(8, 8), QImage::Format_ARGB32);
    blue.fill(qRgb(0, 0, 255));
    painter.drawSample(QRectF(0, 0, 16, 16), sampleOf(red));
    EXPECT_FALSE(out->isNeedClearing());
    // Were the target cleared again here, the red of the first draw would be gone from (4, 4).
    painter.drawSample(QRectF(16, 0, 8, 8), sampleOf(blue));
    QImage const drawn = read(*out);
    EXPECT_EQ(rgbaText(drawn.pixel(4, 4)), rgbaText(qRgb(255, 0, 0))) << "the first draw";
    EXPECT_EQ(rgbaText(drawn.pixel(20, 4)), rgbaText(qRgb(0, 0, 255))) << "the second draw";
    // Red covers columns 0 to 15 and blue columns 16 to 23 of rows 0 to 7. So (20, 12) lies below
    // the blue and (28, 4) to its right, and both show the clear colour.
    EXPECT_EQ(rgbaText(drawn.pixel(20, 12)), rgbaText(clear.rgb())) << "cleared once, not drawn over";
    EXPECT_EQ(rgbaText(drawn.pixel(28, 4)), rgbaText(clear.rgb())) << "cleared once, not drawn over";

    // Marked again, the next draw clears first.
    out->setClearColor(Qt::transparent);
    // Only the mark makes a new clear colour count. The next draw wipes the whole target, so the
    // red at (4, 4) is gone although the blue is drawn elsewhere.
    out->setNeedClearing(true);
    painter.drawSample(QRectF(16, 0, 8, 8), sampleOf(blue));
    QImage const again = read(*out);
    EXPECT_EQ(qAlpha(again.pixel(4, 4)), 0);
    EXPECT_EQ(rgbaText(again.pixel(20, 4)), rgbaText(qRgb(0, 0, 255)));
}

// A picture known to be opaque is written over the target without blending, which changes no pixel; once its
// texture is drawn into, it is no longer taken for opaque, and a translucent picture drawn there blends again.
TEST_F(MetalPainterPictures, OnlyPicturesKnownToBeOpaqueSkipTheBlending)
{
    QImage background(QSize(8, 4), QImage::Format_ARGB32);
    background.fill(qRgb(200, 0, 0));
    QImage opaque(QSize(8, 4), QImage::Format_ARGB32);
    opaque.fill(qRgb(0, 90, 160));
    QImage translucent(QSize(8, 4), QImage::Format_ARGB32);
    translucent.fill(qRgba(0, 0, 255, 128));

    auto const out = target(background.size());
    metal::TexturePainter painter(m_context.get(), out.get());
    QRectF const whole(0, 0, 8, 4);
    painter.drawSample(whole, sampleOf(background));
    // A picture that may be drawn into as well.
    auto own = target(opaque.size());
    QImage const bytes = premultiplied(opaque);
    // Uploading these bytes, whose alpha is 255 throughout, is what makes the texture count as
    // opaque.
    ASSERT_TRUE(own->setData(bytes.constBits(), (unsigned long)bytes.sizeInBytes()));
    // The sample below takes over the texture; this pointer stays good for as long as the sample
    // lives.
    Texture* const texture = own.get();
    auto const picture = std::make_shared<core::media::TextureSample>(own.release(), true);
    EXPECT_TRUE(texture->isOpaque());
    painter.drawSample(whole, picture);
    EXPECT_EQ(rgbaText(read(*out).pixel(3, 2)), rgbaText(qRgb(0, 90, 160)));
    // Still opaque: drawing from a texture writes nothing into it.
    EXPECT_TRUE(texture->isOpaque());

    // The picture's texture, cleared and drawn into with the translucent picture, holds that one now.
    texture->setClearColor(Qt::transparent);
    // Without the clear, the translucent blue would be blended over the old opaque picture and the
    // texture would still hold opaque pixels.
    texture->setNeedClearing(true);
    {
        metal::TexturePainter into(m_context.get(), texture);
        into.drawSample(whole, sampleOf(translucent));
    }
    EXPECT_FALSE(texture->isOpaque());
    // The background is put back first, so that the next draw blends over (200, 0, 0) and not over
    // the earlier picture.
    painter.drawSample(whole, sampleOf(background));
    painter.drawSample(whole, picture);
    QRgb const blended = read(*out).pixel(3, 2);
    // The texture now holds blue at alpha 128, about half. The red below keeps 200 x 127 / 255,
    // about 100, and the blue adds 128. Drawn without blending, the pixel would have no red at
    // all.
    EXPECT_LE(channelDistance(blended, qRgb(100, 0, 128)), 2) << rgbaText(blended);

    // A translucent upload is never taken for opaque, nor one made anew by a resize.
    auto const other = upload(translucent);
    EXPECT_FALSE(other->isOpaque());
    auto const resized = upload(opaque);
    EXPECT_TRUE(resized->isOpaque());
    // A new size means new contents, so what was known about the old pixels no longer holds.
    resized->setSize(QSize(4, 4));
    EXPECT_FALSE(resized->isOpaque());
}

// An opaque picture that covers every pixel of a target marked for clearing takes the clear's place; one that
// leaves a column or a row uncovered, or a translucent one, is drawn over the clear.
TEST_F(MetalPainterPictures, OnlyAPictureHidingTheWholeTargetTakesThePlaceOfItsClear)
{
    QColor const clear(10, 200, 30);
    QImage opaque(QSize(16, 8), QImage::Format_ARGB32);
    opaque.fill(qRgb(90, 0, 160));
    QImage translucent(QSize(16, 8), QImage::Format_ARGB32);
    translucent.fill(qRgba(0, 0, 255, 128));
    struct Case
    {
        char const* name;
        QImage const* picture;
        // Where the picture is drawn on the 16 x 8 target, which it may cover, overrun or leave
        // partly free.
        QRectF targetRect;
        // Where the clear colour shows, if it does anywhere.
        std::optional<QPoint> cleared;
    };
    std::vector<Case> const cases = {
        {"the whole target", &opaque, QRectF(0, 0, 16, 8), std::nullopt},
        {"past the target", &opaque, QRectF(-2, -1, 20, 10), std::nullopt},
        {"a column short", &opaque, QRectF(0, 0, 15, 8), QPoint(15, 4)},
        {"a row short", &opaque, QRectF(0, 1, 16, 7), QPoint(3, 0)},
        {"translucent", &translucent, QRectF(0, 0, 16, 8), std::nullopt},
    };
    for (Case const& c : cases) {
        auto const out = target(QSize(16, 8), clear);
        metal::TexturePainter painter(m_context.get(), out.get());
        painter.drawSample(c.targetRect, sampleOf(*c.picture));
        QImage const drawn = read(*out);
        // Pixel (8, 4) lies under the picture in all the cases, including those that are a column
        // or a row short.
        QRgb const inside = drawn.pixel(8, 4);
        if (c.picture == &opaque) {
            EXPECT_EQ(rgbaText(inside), rgbaText(qRgb(90, 0, 160))) << c.name;
        } else {
            // Half the blue over the clear colour.
            EXPECT_LE(channelDistance(inside, qRgb(5, 100, 143)), 2) << c.name << " " << rgbaText(inside);
        }
        if (c.cleared) {
            // Here the clear has to happen although the picture is opaque, or the free column or
            // row would keep whatever the memory held.
            EXPECT_EQ(rgbaText(drawn.pixel(*c.cleared)), rgbaText(clear.rgb())) << c.name;
        } else {
            // Where no clear colour may show, all 128 pixels have to equal the one in the middle,
            // which also finds a missed column or row at the border.
            int pictureless = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    pictureless += drawn.pixel(x, y) != inside;
            EXPECT_EQ(pictureless, 0) << c.name;
        }
    }
}

TEST_F(MetalPainterPictures, PlacementOnScreen)
{
    // Top-left quarter red, the rest blue: where the red lands tells the turn and the flips.
    QImage picture(QSize(32, 16), QImage::Format_ARGB32);
    picture.fill(qRgb(0, 0, 255));
    // The painter is a temporary and ends with the statement, so it is done with the picture
    // before the upload reads it.
    QPainter(&picture).fillRect(QRect(0, 0, 16, 8), qRgb(255, 0, 0));
    struct Case
    {
        char const* name;
        // Counted in quarter turns clockwise. One turn takes the pixel (x, y) of the 32 x 16
        // picture to (15 - y, x), so the red quarter lands on columns 8 to 15 and rows 0 to 15,
        // where (12, 4) lies.
        int rotation;
        bool flipH;
        bool flipV;
        QSize target;
        QPoint red;
        // A point in the quarter diagonally opposite the red, so a picture that is turned or
        // flipped wrongly cannot satisfy both points.
        QPoint blue;
    };
    Case const cases[] = {
        {"upright", 0, false, false, {32, 16}, {4, 4}, {28, 12}},
        {"quarter turn clockwise", 1, false, false, {16, 32}, {12, 4}, {4, 28}},
        {"half turn", 2, false, false, {32, 16}, {28, 12}, {4, 4}},
        {"horizontal flip", 0, true, false, {32, 16}, {28, 4}, {4, 12}},
        {"vertical flip", 0, false, true, {32, 16}, {4, 12}, {28, 4}},
    };
    for (Case const& c : cases) {
        auto const out = target(c.target);
        metal::TexturePainter painter(m_context.get(), out.get());
        LayerTransform transform;
        transform.rotation = core::video::Rotation(c.rotation);
        transform.flipHorizontal = c.flipH;
        transform.flipVertical = c.flipV;
        painter.setLayerTransform(transform);
        painter.drawSample(QRectF(QPointF(0, 0), QSizeF(c.target)), sampleOf(picture));
        QImage const drawn = read(*out);
        EXPECT_EQ(rgbaText(drawn.pixel(c.red)), rgbaText(qRgb(255, 0, 0))) << c.name;
        EXPECT_EQ(rgbaText(drawn.pixel(c.blue)), rgbaText(qRgb(0, 0, 255))) << c.name;
    }
}

// Checks at frame size that the reported rectangle and the pixels really covered agree, once for a
// turned picture that is fitted in and once for one drawn at its own size.
TEST_F(MetalPainterPictures, FullFrameSizesAndAffectedRectangles)
{
    QImage solid(QSize(1280, 720), QImage::Format_ARGB32);
    solid.fill(qRgb(0, 200, 100));
    auto const sample = sampleOf(solid);

    // A quarter turn shows the picture 405 wide and 720 high, centred.
    auto const out = target(QSize(1280, 720));
    metal::TexturePainter painter(m_context.get(), out.get());
    LayerTransform turned;
    turned.rotation = core::video::Rotation::Rotate90;
    painter.setLayerTransform(turned);
    QRect affected;
    painter.drawSample(QRectF(0, 0, 1280, 720), sample, &affected);
    // Turned, the picture is 720 high and 720 x 720 / 1280 = 405 wide. Centred it starts at (1280
    // - 405) / 2 = 437.5 and is reported as columns 438 to 842, both included, which is again 405.
    EXPECT_EQ(affected, QRect(QPoint(438, 0), QPoint(842, 719)));
    QImage const drawn = read(*out);
    int first = -1;
    int covered = 0;
    // Finds the covered columns in the middle row by their alpha, as the cleared parts on both
    // sides are transparent.
    for (int x = 0; x < 1280; ++x) {
        if (qAlpha(drawn.pixel(x, 360)) != 255)
            continue;
        if (first < 0)
            first = x;
        ++covered;
    }
    EXPECT_EQ(covered, 405);
    // The edges lie on pixel centres (437.5 and 842.5): the rasteriser's rule takes one of the two.
    EXPECT_TRUE(first == 437 || first == 438) << first;
    // The middle of the 405 columns, checked in the top and the bottom row to show that the
    // picture fills the whole height.
    EXPECT_EQ(qAlpha(drawn.pixel(first + 202, 0)), 255);
    EXPECT_EQ(qAlpha(drawn.pixel(first + 202, 719)), 255);

    // 640 x 360 unscaled into (100, 50, 640 x 360) of the frame.
    auto const frame = target(QSize(1280, 720));
    // The same painter goes on with another target. Its transform stays in force, so the quarter
    // turn has to be taken back with a default one.
    painter.resetTexture(frame.get());
    painter.setLayerTransform(LayerTransform());
    QImage half(QSize(640, 360), QImage::Format_ARGB32);
    half.fill(qRgb(255, 255, 0));
    painter.drawSample(QRectF(100, 50, 640, 360), sampleOf(half), &affected);
    // The last column is 100 + 640 - 1 = 739 and the last row 50 + 360 - 1 = 409. The pixels
    // checked below lie just inside and just outside these borders.
    EXPECT_EQ(affected, QRect(QPoint(100, 50), QPoint(739, 409)));
    QImage const framed = read(*frame);
    EXPECT_EQ(qAlpha(framed.pixel(99, 200)), 0);
    EXPECT_EQ(qAlpha(framed.pixel(100, 50)), 255);
    EXPECT_EQ(qAlpha(framed.pixel(739, 409)), 255);
    EXPECT_EQ(qAlpha(framed.pixel(740, 409)), 0);
    EXPECT_EQ(qAlpha(framed.pixel(739, 410)), 0);
}

TEST_F(MetalPainterPictures, WhatDrawsNothing)
{
    auto const out = target(QSize(16, 16), QColor(1, 2, 3));
    metal::TexturePainter painter(m_context.get(), out.get());
    QImage picture(QSize(16, 16), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    // An odd rectangle that no draw here would report, so that any write to it is noticed.
    QRect affected(1, 2, 3, 4);
    // No sample, an empty rectangle, samples of the other back-ends (a picture in main memory, another back-end's
    // texture): nothing, and the rectangle is left alone.
    metal_engine_fixture::ForeignTexture foreign;
    painter.drawSample(QRectF(0, 0, 16, 16), nullptr, &affected);
    painter.drawSample(QRectF(0, 0, 0, 16), sampleOf(picture), &affected);
    painter.drawSample(QRectF(0, 0, 16, 16), std::make_shared<core::media::ImageSample>(picture), &affected);
    painter.drawSample(QRectF(0, 0, 16, 16), std::make_shared<core::media::TextureSample>(&foreign, false),
                       QRectF(0, 0, 8, 8), &affected);
    EXPECT_EQ(affected, QRect(1, 2, 3, 4));
    // The mark for clearing is still there, so none of the refused draws even started on the
    // target.
    EXPECT_TRUE(out->isNeedClearing());
    // Another back-end's texture, or none, leaves the target as it was.
    painter.resetTexture(nullptr);
    EXPECT_EQ(painter.target(), out.get());
    painter.resetTexture(&foreign);
    EXPECT_EQ(painter.target(), out.get());

    // A function whose shader the library lacks is invalid and draws nothing, frame after frame; the missing shader
    // is logged once, not once a frame.
    MissingFunction missing(m_context.get(), nullptr);
    TestFilter filter;
    filter.frame = &missing;
    LayerTransform transform;
    transform.gpuLayerTransform = &filter;
    painter.setLayerTransform(transform);
    // The target is still marked and the rectangle untouched from before, so the checks below
    // cover these three frames as well.
    auto const records = test_support::recordsLoggedBy([&] {
        for (int frame = 0; frame < 3; ++frame)
            painter.drawSample(QRectF(0, 0, 16, 16), sampleOf(picture), &affected);
    });
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(affected, QRect(1, 2, 3, 4));
    EXPECT_TRUE(out->isNeedClearing());
    // An assertion, because the checks after it read the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().level, "ERROR");
    EXPECT_NE(records.front().text.find("noSuchShader"), std::string::npos) << records.front().text;
}

// For each effect the same layer is drawn twice, by the painter and in main memory, and the two
// pictures are compared. A case holds both ways of drawing and says where its edges are.
TEST_F(MetalPainterPictures, LayerEffectsMatchTheSoftwareBackEnd)
{
    QSize const size(160, 90);
    QImage const background = checkerBackground(size);
    QImage const picture = plasma(size);
    QImage const screen = greenScreen(size);
    Palette palette;
    palette.brightness = 20;
    palette.contrast = 30;
    palette.saturation = -40;
    palette.redIntensity = 10;
    float const radius = 0.3f;
    // Blur 0 keys pixel by pixel, as both back-ends then do alike. With 4, the key's default, the software key
    // averages a box of 9 x 9 pixels and this one the cross of 2 x 4 + 1 samples two pixels apart: they agree away
    // from the figure, and on the ring of two pixels either side of its border they part on about a fifth of the
    // pixels (up to two in five allowed): the software key leaves a green pixel outside some stretches of the
    // border and takes one inside others.
    auto nearFigure = [](int reach) {
        // Gives a band on both sides of the figure's border. With a reach of 2 it takes columns 38
        // to 41 and 118 to 121 and the rows likewise: 84 x 50 minus 76 x 42, or 1008 pixels.
        return [reach](int x, int y) {
            return kFigure.adjusted(-reach, -reach, reach, reach).contains(x, y) &&
                   !kFigure.adjusted(reach, reach, -reach, -reach).contains(x, y);
        };
    };
    double const blurredRingShare = 0.4;
    auto nearCorner = [size, radius](int x, int y) {
        // Half of the shorter side times the radius is 0.3 x 90 x 0.5 = 13.5, rounded up to 14,
        // plus 3 for the smoothing: squares of 17 pixels in the four corners count as edges.
        int const r = int(std::ceil(radius * std::min(size.width(), size.height()) * 0.5)) + 3;
        int const dx = std::min(x, size.width() - 1 - x);
        int const dy = std::min(y, size.height() - 1 - y);
        return dx < r && dy < r;
    };
    struct Case
    {
        char const* name;
        // A reference to one of the pictures above, which therefore have to outlive the table.
        QImage const& picture;
        std::function<void(VideoLayerPainter&, chromakey::Chromakey&)> gpu;
        std::function<QImage()> software;
        // Left empty where the two pictures should agree everywhere, which holds the whole picture
        // to the strict tolerance.
        std::function<bool(int, int)> edge;
        double edgeShare = kEdgeOutlierShare;
    };
    auto keyed = [&](chromakey::Chromakey& key) {
        // The key writes its alpha into the image it gets, so it works on a converted copy and the
        // screen stays as it was for the cases that follow.
        QImage image = screen.convertToFormat(QImage::Format_ARGB32);
        key.apply(nullptr, &image);
        return softwareOver(background, image);
    };
    Case const cases[] = {
        {"palette",
         picture,
         [&](VideoLayerPainter& l, chromakey::Chromakey&) { l.processPalette(palette, true); },
         [&] {
             QImage adjusted = premultiplied(picture);
             core::video::applyPalette(&adjusted, adjusted.rect(), palette);
             return softwareOver(background, adjusted);
         },
         {}},
        {"opacity_50",
         picture,
         [](VideoLayerPainter& l, chromakey::Chromakey&) { l.processOpacity(50, true); },
         [&] { return softwareOver(background, picture, [](QPainter& p) { p.setOpacity(0.5); }); },
         {}},
        {"rounded_corners", picture,
         [&](VideoLayerPainter& l, chromakey::Chromakey&) {
             l.processRoundedCorners(radius, QRectF(0, 0, 1, 1), true);
         },
         [&] {
             return softwareOver(background, picture, [&](QPainter& p) {
                 QRectF const clip(QPointF(0, 0), QSizeF(size));
                 // The same measure the layer's radius uses: a fraction of half the shorter side,
                 // here 13.5 pixels.
                 qreal const r = radius * std::min(clip.width(), clip.height()) * 0.5;
                 QPainterPath path;
                 path.addRoundedRect(clip, r, r, Qt::AbsoluteSize);
                 p.setRenderHint(QPainter::Antialiasing, true);
                 p.setClipPath(path);
             });
         },
         nearCorner},
        {"hsl_key",
         screen,
         [](VideoLayerPainter& l, chromakey::Chromakey& key) {
             // The radius has to be set before processChromakey, which is the call that hands it
             // to the layer.
             key.setBlurRadius(0);
             l.processChromakey(key, true);
         },
         [&] {
             // The software side builds a key of its own with the same settings, so nothing the
             // layer's side did to the shared one can reach it.
             auto key = std::make_unique<chromakey::Chromakey>(nullptr);
             key->installAlgorithmSettings(std::make_shared<test_support::GreenKeySettings>());
             key->setSetupMode(chromakey::SetupMode::picker);
             key->setBlurRadius(0);
             key->setEnabled(true);
             return keyed(*key);
         },
         {}},
        {"hsl_key_blurred", screen,
         [](VideoLayerPainter& l, chromakey::Chromakey& key) { l.processChromakey(key, true); },
         [&] {
             auto key = std::make_unique<chromakey::Chromakey>(nullptr);
             key->installAlgorithmSettings(std::make_shared<test_support::GreenKeySettings>());
             key->setSetupMode(chromakey::SetupMode::picker);
             key->setEnabled(true);
             return keyed(*key);
         },
         nearFigure(2), blurredRingShare},
        {"yuv_key",
         screen,
         [](VideoLayerPainter& l, chromakey::Chromakey& key) {
             key.setBlurRadius(0);
             key.installAlgorithmSettings(std::make_shared<test_support::YuvGreenKeySettings>());
             // Installing the settings alone is not enough here: the key already holds HSL
             // settings from the loop below and has to be told which kind to use.
             key.setAlgorithmType(chromakey::AlgorithmType::yuv_ellipsoid);
             l.processChromakey(key, true);
         },
         [&] {
             auto key = std::make_unique<chromakey::Chromakey>(nullptr);
             key->installAlgorithmSettings(std::make_shared<test_support::YuvGreenKeySettings>());
             key->setAlgorithmType(chromakey::AlgorithmType::yuv_ellipsoid);
             key->setSetupMode(chromakey::SetupMode::picker);
             key->setBlurRadius(0);
             key->setEnabled(true);
             return keyed(*key);
         },
         {}},
    };
    for (Case const& c : cases) {
        // A new key and a new layer for each case, so no blur, algorithm or effect carries over to
        // the next one.
        auto key = std::make_unique<chromakey::Chromakey>(nullptr);
        key->installAlgorithmSettings(std::make_shared<test_support::GreenKeySettings>());
        key->setSetupMode(chromakey::SetupMode::picker);
        key->setEnabled(true);
        VideoLayerPainter layer(m_context.get());
        c.gpu(layer, *key);
        QImage const gpu = drawnOver(background, c.picture, &layer);
        QImage const software = c.software();
        // Kept before the check, so the pictures of a failing case can be looked at too.
        keepPictures(QString::fromLatin1(c.name), gpu, software);
        EXPECT_TRUE(alike(gpu, software, c.edge, c.edgeShare)) << c.name;
    }
}

// Looks at one pixel of the green and one of the figure, with the key's default blur; both lie
// well away from the figure's border, so the blur does not reach them.
TEST_F(MetalPainterPictures, KeyedLayerShowsTheBackgroundThroughTheKeyColour)
{
    // The comparison above could pass with both back-ends keying nothing: here the keyed pixels are checked.
    QSize const size(160, 90);
    QImage const background = checkerBackground(size);
    auto key = std::make_unique<chromakey::Chromakey>(nullptr);
    key->installAlgorithmSettings(std::make_shared<test_support::GreenKeySettings>());
    key->setSetupMode(chromakey::SetupMode::picker);
    key->setEnabled(true);
    VideoLayerPainter layer(m_context.get());
    layer.processChromakey(*key, true);
    QImage const gpu = drawnOver(background, greenScreen(size), &layer);
    // Pure green lies here, so the background's (40, 50, 70) has to show through.
    EXPECT_LE(channelDistance(gpu.pixel(10, 10), background.pixel(10, 10)), 2);
    // This pixel belongs to the figure and has to keep its own (90, 30, 20): a key that takes
    // everything would fail here.
    EXPECT_LE(channelDistance(gpu.pixel(60, 40), greenScreen(size).pixel(60, 40)), 2);
}

TEST_F(MetalPainterPictures, ShrinkingKeyTakesTheFiguresRim)
{
    // The figure's colours are far from green: only a key that shrinks the contours takes its outermost pixels.
    class ShrinkingGreenKeySettings : public test_support::GreenKeySettings
    {
    public:
        explicit ShrinkingGreenKeySettings(int radius) : m_radius(radius) {}
        int shrinkCountours() const override { return m_radius; }

    private:
        // Fixed when the settings are made, so each step installs new ones in a new key.
        int const m_radius;
    };
    QSize const size(160, 90);
    QImage const background = checkerBackground(size);
    QImage const screen = greenScreen(size);
    // The leftmost column of the figure, with green right beside it. The second point lies four
    // pixels further in, beyond the reach of a shrink of 2.
    QPoint const rim(kFigure.left(), kFigure.center().y());
    QPoint const inside(kFigure.left() + 4, kFigure.center().y());
    struct Step
    {
        int shrink;
        bool rimKeyed;
    };
    // One after the other on the same layer, so that the layer changes its variant both ways.
    Step const steps[] = {{0, false}, {2, true}, {0, false}};
    VideoLayerPainter layer(m_context.get());
    for (Step const& s : steps) {
        auto key = std::make_unique<chromakey::Chromakey>(nullptr);
        key->installAlgorithmSettings(std::make_shared<ShrinkingGreenKeySettings>(s.shrink));
        key->setSetupMode(chromakey::SetupMode::picker);
        // Without blur the alpha at the rim depends on the shrinking alone and not on the green
        // pixels next to it.
        key->setBlurRadius(0);
        key->setEnabled(true);
        // The key of the step before is gone by now; the new one brings its shrink to the same
        // layer, which has to change shaders from 0 to 2 and back again.
        layer.processChromakey(*key, true);
        QImage const gpu = drawnOver(background, screen, &layer);
        // With a shrink of 2 the rim has gone and the background shows; with 0 the figure's own
        // colour has to be there, also after the layer has shrunk once.
        QRgb const expected = s.rimKeyed ? background.pixel(rim) : screen.pixel(rim);
        EXPECT_LE(channelDistance(gpu.pixel(rim), expected), 2) << s.shrink;
        EXPECT_LE(channelDistance(gpu.pixel(inside), screen.pixel(inside)), 2) << s.shrink;
        EXPECT_LE(channelDistance(gpu.pixel(10, 10), background.pixel(10, 10)), 2) << s.shrink;
    }
}

// Draws the noise twice with values that differ only in the progress, so that subtracting the two
// pictures leaves the bright band.
TEST_F(MetalPainterPictures, NoiseBandFollowsTheProgress)
{
    QSize const size(64, 64);
    auto drawNoise = [&](float progress) {
        FixedNoise noise(m_context.get(), nullptr);
        // The same number for both draws gives the same grain, without which the pixels outside
        // the bands could not be compared exactly.
        noise.parameters.random = 0.37f;
        noise.parameters.glow = 0.15f;
        noise.parameters.progress = progress;
        TestFilter filter;
        filter.noise = &noise;
        auto const out = target(size);
        // The filter goes straight into this painter's drawNoise, with no layer transform in
        // between.
        metal::Painter painter(m_context.get(), out.get());
        QRect affected;
        painter.drawNoise(QRectF(QPointF(0, 0), QSizeF(size)), &filter, &affected);
        EXPECT_EQ(affected, QRect(QPoint(0, 0), size));
        return read(*out);
    };
    // The band is 0.2 high and ends at 1 - progress, v downwards: rows 32 to 44 at 0.3, 6 to 18 at 0.7.
    QImage const low = drawNoise(0.3f);
    QImage const high = drawNoise(0.7f);
    auto inBand = [](int row, float progress) {
        // Measured at the pixel's centre: row 32 gives 32.5 / 64, about 0.508, inside the band
        // from 0.5 to 0.7, while row 45 gives about 0.711 and lies outside.
        double const v = (row + 0.5) / 64.0;
        return v >= 1.0 - progress - 0.2 && v < 1.0 - progress;
    };
    int brighterLow = 0, brighterHigh = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            QRgb const a = low.pixel(x, y);
            QRgb const b = high.pixel(x, y);
            // Assertions, so that a wrong picture stops at its first bad pixel and does not report
            // thousands of them.
            ASSERT_EQ(qAlpha(a), 255);
            ASSERT_EQ(qRed(a), qGreen(a));
            ASSERT_EQ(qRed(a), qBlue(a));
            ASSERT_LE(qRed(a), 45) << x << ", " << y;
            int const d = qRed(a) - qRed(b);
            // The bands at 0.3 and 0.7 share no row, so this means a row outside both, where the
            // two pictures have to be the same.
            if (inBand(y, 0.3f) == inBand(y, 0.7f)) {
                ASSERT_EQ(d, 0) << x << ", " << y;
            } else if (inBand(y, 0.3f)) {
                // Equal is allowed: where the noise is so dark that it is cut at black, the band
                // may add nothing that can be seen.
                ASSERT_GE(d, 0) << x << ", " << y;
                brighterLow += d >= 6;
            } else {
                ASSERT_LE(d, 0) << x << ", " << y;
                brighterHigh += d <= -6;
            }
        }
    }
    // Most band pixels are bright enough not to be cut at black.
    EXPECT_GT(brighterLow, 13 * 64 / 2);
    EXPECT_GT(brighterHigh, 13 * 64 / 2);
}

// Draws noise through the layer's own noise function, which has to carry opacity and corners just
// as the frame function does.
TEST_F(MetalPainterPictures, LayerNoiseTakesTheLayersEffects)
{
    QSize const size(48, 32);
    VideoLayerPainter layer(m_context.get());
    layer.processOpacity(50, true);
    layer.processRoundedCorners(0.5f, QRectF(0, 0, 1, 1), true);
    auto const out = target(size);
    metal::TexturePainter painter(m_context.get(), out.get());
    LayerTransform transform;
    transform.gpuLayerTransform = &layer;
    painter.setLayerTransform(transform);
    QRect affected;
    // No filter is passed here; the painter finds the layer in the transform it was given.
    painter.drawNoise(QRectF(QPointF(0, 0), QSizeF(size)), &affected);
    EXPECT_EQ(affected, QRect(QPoint(0, 0), size));
    ASSERT_NE(layer.drawNoiseFunction(), nullptr);
    EXPECT_EQ(layer.drawNoiseFunction()->fragmentShaderName().toStdString(), "fragmentShaderNoiseWithRoundedCorners");
    QImage const drawn = read(*out);
    // The corner radius is 0.5 x 32 x 0.5 = 8 pixels, so the outermost pixel lies well outside the
    // curve.
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0) << "the corner is cut";
    // Half of 255 is 127.5, which may be rounded either way.
    EXPECT_NEAR(qAlpha(drawn.pixel(24, 16)), 128, 1) << "half opacity";
    int distinct = 0;
    // Counts changes between neighbours along the middle row. More than 12 of the 47 pairs have to
    // differ, which a flat colour or a few steps would not reach.
    for (int x = 1; x < size.width(); ++x)
        distinct += drawn.pixel(x, 16) != drawn.pixel(x - 1, 16);
    EXPECT_GT(distinct, size.width() / 4) << "noise, not a flat grey";
}

TEST_F(MetalPainterPictures, BackgroundPictureIsLoadedOncePerPath)
{
    // Holds the picture for the test, so the folder has to stay until the last setBackground.
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "background.png").string());
    QImage picture(QSize(24, 12), QImage::Format_ARGB32);
    picture.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(picture.save(path));

    VideoLayerPainter layer(m_context.get());
    layer.setBackground(path);
    auto const loaded = layer.background();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), QSize(24, 12));
    layer.setBackground(path);
    // The same path again has to give the same background object, not a second one with equal
    // pixels.
    EXPECT_EQ(layer.background(), loaded);
    layer.setBackground(path + QStringLiteral(".missing"));
    // A path that cannot be loaded takes the old background away and does not leave it showing.
    EXPECT_EQ(layer.background(), nullptr);
    // The background's own transform brings none of the layer's effects.
    layer.processOpacity(10, true);
    auto* const plain = dynamic_cast<metal::IPainterFilter*>(layer.backgroundTransform());
    ASSERT_NE(plain, nullptr);
    // Both pointers are brought to the shared base type first, since only then do they tell
    // whether it is the same object.
    EXPECT_NE(static_cast<core::video::render::IGpuLayerTransform*>(plain), &layer);
    EXPECT_EQ(plain->drawFrameFunction(), nullptr);
}

// Goes the way a caller would that knows only the factory's interfaces; the casts are there to
// check which classes stand behind them.
TEST_F(MetalPainterPictures, FactoryMakesThePainters)
{
    std::shared_ptr<core::video::render::IFactory> const factory = m_context->factory();
    ASSERT_NE(factory, nullptr);
    auto const out = target(QSize(8, 8));
    std::unique_ptr<core::video::IPainter> const painter(factory->createPainter(out.get()));
    auto* const texturePainter = dynamic_cast<metal::TexturePainter*>(painter.get());
    ASSERT_NE(texturePainter, nullptr);
    EXPECT_EQ(texturePainter->target(), out.get());

    auto const transform = factory->createGpuLayerTransform(m_context.get());
    // The transform keeps owning the layer; this is only a second view of it, for the calls the
    // interface does not have.
    auto* const layer = dynamic_cast<VideoLayerPainter*>(transform.get());
    ASSERT_NE(layer, nullptr);
    // Each layer has one of its own.
    EXPECT_NE(factory->createGpuLayerTransform(m_context.get()), transform);
    // Drawn through the factory's painter with the factory's transform.
    layer->processOpacity(50, true);
    LayerTransform placed;
    placed.gpuLayerTransform = layer;
    painter->setLayerTransform(placed);
    QImage white(QSize(8, 8), QImage::Format_ARGB32);
    white.fill(Qt::white);
    painter->drawSample(QRectF(0, 0, 8, 8), sampleOf(white));
    // White at 50 percent over a transparent target ends with an alpha near 128, which shows that
    // the factory's painter does use the factory's layer.
    EXPECT_NEAR(qAlpha(read(*out).pixel(4, 4)), 128, 1);
}

} // namespace metal_painter_pictures_test
