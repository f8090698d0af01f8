// The parts of the render back-end interfaces that every back-end shares: the conversion description, the raw
// frame sample over a pixel buffer or a capture buffer, the factory's own operations and the context's kind.

#include "libcore/media/i_native_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_buffer_factory.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/video/interfaces/render/converter_format.h"
#include "libcore/video/interfaces/render/i_converter.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/render/cpu_context.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

using core::media::PixelFormat;
using core::media::RawFrameSample;
using core::video::render::ConverterFormat;
using core::video::render::CpuContext;
using core::video::render::IContext;
using core::video::render::Type;
using namespace std::chrono_literals;

namespace {

// ----- ConverterFormat

constexpr unsigned int glRgba8 = 0x8058;
// These tests make no GL context; the description just stores these numbers and hands them back.
// What matters here is that they differ, also after a plane number is added to glRgba8.
constexpr unsigned int glR8 = 0x8229;

// With no function set, the getters answer from the two constructor arguments and fixed defaults.
// This is the baseline that the setters in the next two tests change.
TEST(ConverterFormat, WithNothingSetDescribesOnePlaneOfItsOwnPixelFormat)
{
    ConverterFormat const format(PixelFormat::NV12, glRgba8);
    EXPECT_EQ(format.getFormat(), PixelFormat::NV12);
    EXPECT_EQ(format.textureFormat(), glRgba8);
    EXPECT_TRUE(format.vertexShaderSourceFile().isEmpty());
    EXPECT_TRUE(format.fragmentShaderSourceFile().isEmpty());
    EXPECT_TRUE(format.converterFunctionName().isEmpty());
    EXPECT_EQ(format.inputTextureCount(), 1);
    // The count is 1, yet planes -1, 1 and 2 get the same answers as plane 0: the defaults ignore
    // the plane and do no range check. The 7x5 size shows that odd sizes come back without
    // rounding.
    for (int plane : {-1, 0, 1, 2}) {
        SCOPED_TRACE(plane);
        EXPECT_EQ(format.inputTextureSize(QSize(1280, 720), plane), QSize(1280, 720));
        EXPECT_EQ(format.inputTextureSize(QSize(7, 5), plane), QSize(7, 5));
        EXPECT_EQ(format.inputTextureByteOffset(QSize(1280, 720), plane), 0u);
        // Without a stride function the answer is -1, not a number worked out from the width, so
        // it cannot be mistaken for a real row length.
        EXPECT_EQ(format.inputTextureLineStride(QSize(1280, 720), plane), -1);
        EXPECT_EQ(format.inputTextureFormat(plane), glRgba8);
        EXPECT_EQ(format.uploadTextureFormat(plane), glRgba8);
        // 4 is also the unpack alignment that OpenGL itself starts with.
        EXPECT_EQ(format.textureUnpackAlignment(plane), 4);
    }
    EXPECT_TRUE(format.supportsFormat(PixelFormat::NV12));
    EXPECT_FALSE(format.supportsFormat(PixelFormat::Unknown));
    // The loop runs over allFormats(), so a format added to that list is covered here without an
    // edit.
    for (PixelFormat other : core::media::allFormats()) {
        if (other != PixelFormat::NV12) {
            EXPECT_FALSE(format.supportsFormat(other)) << core::media::formatToString(other).toStdString();
        }
    }
}

// The fallback has two steps: an upload function if one is set, otherwise the input format
// function. The plain texture format is the answer only when neither is set, as in the test above.
TEST(ConverterFormat, UploadFormatFollowsTheInputFormatFunctionUntilItHasItsOwn)
{
    ConverterFormat format(PixelFormat::NV12, glRgba8);
    // Each plane gets its own value: 0x8229 for plane 0, 0x8059 for plane 1 and 0x805A for plane
    // 2. A fallback that lost the plane number on the way would therefore show.
    format.setInputTextureFormat([](int plane) { return plane == 0 ? glR8 : glRgba8 + unsigned(plane); });
    EXPECT_EQ(format.uploadTextureFormat(0), glR8);
    EXPECT_EQ(format.uploadTextureFormat(1), glRgba8 + 1);
    EXPECT_EQ(format.uploadTextureFormat(2), glRgba8 + 2);
    // The per-plane function leaves the format given to the constructor as it was.
    EXPECT_EQ(format.textureFormat(), glRgba8);

    // From here the two formats part: uploads follow the new function, while the input format
    // still comes from the one set before.
    format.setUploadTextureFormat([](int) { return 1u; });
    EXPECT_EQ(format.uploadTextureFormat(0), 1u);
    EXPECT_EQ(format.inputTextureFormat(0), glR8);
}

// Every setter is given a function whose answer for plane 1 differs from the default, so an
// ignored setter or swapped arguments change an expected number.
TEST(ConverterFormat, PlaneFunctionsAreAskedWithTheFrameSizeAndPlane)
{
    // A two-plane 4:2:0 description as a GPU back-end writes it.
    ConverterFormat format(PixelFormat::NV12, glRgba8);
    format.setInputTextureCount(2);
    // QSize's division rounds to the nearest integer; 1280x720 halves to 640x360 with nothing to
    // round.
    format.setInputTextureSize([](QSize size, int plane) { return plane == 0 ? size : size / 2; });
    // The chroma starts right after a luma plane of one byte per pixel: 1280 * 720 = 921600. Both
    // factors are widened first, so the product is not formed in int.
    format.setInputTextureByteOffset([](QSize size, int plane) {
        return plane == 0 ? 0ul : static_cast<unsigned long>(size.width()) * static_cast<unsigned long>(size.height());
    });
    // For plane 1 this gives 640, the number of U V pairs in a row, not the row's 1280 bytes.
    format.setInputTextureLineStride(
        [](QSize size, int plane) { return plane == 0 ? size.width() : size.width() / 2; });
    format.setTextureUnpackAlignment([](int plane) { return plane == 0 ? 1 : 2; });
    format.setSupportsFormat([](PixelFormat f) { return f == PixelFormat::NV12 || f == PixelFormat::I420; });
    format.setVertexShaderSourceFile("nv12.vert");
    format.setFragmentShaderSourceFile("nv12.frag");
    format.setConverterFunctionName("convertNV12");

    EXPECT_EQ(format.inputTextureCount(), 2);
    EXPECT_EQ(format.inputTextureSize(QSize(1280, 720), 1), QSize(640, 360));
    EXPECT_EQ(format.inputTextureByteOffset(QSize(1280, 720), 1), 921600u);
    EXPECT_EQ(format.inputTextureLineStride(QSize(1280, 720), 1), 640);
    EXPECT_EQ(format.textureUnpackAlignment(0), 1);
    EXPECT_EQ(format.textureUnpackAlignment(1), 2);
    EXPECT_TRUE(format.supportsFormat(PixelFormat::I420));
    EXPECT_FALSE(format.supportsFormat(PixelFormat::UYVY));
    EXPECT_EQ(format.vertexShaderSourceFile(), "nv12.vert");
    EXPECT_EQ(format.fragmentShaderSourceFile(), "nv12.frag");
    EXPECT_EQ(format.converterFunctionName(), "convertNV12");

    // Converters hold their own copy: changing the original afterwards does not reach them.
    struct Converter : core::video::render::IConverter
    {
        using IConverter::IConverter;
        // The overrides are stubs. The test only asks supportsFormat(), which this struct inherits
        // and which answers from the description passed to the constructor.
        void init() override {}
        void run(std::shared_ptr<core::video::render::IUploadFrame> const&,
                 std::shared_ptr<core::media::IVideoSample>&) override
        {}
        std::shared_ptr<core::media::IVideoSample> checkUploaded() override { return {}; }
        bool canUploadMore() const override { return true; }
        bool hasPendingUploads() const override { return false; }
    } const converter(format);
    // An empty function brings the default back, so the original again supports NV12 alone. The
    // converter still accepts I420, because its copy kept the earlier function.
    format.setSupportsFormat({});
    EXPECT_TRUE(converter.supportsFormat(PixelFormat::I420));
    EXPECT_FALSE(format.supportsFormat(PixelFormat::I420));
}

// ----- RawFrameSample

// A two-plane NV12 capture buffer in main memory, described the way capture buffers describe themselves.
class MemoryNativeSample : public core::media::INativeSample
{
public:
    // Luma takes stride * height bytes and the chroma half as much: 1344 * 720 * 3 / 2 = 1451520.
    // The height should be even, since plane() halves it rounding down. The 7 is filler; the tests
    // compare addresses and sizes, not pixels.
    MemoryNativeSample(QSize size, int stride)
        : m_size(size), m_stride(stride), m_bytes(std::size_t(stride) * std::size_t(size.height()) * 3 / 2, 7)
    {}

