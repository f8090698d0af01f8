// The software back-end: engine, context and factory, the converters' behaviour around a conversion (targets,
// callbacks, the frames they refuse) and the blur painter.

#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/paint/blur.h"
#include "libcore/video/render/cpu_color_converters.h"
#include "libcore/video/render/cpu_engine.h"
#include "libcore/video/render/cpu_factory.h"
#include "libcore/video/render/cpu_image_converter.h"
#include "tests/libcore/video/render/memory_frame.h"
#include "tests/support/frame_compare.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using core::media::ImageSample;
using core::media::IVideoSample;
using core::media::PixelFormat;
using core::video::render::CpuEngine;
using core::video::render::IContext;
using core::video::render::IConverter;
using core::video::render::IFactory;
using core::video::render::IUploadFrame;
using render_test::MemoryFrame;

namespace {

// Hands ownership of the raw pointer from getCpuImageConverter to the caller. The result is null
// for a format without a software converter, which the planar-format test relies on to skip such
// formats. Without a callback the converted sample has to be fetched with checkUploaded().
std::unique_ptr<IConverter> converterFor(PixelFormat format, core::media::IVideoSampleCallback* callback = nullptr)
{
    return std::unique_ptr<IConverter>(core::video::render::getCpuImageConverter(format, callback));
}

// The cast is unchecked, so the sample must really be an ImageSample and not null. The reference
// points into the sample and lasts as long as the sample does.
QImage& imageOf(std::shared_ptr<IVideoSample> const& sample)
{
    return static_cast<ImageSample&>(*sample).image();
}

// Remembers what it is handed, and whether the converter had returned by then.
class DeliveryRecorder : public core::media::IVideoSampleCallback
{
public:
    // Storing the shared pointer keeps the delivered sample alive after run() returns, so a test
    // can still look at its image. The flag is copied at the moment of delivery; reading inRun
    // later would tell nothing about when the call came.
    void onSampleConverted(std::shared_ptr<IVideoSample> const& sample) override
    {
        samples.push_back(sample);
        deliveredDuringRun.push_back(inRun);
    }