    QSize size() const override { return m_size; }
    bool isValid() const override { return true; }
    PixelFormat format() const override { return PixelFormat::NV12; }
    bool mapToImage(QImage&) override { return false; }
    std::uint8_t const* buffer() const override { return m_bytes.data(); }
    std::uint32_t byteCount() const override { return std::uint32_t(m_bytes.size()); }
    // Planes 0 and 1 share one stride. Any other index gets a different number, so a test can tell
    // whether the index it asked with arrived here.
    int stride(int plane) const override { return plane == 0 || plane == 1 ? m_stride : m_stride + 64; }
    std::size_t planeCount() const override { return 2; }
    core::media::Plane plane(int plane) const override
    {
        if (plane == 0) {
            return {m_bytes.data(), std::uint64_t(m_size.width()), std::uint64_t(m_size.height()),
                    std::uint64_t(m_stride)};
        }
        // The chroma begins after the last padded luma row, at 1344 * 720 = 967680 for the
        // 1280x720 frame. An offset of width * height would point into the luma. Its rows keep the
        // luma stride.
        if (plane == 1) {
            return {m_bytes.data() + m_stride * m_size.height(), std::uint64_t(m_size.width() / 2),
                    std::uint64_t(m_size.height() / 2), std::uint64_t(m_stride)};
        }
        return {};
    }
    bool lockData() const override { return true; }
    bool unlockData() const override { return true; }
    // A fixed time that no test gives to a sample itself, so it can only have come from the
    // capture buffer.
    std::chrono::milliseconds startTimestamp() const override { return 1234ms; }
    std::chrono::milliseconds endTimestamp() const override { return m_end; }
    // The time is kept, so a test can see that a sample passed its own setEndTime() on.
    void setEndTime(std::chrono::milliseconds const& time) override { m_end = time; }

private:
    QSize m_size;
    int m_stride;
    std::vector<std::uint8_t> m_bytes;
    std::chrono::milliseconds m_end{0};
};

// The context is a member of the fixture, so it outlives the samples that the test bodies hold in
// local variables.
class RawFrameSampleTest : public testing::Test
{
protected:
    // createRawSample() returns a plain pointer that the caller owns. If it throws, no pointer has
    // been returned and there is nothing to free.
    std::unique_ptr<RawFrameSample> rawSample(QSize size, PixelFormat format)
    {
        return std::unique_ptr<RawFrameSample>(m_context.factory()->createRawSample(size, format));
    }