    std::vector<std::shared_ptr<IVideoSample>> samples;
    std::vector<bool> deliveredDuringRun;
    // Set and cleared by the test around run(); the converter knows nothing of it.
    bool inRun = false;
};

// A 4 x 2 UYVY frame: a white pair and a black pair over a pure red pair and a mid-grey pair (BT.601 limited).
QByteArray uyvyBytes()
{
    // Each group of four bytes is U, Y, V, Y and covers two pixels that share one chroma pair. For
    // the red pair Y = 81 and V = 240 give 1.164 * (81 - 16) + 1.596 * (240 - 128), about 254 for
    // red. For the grey pair Y = 126 gives 1.164 * 110, about 128, in all three channels.
    std::uint8_t const bytes[] = {128, 235, 128, 235, 128, 16,  128, 16, //
                                  90,  81,  240, 81,  128, 126, 128, 126};
    // QByteArray copies the bytes here, so the local array may go out of scope.
    return QByteArray(reinterpret_cast<char const*>(bytes), sizeof bytes);
}

// ----- Engine, context and factory

TEST(CpuEngine, MakesHealthySoftwareContextsOnAnyAdapter)
{
    CpuEngine engine;
    EXPECT_EQ(engine.type(), core::video::render::Type::Software);
    EXPECT_EQ(engine.mainAdapterId(), 0);
    // Holding the last factory keeps it alive into the next round. Were it freed, a new factory
    // could land at the same address and the inequality check below would fail without cause.
    std::shared_ptr<IFactory> previousFactory;
    // The adapter number is accepted and ignored: 1, -1 and 7 name no special device, and the
    // context still reports adapter 0 for each of them.
    for (int adapter : {0, 1, -1, 7}) {
        SCOPED_TRACE(adapter);
        std::shared_ptr<IContext> const context = engine.createContext(adapter);
        ASSERT_TRUE(context);
        EXPECT_TRUE(context->isHealthy());
        EXPECT_EQ(context->type(), core::video::render::Type::Software);
        EXPECT_FALSE(context->isGpuAccelerated());
        EXPECT_EQ(context->adapterId(), 0);
        EXPECT_TRUE(context->makeCurrent());
        // These two calls return nothing to check. The test passes them when they come back
        // without an exception or a crash, even with no thread given.
        context->doneCurrent();
        context->moveToThread(nullptr);

        std::shared_ptr<IFactory> const factory = context->factory();
        ASSERT_TRUE(factory);
        // Asking repeatedly must give the same object, so callers may call factory() whenever they
        // need it instead of keeping the result.
        EXPECT_EQ(context->factory(), factory);
        EXPECT_EQ(context->factory(), factory);
        EXPECT_EQ(factory->context(), context.get());
        // Every context has a factory of its own.
        EXPECT_NE(factory, previousFactory);
        previousFactory = factory;
    }
}

TEST(CpuFactory, HasNoGpuObjectsAndASoftwareBlurPainter)
{
    // The engine is a temporary that dies at the end of this statement, so a context and its
    // factory must work without the engine that made them.
    std::shared_ptr<IContext> const context = CpuEngine().createContext(0);
    std::shared_ptr<IFactory> const factory = context->factory();
    // Null is the answer for "this back-end has none", so callers have to test these results
    // before use.
    EXPECT_EQ(factory->createDownloader(), nullptr);
    EXPECT_EQ(factory->createPixelDownloader(), nullptr);
    EXPECT_EQ(factory->createUploader(), nullptr);
    EXPECT_EQ(factory->createTransitionRenderer(), nullptr);
    EXPECT_EQ(factory->createPainter(nullptr), nullptr);
    EXPECT_FALSE(factory->createGpuLayerTransform(context.get()));
    std::unique_ptr<core::video::render::IBlurPainter> const blur(factory->createBlurPainter());
    // A dynamic_cast of null is null too, so this one check covers both a missing painter and a
    // painter of another type.
    EXPECT_NE(dynamic_cast<core::video::paint::Blur*>(blur.get()), nullptr);
}

TEST(CpuFactory, MakesPremultipliedImageSamplesOverTheCallersPixels)
{
    std::shared_ptr<IContext> const context = CpuEngine().createContext(0);
    std::shared_ptr<IFactory> const factory = context->factory();

    // Each pixel has alpha 0x80 and colours no greater than that, as a premultiplied format
    // demands. The vector has to outlive the sample, which uses this memory directly.
    std::vector<std::uint32_t> pixels(6 * 4, 0x80402010u);
    std::unique_ptr<IVideoSample> const wrapped(
        factory->createSample(6, 4, reinterpret_cast<char const*>(pixels.data())));
    ASSERT_EQ(wrapped->m_sampleType, core::media::VideoSampleType::Image);
    QImage const& wrappedImage = static_cast<ImageSample&>(*wrapped).image();
    EXPECT_EQ(wrappedImage.size(), QSize(6, 4));
    EXPECT_EQ(wrappedImage.format(), QImage::Format_ARGB32_Premultiplied);
    // Equal addresses prove that the pixels were wrapped and not copied. constBits() is used
    // because bits() would detach an image whose data is shared or read-only and so change the
    // address.
    EXPECT_EQ(wrappedImage.constBits(), reinterpret_cast<uchar const*>(pixels.data()));
    EXPECT_EQ(wrapped->format(), PixelFormat::ARGB32_Premultiplied);

    // With a null pixel pointer the sample gets memory of its own. Only its presence is checked,
    // not what the pixels hold.
    std::unique_ptr<IVideoSample> const fresh(factory->createSample(1280, 720, nullptr));
    QImage const& freshImage = static_cast<ImageSample&>(*fresh).image();
    EXPECT_EQ(freshImage.size(), QSize(1280, 720));
    EXPECT_EQ(freshImage.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_NE(freshImage.constBits(), nullptr);
}

TEST(CpuFactory, SamplesOfImagesShareTheirPixelsAndKeepThemAlive)
{
    std::shared_ptr<IContext> const context = CpuEngine().createContext(0);
    std::unique_ptr<IVideoSample> sample;
    uchar const* pixels = nullptr;
    {
        // The inner scope destroys this image before the checks, leaving the sample as the holder
        // of the pixels.
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(200, 100, 50));
        // The address is kept for comparison only; it stays valid because the sample shares the
        // image's data before the image goes away.
        pixels = image.constBits();
        sample.reset(context->factory()->createSample(image));
    }
    // The image the caller passed is gone; the sample still holds the same pixels.
    QImage const& image = static_cast<ImageSample&>(*sample).image();
    EXPECT_EQ(image.constBits(), pixels);
    EXPECT_EQ(image.pixel(7, 7), QColor(200, 100, 50).rgb());
    // An indexed image is refused with an exception instead of being converted or giving a null
    // sample.
    EXPECT_THROW(context->factory()->createSample(QImage(8, 8, QImage::Format_Indexed8)), std::invalid_argument);
}

TEST(CpuFactory, ConvertsTheTableFormatsOnlyAndNamesThemInTheConverter)
{
    std::shared_ptr<IContext> const context = CpuEngine().createContext(0);
    std::vector<PixelFormat> const convertible{PixelFormat::ARGB32, PixelFormat::BGRX, PixelFormat::VUY2,
                                               PixelFormat::I420,   PixelFormat::NV12, PixelFormat::UYVY,
                                               PixelFormat::UYVA};
    std::vector<PixelFormat> formats = core::media::allFormats();
    // Unknown and a value outside the enumeration join the list, so both the lookup and
    // formatToString have to cope with a format they do not know.
    formats.push_back(PixelFormat::Unknown);
    formats.push_back(PixelFormat(99));
    for (PixelFormat format : formats) {
        SCOPED_TRACE(core::media::formatToString(format).toStdString());
        std::unique_ptr<IConverter> const converter(context->factory()->createImageConverter(
            context.get(), format, core::media::YUVColorSpace::Default, nullptr));
        bool const expected = std::find(convertible.begin(), convertible.end(), format) != convertible.end();
        // The comparison works both ways: a missing converter fails, and so does one for a format
        // that is not listed above. It is an ASSERT because the lines below use the pointer.
        ASSERT_EQ(bool(converter), expected);
        if (!converter) {
            continue;
        }
        EXPECT_EQ(converter->converterFormat().getFormat(), format);
        EXPECT_EQ(converter->converterFormat().textureFormat(), 6u);
        EXPECT_TRUE(converter->supportsFormat(format));
        // VUY2 and UYVY share a layout but each converter is made for one name.
        EXPECT_FALSE(converter->supportsFormat(format == PixelFormat::UYVY ? PixelFormat::VUY2 : PixelFormat::UYVY));
        // A new converter is ready for a frame and has nothing outstanding before its first run.
        EXPECT_TRUE(converter->canUploadMore());
        EXPECT_FALSE(converter->hasPendingUploads());
    }
}

// ----- Converting

TEST(CpuImageConverter, TurnsA4x2UyvyFrameIntoAnOpaqueImage)
{
    std::unique_ptr<IConverter> const converter = converterFor(PixelFormat::UYVY);
    // Calling init() first must do no harm, but run() does not depend on it: the other conversion
    // tests here go straight to run().
    converter->init();
    // The sample starts with an empty image, and run() has to give it its size and format.
    std::shared_ptr<IVideoSample> target = std::make_shared<ImageSample>();
    converter->run(std::make_shared<MemoryFrame>(PixelFormat::UYVY, 4, 2, 8, uyvyBytes()), target);
    // The converter hands back the very sample it was given, so the comparison is of pointers and
    // not of pixels.
    ASSERT_EQ(converter->checkUploaded(), target);

    QImage const& image = imageOf(target);
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
        }
    }
    // A difference of 3 per channel leaves room for rounding in the colour arithmetic while still
    // telling the four test colours apart.
    auto near = [](QRgb actual, int r, int g, int b) {
        return std::abs(qRed(actual) - r) <= 3 && std::abs(qGreen(actual) - g) <= 3 && std::abs(qBlue(actual) - b) <= 3;
    };
    EXPECT_TRUE(near(image.pixel(0, 0), 255, 255, 255));
    EXPECT_TRUE(near(image.pixel(3, 0), 0, 0, 0));
    // This is the second pixel of the red pair. It has its own luma byte but takes its chroma from
    // the group it shares with pixel (0, 1), so a wrong chroma step shows here.
    EXPECT_TRUE(near(image.pixel(1, 1), 255, 0, 0));
    EXPECT_TRUE(near(image.pixel(2, 1), 128, 128, 128));
}

TEST(CpuImageConverter, GivesUyvaFramesTheAlphaOfTheirAlphaPlane)
{
    // Two 4 x 2 frames with the same UYVY plane, one with an alpha plane behind it; an odd stride of 12 shows
    // that the alpha plane starts at stride x height and has rows of width bytes.
    QByteArray uyvy(24, char(0x55));
    for (int row = 0; row < 2; ++row) {
        // uyvyBytes() returns a temporary that lives until the end of this statement, long enough
        // for memcpy to read from it.
        std::memcpy(uyvy.data() + row * 12, uyvyBytes().constData() + row * 8, 8);
    }
    // The values include both ends of the range and the steps round the middle. Pixel (1, 1) takes
    // byte 24 + 1 * 4 + 1 = 29 of the buffer, which is alpha[5] = 254.
    std::uint8_t const alpha[] = {0, 1, 127, 128, 200, 254, 255, 9};
    // Appending to the copy detaches it: uyvy stays at 24 bytes while uyva grows to 32.
    QByteArray uyva = uyvy;
    uyva.append(reinterpret_cast<char const*>(alpha), sizeof alpha);

    std::shared_ptr<IVideoSample> opaque = std::make_shared<ImageSample>();
    std::shared_ptr<IVideoSample> keyed = std::make_shared<ImageSample>();
    // The converter is a temporary here, so the target's pixels must not depend on it once run()
    // has returned.
    converterFor(PixelFormat::UYVY)->run(std::make_shared<MemoryFrame>(PixelFormat::UYVY, 4, 2, 12, uyvy), opaque);
    converterFor(PixelFormat::UYVA)->run(std::make_shared<MemoryFrame>(PixelFormat::UYVA, 4, 2, 12, uyva), keyed);

    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            QRgb const colour = imageOf(opaque).pixel(x, y);
            QRgb const withAlpha = imageOf(keyed).pixel(x, y);
            EXPECT_EQ(qAlpha(withAlpha), alpha[y * 4 + x]) << x << "," << y;
            // The mask drops the alpha byte. The colour must come through unscaled by alpha: pixel
            // (0, 0) has alpha 0 and still carries the white of the opaque frame.
            EXPECT_EQ(withAlpha & 0xffffffu, colour & 0xffffffu) << x << "," << y;
        }
    }
}

TEST(CpuImageConverter, MakesTheTargetImageTheFramesSizeAndFormat)
{
    std::unique_ptr<IConverter> const converter = converterFor(PixelFormat::ARGB32);
    QByteArray const pixels(1280 * 720 * 4, char(0x7f));
    auto const frame = std::make_shared<MemoryFrame>(PixelFormat::ARGB32, 1280, 720, 1280 * 4, pixels);

    // Both the size and the format of this target are wrong for the frame, so its image has to be
    // replaced.
    std::shared_ptr<IVideoSample> target = std::make_shared<ImageSample>(QImage(640, 480, QImage::Format_RGB32));
    converter->run(frame, target);
    EXPECT_EQ(imageOf(target).size(), QSize(1280, 720));
    EXPECT_EQ(imageOf(target).format(), QImage::Format_ARGB32_Premultiplied);
    // The last pixel shows that the whole frame was copied. The ARGB32 bytes arrive as they were:
    // multiplying by alpha would have turned 0x7f into about 0x3f, as 127 * 127 / 255 is 63.
    EXPECT_EQ(imageOf(target).pixel(1279, 719), 0x7f7f7f7fu);

    // The same size in another format is converted; the right size and format keeps its memory.
    target = std::make_shared<ImageSample>(QImage(1280, 720, QImage::Format_RGB32));
    converter->run(frame, target);
    EXPECT_EQ(imageOf(target).format(), QImage::Format_ARGB32_Premultiplied);
    // The address is read without detaching, so a change after the next run can only come from the
    // converter. Reusing the memory spares an allocation per frame.
    uchar const* const memory = imageOf(target).constBits();
    converter->run(frame, target);
    EXPECT_EQ(imageOf(target).constBits(), memory);

    // A target that shares its pixels with another image gets its own before it is written.
    QImage const shared = imageOf(target);
    converter->run(
        std::make_shared<MemoryFrame>(PixelFormat::ARGB32, 1280, 720, 1280 * 4, QByteArray(1280 * 720 * 4, char(0x10))),
        target);
    // The copy must still show the earlier frame. Writing into the shared memory would have turned
    // it into 0x10101010 as well.
    EXPECT_EQ(shared.pixel(0, 0), 0x7f7f7f7fu);
    EXPECT_EQ(imageOf(target).pixel(0, 0), 0x10101010u);
}