    CpuContext m_context;
};

TEST_F(RawFrameSampleTest, FromTheFactoryReportsItsPixelBuffer)
{
    std::unique_ptr<RawFrameSample> const sample = rawSample(QSize(64, 48), PixelFormat::UYVY);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_TRUE(sample->pixelBuffer());
    platform::media::PixelBuffer const& buffer = *sample->pixelBuffer();
    EXPECT_EQ(sample->m_sampleType, core::media::VideoSampleType::RawFrame);
    EXPECT_EQ(sample->size(), QSize(64, 48));
    EXPECT_EQ(sample->width(), 64);
    EXPECT_EQ(sample->height(), 48);
    EXPECT_EQ(sample->rect(), QRect(0, 0, 64, 48));
    EXPECT_EQ(sample->rectF(), QRectF(0, 0, 64, 48));
    EXPECT_EQ(sample->format(), PixelFormat::UYVY);
    // UYVY takes 2 bytes per pixel: 64 * 2 = 128 per row, and 48 such rows make the 6144 bytes
    // expected below.
    EXPECT_EQ(sample->stride(-1), 128);
    EXPECT_EQ(sample->stride(0), int(buffer.bytesPerRow()));
    ASSERT_NE(sample->data(), nullptr);
    EXPECT_EQ(sample->data(), buffer.baseAddress());
    EXPECT_EQ(sample->bufferSize(), 64u * 48u * 2u);
    // Only a capture buffer makes a raw sample valid; the planes are the capture buffer's to describe.
    EXPECT_FALSE(sample->isValid());
    EXPECT_EQ(sample->planeCount(), 0);
    EXPECT_EQ(sample->plane(0).data, nullptr);
    EXPECT_EQ(sample->plane(0).bytesPerRow, 0u);

    // The times are the sample's own.
    sample->m_startTime = 40ms;
    sample->setEndTime(73ms);
    EXPECT_EQ(sample->startTime(), 40ms);
    EXPECT_EQ(sample->endTime(), 73ms);

    // Raw samples are not drawn into.
    sample->resize(QSize(8, 8));
    sample->clear(Qt::red);
    EXPECT_EQ(sample->size(), QSize(64, 48));
}

// The sample starts with a size, format and start time that all differ from the capture buffer's,
// so an answer still taken from the old state fails.
TEST_F(RawFrameSampleTest, WithACaptureBufferReportsEverythingFromIt)
{
    std::unique_ptr<RawFrameSample> const sample = rawSample(QSize(64, 48), PixelFormat::UYVY);
    sample->m_startTime = 40ms;
    auto const native = std::make_shared<MemoryNativeSample>(QSize(1280, 720), 1344);
    sample->setNativeSample(native);

    EXPECT_FALSE(sample->pixelBuffer());
    EXPECT_EQ(sample->nativeSample(), native);
    EXPECT_EQ(sample->size(), QSize(1280, 720));
    EXPECT_EQ(sample->rect(), QRect(0, 0, 1280, 720));
    EXPECT_TRUE(sample->isValid());
    EXPECT_EQ(sample->format(), PixelFormat::NV12);
    EXPECT_EQ(sample->stride(0), 1344);
    // Plane 5 does not exist. The sample passes the index on unchanged and returns what the
    // capture buffer says, 1408.
    EXPECT_EQ(sample->stride(5), 1344 + 64);
    EXPECT_EQ(sample->planeCount(), 2);
    EXPECT_EQ(sample->plane(1).data, native->buffer() + 1344 * 720);
    EXPECT_EQ(sample->plane(1).height, 360u);
    EXPECT_EQ(sample->data(), native->buffer());
    EXPECT_EQ(sample->bufferSize(), native->byteCount());
    // The capture buffer's time wins over the 40 ms stored in the sample.
    EXPECT_EQ(sample->startTime(), 1234ms);
    sample->setEndTime(1267ms);
    // With a capture buffer attached, the end time is written through to it and read back from
    // there.
    EXPECT_EQ(native->endTimestamp(), 1267ms);
    EXPECT_EQ(sample->endTime(), 1267ms);
}

TEST_F(RawFrameSampleTest, GoingBackToThePoolLetsGoOfTheBuffer)
{
    std::unique_ptr<RawFrameSample> const sample = rawSample(QSize(64, 48), PixelFormat::ARGB32);
    // This extra reference keeps the buffer alive for the checks after the release. The count of 1
    // expected there is this reference, so the sample must have given up its own.
    auto const buffer = core::media::PixelBufferRef::retain(sample->pixelBuffer());
    ASSERT_TRUE(sample->m_releaseNotifier);
    sample->m_releaseNotifier();
    EXPECT_EQ(buffer->retainCount(), 1u);
    // Letting go includes the lock: a buffer still locked would fail here even with the right
    // count.
    EXPECT_FALSE(buffer->isLocked());
    // The sample is back to the size of one that never had a buffer.
    EXPECT_EQ(sample->size(), QSize(-1, -1));

    auto native = std::make_shared<MemoryNativeSample>(QSize(64, 48), 64);
    std::weak_ptr<MemoryNativeSample> const watched = native;
    sample->setNativeSample(native);
    // After this reset the sample is the only owner, so the weak pointer shows exactly when the
    // sample lets go.
    native.reset();
    ASSERT_FALSE(watched.expired());
    // The notifier works a second time on the same sample, now for a capture buffer.
    sample->m_releaseNotifier();
    EXPECT_TRUE(watched.expired());

    // A new pixel buffer drops the capture buffer at once.
    native = std::make_shared<MemoryNativeSample>(QSize(64, 48), 64);
    std::weak_ptr<MemoryNativeSample> const replaced = native;
    sample->setNativeSample(native);
    native.reset();
    core::media::PixelBufferFactory buffers;
    sample->setPixelBuffer(buffers.create(4, 4, PixelFormat::ARGB32), PixelFormat::ARGB32);
    EXPECT_TRUE(replaced.expired());
    // The size follows the new 4x4 buffer, not the 64x48 capture buffer it replaced.
    EXPECT_EQ(sample->size(), QSize(4, 4));
}

// A default QSize is -1x-1, so the width here is -1 and not 0. Code that computes with it has to
// test for a buffer first.
TEST(RawFrameSample, WithoutBufferOrCaptureBufferHasNoSizeNoFormatAndNoPixels)
{
    RawFrameSample const sample;
    EXPECT_EQ(sample.size(), QSize(-1, -1));
    EXPECT_EQ(sample.width(), -1);
    EXPECT_EQ(sample.format(), PixelFormat::Unknown);
    EXPECT_FALSE(sample.isValid());
    EXPECT_EQ(sample.stride(0), 0);
    EXPECT_EQ(sample.planeCount(), 0);
    EXPECT_EQ(sample.data(), nullptr);
    EXPECT_EQ(sample.bufferSize(), 0u);
}

TEST_F(RawFrameSampleTest, TheFactoryRefusesWhatThePixelBufferFactoryRefuses)
{
    struct Case
    {
        QSize size;
        PixelFormat format;
    };
    // Each of the first four cases has just one bad dimension, zero or negative, so width and
    // height are tested apart.
    Case const refused[] = {{QSize(0, 48), PixelFormat::UYVY},
                            {QSize(64, 0), PixelFormat::UYVY},
                            {QSize(-64, 48), PixelFormat::ARGB32},
                            {QSize(64, -1), PixelFormat::ARGB32},
                            // VUY2 holds whole pixel pairs.
                            {QSize(7, 4), PixelFormat::VUY2}};
    for (Case const& c : refused) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
        EXPECT_THROW(rawSample(c.size, c.format), std::invalid_argument);
    }
}