TEST(CpuImageConverter, HandsEachSampleOverOnceThroughTheCallbackOrCheckUploaded)
{
    auto const frame = std::make_shared<MemoryFrame>(PixelFormat::UYVY, 4, 2, 8, uyvyBytes());

    // Declared before the converter and so destroyed after it, since the converter is handed a
    // plain pointer to it.
    DeliveryRecorder callback;
    std::unique_ptr<IConverter> const direct = converterFor(PixelFormat::UYVY, &callback);
    std::shared_ptr<IVideoSample> target = std::make_shared<ImageSample>();
    // The flag is up for the length of run() alone, so a recorded true means that the callback
    // came on the way through run() and not later.
    callback.inRun = true;
    direct->run(frame, target);
    callback.inRun = false;
    ASSERT_EQ(callback.samples.size(), 1u);
    EXPECT_EQ(callback.samples[0], target);
    EXPECT_TRUE(callback.deliveredDuringRun[0]);
    EXPECT_EQ(imageOf(callback.samples[0]).size(), QSize(4, 2));
    // A sample delivered through the callback is not kept for polling as well, otherwise a caller
    // using both would handle it twice.
    EXPECT_FALSE(direct->checkUploaded());

    std::unique_ptr<IConverter> const polled = converterFor(PixelFormat::UYVY);
    std::shared_ptr<IVideoSample> first = std::make_shared<ImageSample>();
    std::shared_ptr<IVideoSample> second = std::make_shared<ImageSample>();
    polled->run(frame, first);
    EXPECT_EQ(polled->checkUploaded(), first);
    // Collecting the sample empties the slot, so a second call returns null until another frame
    // has been run.
    EXPECT_FALSE(polled->checkUploaded());
    // One sample waits at most: a second run before collecting replaces the first.
    polled->run(frame, first);
    polled->run(frame, second);
    EXPECT_EQ(polled->checkUploaded(), second);
    EXPECT_FALSE(polled->checkUploaded());
    // Even an uncollected sample did not block the second run above, so the converter reports room
    // for more and nothing pending.
    EXPECT_TRUE(polled->canUploadMore());
    EXPECT_FALSE(polled->hasPendingUploads());
}

// ----- Frames the converters refuse

struct BadFrame
{
    // Also the source of the test's name. Two cases must still differ after every character other
    // than a letter or digit has become an underscore.
    char const* what;
    // The format the converter is made for, which may differ from the frame's own format; some
    // cases are about just that mismatch.
    PixelFormat converter;
    // A function and not a finished frame, so the frame is built when its case runs and not when
    // the list of cases is set up.
    std::function<std::shared_ptr<IUploadFrame>()> frame;
    char const* message; // a part of the error's text that names the reason
};

// GoogleTest finds this operator through the namespace of BadFrame and prints the description with
// a failing case, instead of a dump of the object's bytes.
std::ostream& operator<<(std::ostream& out, BadFrame const& c)
{
    return out << c.what;
}

// The byte count is given apart from the geometry so the two can disagree. The 2 GiB case claims
// 2^14 rows of 2^18 bytes, 2^32 in all, yet allocates 64. That product wraps to 0 in 32 bits, so
// it has to be worked out in a wider type to be refused for its size.
std::shared_ptr<IUploadFrame> memory(PixelFormat format, int width, int height, int stride, int byteCount)
{
    return std::make_shared<MemoryFrame>(format, width, height, stride, QByteArray(byteCount, char(0x40)));
}

// A frame whose plane records say where its planes lie.
std::shared_ptr<IUploadFrame> withPlanes(PixelFormat format, int width, int height, int stride, int byteCount,
                                         std::vector<std::size_t> const& offsets, std::vector<int> const& strides)
{
    auto frame = std::make_shared<MemoryFrame>(format, width, height, stride, QByteArray(byteCount, char(0x40)));
    // The two lists are read side by side, so strides needs at least as many entries as offsets.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        frame->addPlane(offsets[i], strides[i], height);
    }
    return frame;
}

std::shared_ptr<IUploadFrame> pixelBufferFrame(QSize size, PixelFormat format)
{
    // One context serves all the calls. It is made on first use and lives until the program ends,
    // so the samples made through it do not outlive it within a test.
    static std::shared_ptr<IContext> const context = CpuEngine().createContext(0);
    return std::shared_ptr<IUploadFrame>(context->factory()->createRawSample(size, format));
}

class CpuImageConverterRefuses : public testing::TestWithParam<BadFrame>
{
};

TEST_P(CpuImageConverterRefuses, FramesItCannotReadWithoutTouchingTheTarget)
{
    BadFrame const& c = GetParam();
    DeliveryRecorder callback;
    std::unique_ptr<IConverter> const converter = converterFor(c.converter, &callback);
    ASSERT_TRUE(converter);
    // The pixels are left unset because only the size and the address are compared. The target
    // shares this image's data, so a converter that asked for writable memory would detach it and
    // the address would change.
    QImage const before(3, 3, QImage::Format_ARGB32_Premultiplied);
    std::shared_ptr<IVideoSample> target = std::make_shared<ImageSample>(before);

    try {
        // Building the frame happens inside the try block too, so an invalid_argument from there
        // would be caught as well and then has to pass the message check.
        converter->run(c.frame(), target);
        // This failure does not end the test, so the checks on the target and the callback still
        // run. An exception of another type is not caught here and fails the test by itself.
        ADD_FAILURE() << "converted";
    } catch (std::invalid_argument const& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(imageOf(target).size(), QSize(3, 3));
    EXPECT_EQ(imageOf(target).constBits(), before.constBits());
    // A refused frame must leave no result on either path, neither through the callback nor
    // waiting to be polled.
    EXPECT_TRUE(callback.samples.empty());
    EXPECT_FALSE(converter->checkUploaded());
}

// The sizes follow from the layouts. A UYVY row of 5 pixels needs 3 pairs of 4 bytes, so 12; an
// NV12 chroma row of width 5 needs 3 pairs of 2 bytes, so 6. I420 at 4 x 2 takes 8 + 2 + 2 = 12
// bytes, and UYVA takes 16 + 8 = 24. The last row needs no padding: BGRX with a stride of 32 needs
// 32 + 16 = 48 bytes, not 64.
INSTANTIATE_TEST_SUITE_P(
    BadInput, CpuImageConverterRefuses,
    testing::Values(
        BadFrame{"no frame", PixelFormat::UYVY, [] { return std::shared_ptr<IUploadFrame>(); }, "no frame"},
        BadFrame{"zero width", PixelFormat::UYVY, [] { return memory(PixelFormat::UYVY, 0, 2, 8, 16); }, "at least 1"},
        BadFrame{"zero height", PixelFormat::ARGB32, [] { return memory(PixelFormat::ARGB32, 4, 0, 16, 16); },
                 "at least 1"},
        BadFrame{"negative width", PixelFormat::I420, [] { return memory(PixelFormat::I420, -4, 2, 4, 64); },
                 "at least 1"},
        BadFrame{"negative height", PixelFormat::NV12, [] { return memory(PixelFormat::NV12, 4, -2, 4, 64); },
                 "at least 1"},
        BadFrame{"stride below an ARGB32 row", PixelFormat::ARGB32,
                 [] { return memory(PixelFormat::ARGB32, 4, 2, 15, 64); },
                 "stride of 15 bytes is shorter than a row of 16"},
        BadFrame{"stride below a BGRX row", PixelFormat::BGRX, [] { return memory(PixelFormat::BGRX, 4, 2, 8, 64); },
                 "stride of 8 bytes is shorter than a row of 16"},
        BadFrame{"stride below a UYVY row", PixelFormat::UYVY, [] { return memory(PixelFormat::UYVY, 4, 2, 7, 64); },
                 "stride of 7 bytes is shorter than a row of 8"},
        BadFrame{"stride below the last pair of an odd UYVY row", PixelFormat::UYVY,
                 [] { return memory(PixelFormat::UYVY, 5, 2, 10, 64); },
                 "stride of 10 bytes is shorter than a row of 12"},
        BadFrame{"negative stride", PixelFormat::VUY2, [] { return memory(PixelFormat::VUY2, 4, 2, -8, 64); },
                 "stride of -8 bytes"},
        BadFrame{"stride below an I420 luma row", PixelFormat::I420,
                 [] { return memory(PixelFormat::I420, 4, 2, 3, 64); }, "luma stride of 3 bytes"},
        BadFrame{"NV12 of odd width with a stride of its luma row", PixelFormat::NV12,
                 [] { return memory(PixelFormat::NV12, 5, 2, 5, 64); },
                 "chroma stride of 5 bytes is shorter than a row of 6"},
        BadFrame{"stride below a UYVA row", PixelFormat::UYVA, [] { return memory(PixelFormat::UYVA, 4, 2, 6, 64); },
                 "stride of 6 bytes is shorter than a row of 8"},
        BadFrame{"UYVY buffer one byte short", PixelFormat::UYVY, [] { return memory(PixelFormat::UYVY, 4, 2, 8, 15); },
                 "needs 16 bytes and holds 15"},
        BadFrame{"I420 without its V plane", PixelFormat::I420,
                 [] { return memory(PixelFormat::I420, 4, 2, 4, 8 + 2); }, "needs 12 bytes and holds 10"},
        BadFrame{"NV12 without its chroma plane", PixelFormat::NV12,
                 [] { return memory(PixelFormat::NV12, 4, 2, 4, 8); }, "needs 12 bytes and holds 8"},
        BadFrame{"UYVA without its alpha plane", PixelFormat::UYVA,
                 [] { return memory(PixelFormat::UYVA, 4, 2, 8, 16); }, "needs 24 bytes and holds 16"},
        BadFrame{"padded BGRX whose last row is short", PixelFormat::BGRX,
                 [] { return memory(PixelFormat::BGRX, 4, 2, 32, 32 + 15); }, "needs 48 bytes and holds 47"},
        BadFrame{"no pixels at all", PixelFormat::ARGB32,
                 [] { return std::make_shared<MemoryFrame>(PixelFormat::ARGB32, 4, 2, 16, QByteArray()); }, "holds 0"},
        BadFrame{"a frame of another format", PixelFormat::UYVY, [] { return memory(PixelFormat::NV12, 4, 2, 4, 12); },
                 "in NV12 (17) with a converter for UYVY (20)"},
        BadFrame{"UYVY for the VUY2 converter", PixelFormat::VUY2,
                 [] { return memory(PixelFormat::UYVY, 4, 2, 8, 16); }, "in UYVY (20) with a converter for VUY2 (12)"},
        BadFrame{"an unknown format", PixelFormat::ARGB32, [] { return memory(PixelFormat(99), 4, 2, 16, 32); },
                 "(99) with a converter for ARGB32"},
        BadFrame{"a raw sample without a buffer", PixelFormat::ARGB32,
                 [] { return std::make_shared<core::media::RawFrameSample>(); }, "Unknown (0)"},
        BadFrame{"I420 that describes one plane only", PixelFormat::I420,
                 [] { return withPlanes(PixelFormat::I420, 4, 2, 4, 12, {0}, {4}); }, "has 1 of the 3 planes"},
        BadFrame{"NV12 whose chroma plane lies elsewhere", PixelFormat::NV12,
                 [] {
                     // Luma takes 4 * 2 = 8 bytes, so the chroma plane belongs at offset 8 and not
                     // 16. The 64-byte buffer is large enough either way, which leaves the
                     // position as the reason for refusal.
                     return withPlanes(PixelFormat::NV12, 4, 2, 4, 64, {0, 16}, {4, 4});
                 },
                 "plane 1 is not where"},
        BadFrame{"NV12 whose chroma plane has another stride", PixelFormat::NV12,
                 [] {
                     // Here the offset of 8 is right and the stride of 8 is not: the chroma rows
                     // have to use the frame's stride of 4.
                     return withPlanes(PixelFormat::NV12, 4, 2, 4, 64, {0, 8}, {4, 8});
                 },
                 "plane 1 is not where"},
        BadFrame{"a frame larger than 2 GiB", PixelFormat::ARGB32,
                 [] { return memory(PixelFormat::ARGB32, 1 << 16, 1 << 14, 1 << 18, 64); }, "larger than 2 GiB"}),
    [](testing::TestParamInfo<BadFrame> const& info) {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so "zero width"
        // becomes "zero_width".
        std::string name = info.param.what;
        // isalnum is undefined for negative values, which a plain char can have; hence the cast to
        // unsigned char.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// ----- The back-end's own pixel buffers at odd sizes

// Fills every plane of a buffer as planeLayout places it with one BT.601 limited-range colour: pure red, opaque.
void fillRed(std::uint8_t* data, PixelFormat format, int width, int height)
{
    // The same values as the red pair in uyvyBytes(), so a correct conversion gives nearly 255, 0,
    // 0.
    std::uint8_t const y = 81;
    std::uint8_t const u = 90;
    std::uint8_t const v = 240;
    std::vector<core::media::BufferPlane> const planes = core::media::planeLayout(format, width, height);
    for (std::size_t i = 0; i < planes.size(); ++i) {
        core::media::BufferPlane const& plane = planes[i];
        // The bytes of one row, repeated as often as the row holds them.
        std::vector<std::uint8_t> pattern{y};
        switch (format) {
        case PixelFormat::I420:
        case PixelFormat::IYUV:
            // Plane 0 keeps the luma pattern; plane 1 is U and plane 2 is V.
            pattern = i == 0 ? pattern : std::vector<std::uint8_t>{i == 1 ? u : v};
            break;
        case PixelFormat::YV12:
        case PixelFormat::YV16:
            // These formats store V before U. Swapping the two would turn the red into a different
            // colour.
            pattern = i == 0 ? pattern : std::vector<std::uint8_t>{i == 1 ? v : u};
            break;
        case PixelFormat::NV12:
            // One chroma plane with U and V in turn, U first: a row of 6 bytes reads 90, 240, 90,
            // 240, 90, 240.
            pattern = i == 0 ? pattern : std::vector<std::uint8_t>{u, v};
            break;
        case PixelFormat::UYVA:
            // Plane 0 holds the packed colour and plane 1 the alpha, filled with 255 to make the
            // picture opaque.
            pattern = i == 0 ? std::vector<std::uint8_t>{u, y, v, y} : std::vector<std::uint8_t>{255};
            break;
        default:
            // FAIL() returns from this function alone, which is why it has to return void. The
            // calling test is marked as failed but carries on with a buffer that is not fully
            // filled.
            FAIL() << "no colour for " << core::media::formatToString(format).toStdString();
        }
        for (unsigned row = 0; row < plane.rows; ++row) {
            // Widening the row number first makes the product with the stride a std::size_t, so it
            // cannot overflow 32 bits for large buffers.
            std::uint8_t* const start = data + plane.offset + std::size_t(row) * plane.stride;
            // Only the bytes that belong to the row are written. Any padding up to the stride
            // keeps what it held, so it need not look red.
            for (unsigned byte = 0; byte < plane.rowBytes; ++byte) {
                start[byte] = pattern[byte % pattern.size()];
            }
        }
    }
}

TEST(CpuImageConverter, ConvertsThePixelBuffersOfEveryPlanarFormatAtOddSizes)
{
    // Odd widths and heights make the chroma planes round up, and 1 x 1 leaves a single chroma
    // sample for a single pixel. 1280 x 720 is the even size to compare with.
    QSize const sizes[] = {{1280, 721}, {5, 1}, {8, 3}, {1, 1}, {3, 5}, {7, 4}, {7, 5}, {641, 361}, {1280, 720}};
    for (PixelFormat format : core::media::allFormats()) {
        if (!core::media::isPlanar(format)) {
            continue;
        }
        for (QSize const size : sizes) {
            SCOPED_TRACE(core::media::formatToString(format).toStdString() + " " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            // The cast gives null if the factory returned another kind of frame, and the ASSERT on
            // the next line stops the test before the pointer is used.
            auto const sample = std::dynamic_pointer_cast<core::media::RawFrameSample>(pixelBufferFrame(size, format));
            ASSERT_TRUE(sample && sample->pixelBuffer());
            core::media::RawFrameSample& buffer = *sample;
            std::size_t const byteCount = core::media::calculateByteCount(size.width(), size.height(), format);
            ASSERT_EQ(buffer.bufferSize(), byteCount);
            std::size_t planeBytes = 0;
            for (core::media::BufferPlane const& plane :
                 core::media::planeLayout(format, size.width(), size.height())) {
                planeBytes += std::size_t(plane.stride) * plane.rows;
            }
            // This has to come before fillRed, which writes wherever the layout says and knows
            // nothing of the buffer's size.
            ASSERT_LE(planeBytes, buffer.bufferSize()) << "the buffer does not hold its planes";
            fillRed(buffer.pixels(), format, size.width(), size.height());

            std::unique_ptr<IConverter> const converter = converterFor(format);
            if (!converter) {
                // A planar format without a converter has still had its buffer size and plane
                // layout checked by this point.
                continue; // no software converter for this layout
            }
            std::shared_ptr<IVideoSample> target = std::make_shared<ImageSample>();
            ASSERT_NO_THROW(converter->run(sample, target));
            QImage const& image = imageOf(target);
            ASSERT_EQ(image.size(), size);
            // Every pixel, the last column and row included: a chroma plane read from the wrong place or cut
            // short shows there.
            int wrong = 0;
            QPoint firstWrong;
            for (int row = 0; row < size.height(); ++row) {
                // Reading whole rows through a pointer is far quicker than calling pixel() for
                // each of the 922,880 pixels of a 1280 x 721 frame.
                auto const* const pixels = reinterpret_cast<QRgb const*>(image.constScanLine(row));
                for (int column = 0; column < size.width(); ++column) {
                    QRgb const pixel = pixels[column];
                    // Green and blue come out just below 0 for this colour and are clamped, so an
                    // upper bound is enough for them. Red gets the same tolerance of 3.
                    if (qAlpha(pixel) != 255 || std::abs(qRed(pixel) - 255) > 3 || qGreen(pixel) > 3 ||
                        qBlue(pixel) > 3) {
                        // The increment comes after the comparison, so just the first wrong
                        // position is stored while the count goes on. One failure then reports the
                        // whole image instead of one per pixel.
                        if (wrong++ == 0) {
                            firstWrong = QPoint(column, row);
                        }
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "first at " << firstWrong.x() << "," << firstWrong.y() << ": " << std::hex
                                << image.pixel(firstWrong);
        }
    }
}

TEST(CpuImageConverter, RefusesTargetsThatAreNoImageSamples)
{
    std::unique_ptr<IConverter> const converter = converterFor(PixelFormat::UYVY);
    auto const frame = std::make_shared<MemoryFrame>(PixelFormat::UYVY, 4, 2, 8, uyvyBytes());
    // Two kinds of unusable target: a null pointer here, and below a sample that exists but holds
    // no image.
    std::shared_ptr<IVideoSample> none;
    EXPECT_THROW(converter->run(frame, none), std::invalid_argument);
    std::shared_ptr<IVideoSample> raw = std::make_shared<core::media::RawFrameSample>();
    EXPECT_THROW(converter->run(frame, raw), std::invalid_argument);
    // The frame itself was fine, so this shows that a refused target leaves no result waiting
    // either.
    EXPECT_FALSE(converter->checkUploaded());
}

TEST(CpuColorConverters, RefuseBadArgumentsWhenCalledDirectly)
{
    core::video::render::NV12toARGB32Converter const nv12;
    // convert() takes pointers and strides but no buffer sizes, so it cannot notice a short
    // buffer. The caller has to provide enough: the good call below needs 12 source bytes and 32
    // destination bytes, and both vectors hold 64.
    std::vector<std::uint8_t> source(64), destination(64);
    EXPECT_THROW(nv12.convert(nullptr, 4, destination.data(), 16, 4, 2), std::invalid_argument);
    EXPECT_THROW(nv12.convert(source.data(), 4, nullptr, 16, 4, 2), std::invalid_argument);
    // Four ARGB pixels take 16 bytes, so a destination stride of 15 is one byte short. The next
    // call does the same for the source with a stride of 3 under a 4-byte luma row.
    EXPECT_THROW(nv12.convert(source.data(), 4, destination.data(), 15, 4, 2), std::invalid_argument);
    EXPECT_THROW(nv12.convert(source.data(), 3, destination.data(), 16, 4, 2), std::invalid_argument);
    EXPECT_NO_THROW(nv12.convert(source.data(), 4, destination.data(), 16, 4, 2));
    // Two luma rows and one chroma row of 4 bytes each: 8 + 4 = 12.
    EXPECT_EQ(nv12.sourceLayout(4, 4, 2).byteCount(), 12u);
    // Odd sizes keep their last chroma row: 5 luma rows have 3 chroma rows.
    EXPECT_EQ(core::video::render::I420toARGB32Converter().sourceLayout(7, 7, 5).byteCount(), 35u + 2u * 4u * 3u);
}

// ----- Blur

QImage checkerboard(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Pixel (0, 0) is black and its direct neighbours are white. qRgb sets alpha to 255,
            // so the whole image is opaque and its pixels are valid as premultiplied ones.
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    }
    return image;
}

// The plain box average over the (2r + 1)^2 pixels round (x, y), for pixels whose box lies inside the area.
int boxAverage(QImage const& image, int x, int y, int radius, int channel)
{
    int sum = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            QRgb const pixel = image.pixel(x + dx, y + dy);
            // Channel 0 is red, 1 is green and anything else is alpha. Blue is not offered; in the
            // checkerboard it equals red.
            sum += channel == 0 ? qRed(pixel) : channel == 1 ? qGreen(pixel) : qAlpha(pixel);
        }
    }
    // Adding half the divisor rounds to the nearest value. With radius 3 the box has 49 pixels; 24
    // white ones give (6120 + 24) / 49 = 125.
    return (sum + (2 * radius + 1) * (2 * radius + 1) / 2) / ((2 * radius + 1) * (2 * radius + 1));
}

TEST(Blur, AveragesTheAreaAndLeavesTheRestAlone)
{
    QImage const original = checkerboard(QSize(64, 48));
    // The copy shares its pixels with the original until one is written. The blur has to detach
    // first, or it would change the image it is compared with.
    QImage image = original;
    QRect const area(10, 8, 40, 30);
    int const radius = 3;
    core::video::paint::Blur().blur(image, area, radius);

    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QPoint const point(x, y);
            if (!area.contains(point)) {
                ASSERT_EQ(image.pixel(point), original.pixel(point)) << x << "," << y;
            } else if (area.adjusted(radius + 1, radius + 1, -radius - 1, -radius - 1).contains(point)) {
                // Points reach this loop if they lie at least radius + 1 = 4 pixels inside the
                // area, so x from 14 to 45 and y from 12 to 33. The box round (14, 12) then starts
                // at (11, 9), still inside, which boxAverage needs.
                for (int channel = 0; channel < 3; ++channel) {
                    int const actual = channel == 0   ? qRed(image.pixel(point))
                                       : channel == 1 ? qGreen(image.pixel(point))
                                                      : qAlpha(image.pixel(point));
                    // A difference of 1 is allowed because the blur may round in another way than
                    // the plain average does.
                    ASSERT_NEAR(actual, boxAverage(original, x, y, radius, channel), 1) << x << "," << y;
                }
            }
        }
    }
    // Near its edges the area averages only what lies inside it, so no black or white from outside leaks in and
    // nothing stays as sharp as the checkerboard.
    for (int x = area.left(); x <= area.right(); ++x) {
        // In the corner (10, 8) the part of the box inside the area is 4 x 4 pixels, half of them
        // white, so about 127. The limits of 40 and 215 are far from that and still exclude
        // unblurred black and white.
        int const value = qRed(image.pixel(x, area.top()));
        EXPECT_GT(value, 40) << x;
        EXPECT_LT(value, 215) << x;
    }
}

TEST(Blur, KeepsPremultipliedPixelsValid)
{
    // Opaque white beside fully transparent pixels: the blurred edge must stay premultiplied (colour <= alpha).
    QImage image(32, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            image.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
    }
    core::video::paint::Blur().blur(image, image.rect(), 4);
    // The first column that was transparent. With radius 4 its box spans columns 12 to 20, of
    // which 4 in 9 are white, so alpha should be about 255 * 4 / 9 = 113.
    int const edge = qAlpha(image.pixel(16, 8));
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            QRgb const pixel = image.pixel(x, y);
            // For this format pixel() returns the stored premultiplied value, so the comparison
            // sees the real bytes. Red stands for all colours because the source is white.
            ASSERT_LE(qRed(pixel), qAlpha(pixel)) << x << "," << y;
        }
    }
}