// ----- IContext, IFactory and getImageConverter

// A context of another back-end's kind, for what the interface itself decides.
class TypedContext : public IContext
{
public:
    explicit TypedContext(Type type) : m_type(type) {}
    int adapterId() const override { return 0; }
    void moveToThread(QThread*) override {}
    bool isHealthy() const override { return true; }
    // The empty pointer is what the test of getImageConverter() needs for a context without a
    // factory.
    std::shared_ptr<core::video::render::IFactory> factory() const override { return {}; }
    Type type() const override { return m_type; }

private:
    Type m_type;
};

// TypedContext does not override isGpuAccelerated(), so its answers come from the interface, which
// decides by type().
TEST(IContext, IsGpuAcceleratedForEveryBackEndButSoftware)
{
    EXPECT_FALSE(CpuContext().isGpuAccelerated());
    EXPECT_FALSE(TypedContext(Type::Software).isGpuAccelerated());
    EXPECT_TRUE(TypedContext(Type::OpenGL).isGpuAccelerated());
    EXPECT_TRUE(TypedContext(Type::Metal).isGpuAccelerated());
    // The default binding of a context that has nothing to bind.
    TypedContext context(Type::Metal);
    // The default reports success, so callers need no special case for a back-end without a
    // binding.
    EXPECT_TRUE(context.makeCurrent());
    context.doneCurrent();
}