TEST(Blur, LeavesTheImageAloneWhenThereIsNothingToBlur)
{
    QImage const original = checkerboard(QSize(16, 16));
    struct Case
    {
        char const* what;
        QRect area;
        int radius;
    };
    // The last case has a valid radius and lies inside the image, but its area of 3 x 10 pixels is
    // too narrow and must be left as it is too.
    Case const cases[] = {{"radius 0", QRect(0, 0, 16, 16), 0},
                          {"negative radius", QRect(0, 0, 16, 16), -3},
                          {"empty area", QRect(4, 4, 0, 0), 2},
                          {"area outside the image", QRect(20, 20, 8, 8), 2},
                          {"area three pixels wide", QRect(2, 2, 3, 10), 2}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = original;
        core::video::paint::Blur().blur(image, c.area, c.radius);
        // QImage compares contents here, so this holds whether or not the blur detached the copy.
        EXPECT_EQ(image, original);
    }
    // An area that reaches past the image is cut to it; a radius larger than the area is cut to what it holds.
    QImage image = original;
    // The area runs from -8 to 91 both ways and is cut to the 16 x 16 image. The uncut radius of
    // 1000 would reach far beyond the pixels.
    core::video::paint::Blur().blur(image, QRect(-8, -8, 100, 100), 1000);
    EXPECT_NE(image, original);

    QImage null;
    // A null image is accepted silently: an exception here would fail the test.
    core::video::paint::Blur().blur(null, QRect(0, 0, 4, 4), 2);
    QImage grey(16, 16, QImage::Format_Grayscale8);
    // Area and radius are both usable, so none of the quiet exits above applies and the
    // unsupported format itself must raise the error.
    EXPECT_THROW(core::video::paint::Blur().blur(grey, grey.rect(), 2), std::invalid_argument);
}

} // namespace