TEST(GetImageConverter, AsksTheContextsFactory)
{
    CpuContext context;
    // The returned converter belongs to the caller.
    std::unique_ptr<core::video::render::IConverter> const converter(core::video::render::getImageConverter(
        &context, PixelFormat::NV12, core::media::YUVColorSpace::Default, nullptr));
    ASSERT_TRUE(converter);
    EXPECT_TRUE(converter->supportsFormat(PixelFormat::NV12));
    EXPECT_FALSE(converter->supportsFormat(PixelFormat::I420));
    // A format the software factory has no converter for gives null, not an exception, so callers
    // must test the result.
    EXPECT_EQ(core::video::render::getImageConverter(&context, PixelFormat::YUY2, core::media::YUVColorSpace::Default,
                                                     nullptr),
              nullptr);
    // A context without a factory has no converters; no context at all is a caller's mistake.
    TypedContext factoryless(Type::OpenGL);
    EXPECT_EQ(core::video::render::getImageConverter(&factoryless, PixelFormat::NV12,
                                                     core::media::YUVColorSpace::Default, nullptr),
              nullptr);
    EXPECT_THROW(core::video::render::getImageConverter(nullptr, PixelFormat::NV12, core::media::YUVColorSpace::Default,
                                                        nullptr),
                 std::invalid_argument);
}

// The shared default of createSample(QImage): a back-end that makes samples from tightly packed 32-bit pixels
// (as a GPU back-end uploads them), here keeping a copy so that the test can see what it was given.
class UploadingFactory : public core::video::render::IFactory
{
public:
    UploadingFactory() : IFactory(nullptr) {}

    using IFactory::createSample;

    // Declaring this overload hides the others of the same name in the base class. The
    // using-declaration above keeps createSample(QImage) callable, and that one ends up here.
    core::media::IVideoSample* createSample(unsigned int width, unsigned int height, char const* data) const override
    {
        lastData = data;
        // Rows of 32-bit pixels need no padding in a QImage, so a single copy fills the image: 5 *
        // 3 * 4 = 60 bytes for the test below.
        QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
        std::memcpy(image.bits(), data, std::size_t(width) * height * 4);
        return new core::media::ImageSample(image);
    }
    core::video::IPainter* createPainter(core::media::ITexture*) const override { return nullptr; }
    core::video::render::IBlurPainter* createBlurPainter() const override { return nullptr; }
    std::shared_ptr<core::video::render::IGpuLayerTransform> createGpuLayerTransform(IContext*) const override
    {
        return {};
    }
    core::video::render::IConverter* createImageConverter(IContext*, PixelFormat, core::media::YUVColorSpace,
                                                          core::media::IVideoSampleCallback*) const override
    {
        return nullptr;
    }

    // Mutable because createSample() is const. It is only compared, never read through, and says
    // nothing about how long the pixels live.
    mutable char const* lastData = nullptr;
};

TEST(IFactory, MakesSamplesOfImagesWithTightlyPacked32BitPixelsOnly)
{
    UploadingFactory const factory;
    EXPECT_EQ(factory.context(), nullptr);

    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    std::unique_ptr<core::media::IVideoSample> const sample(factory.createSample(image));
    // The same address means the pixels were passed on without a conversion or a copy. constBits()
    // is used because bits() may detach the image and move its pixels.
    EXPECT_EQ(factory.lastData, reinterpret_cast<char const*>(image.constBits()));
    EXPECT_EQ(sample->size(), QSize(5, 3));
    // The last pixel of the last row, where a wrong row length or a short copy would show.
    EXPECT_EQ(static_cast<core::media::ImageSample&>(*sample).image().pixel(4, 2), QColor(10, 20, 30).rgb());

    // Other depths, and rows with padding, would be read sheared or past their end.
    EXPECT_THROW(factory.createSample(QImage(5, 3, QImage::Format_RGB888)), std::invalid_argument);
    EXPECT_THROW(factory.createSample(QImage()), std::invalid_argument);
    // Five 32-bit pixels need 20 bytes, so rows of 24 leave 4 bytes of padding. The depth is
    // right, which leaves the padding as the reason for the refusal. The QImage uses this memory
    // without copying it.
    std::vector<uchar> padded(3 * 24);
    EXPECT_THROW(factory.createSample(QImage(padded.data(), 5, 3, 24, QImage::Format_ARGB32)), std::invalid_argument);
    // Still the first image's address: none of the refused images reached the overload that takes
    // raw pixels.
    EXPECT_EQ(factory.lastData, reinterpret_cast<char const*>(image.constBits()));
}

} // namespace
