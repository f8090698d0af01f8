/*
 * Checks an image sample in its two states: holding an image of its own, or showing a view into a
 * native capture buffer attached with setNativeSample. While a buffer is attached, pixels, format
 * and times come from it; after the release notifier runs, the sample answers from its own fields
 * again. Weak pointers and pixel addresses show who owns what and whether anything was copied. A
 * small in-memory buffer class plays the native side, and a minimal upload frame shows the
 * interface's defaults.
 */
#include "libcore/media/i_native_sample.h"
#include "libcore/media/image_sample.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <stdexcept>
#include <vector>

using core::media::ImageSample;
using core::media::INativeSample;
using core::media::IVideoSample;
using core::media::PixelFormat;
using core::video::render::IUploadFrame;
using namespace std::chrono_literals;

namespace {

// A capture buffer in main memory: 32-bit BGRA rows with a padded stride, the shape camera frames have.
class MemoryNativeSample : public INativeSample
{
public:
    // The storage is stride x height bytes, zeroed. A stride of 0 therefore gives an empty buffer,
    // which the methods below treat as one that cannot be mapped.
    MemoryNativeSample(QSize size, int stride, PixelFormat format, std::chrono::milliseconds start)
        : m_size(size), m_stride(stride), m_format(format), m_start(start),
          m_bytes(std::size_t(stride) * std::size_t(size.height()), 0)
    {}

    // A buffer whose data cannot be reached, like a capture buffer whose lock failed.
    static std::shared_ptr<MemoryNativeSample> unmappable(QSize size)
    {
        auto sample = std::make_shared<MemoryNativeSample>(size, 0, PixelFormat::ARGB32, 0ms);
        return sample;
    }

    QSize size() const override { return m_size; }
    bool isValid() const override { return !m_bytes.empty(); }
    PixelFormat format() const override { return m_format; }
    // Wraps the buffer without copying, so the image is valid only as long as this object lives.
    // On failure the caller's image is left untouched.
    bool mapToImage(QImage& image) override
    {
        if (m_bytes.empty()) {
            return false;
        }
        // The view is premultiplied whatever m_format says, which lets a test tell the buffer's
        // format from that of the view.
        image = QImage(m_bytes.data(), m_size.width(), m_size.height(), m_stride, QImage::Format_ARGB32_Premultiplied);
        return true;
    }
    std::uint8_t const* buffer() const override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    std::uint32_t byteCount() const override { return std::uint32_t(m_bytes.size()); }
    int stride(int) const override { return m_stride; }
    std::size_t planeCount() const override { return 0; }
    core::media::Plane plane(int) const override { return {}; }
    // Plain memory needs no locking, so both calls just report success.
    bool lockData() const override { return true; }
    bool unlockData() const override { return true; }
    std::chrono::milliseconds startTimestamp() const override { return m_start; }
    std::chrono::milliseconds endTimestamp() const override { return m_end; }
    void setEndTime(std::chrono::milliseconds const& time) override { m_end = time; }

    std::uint8_t* bytes() { return m_bytes.data(); }

private:
    QSize m_size;
    int m_stride;
    PixelFormat m_format;
    std::chrono::milliseconds m_start;
    std::chrono::milliseconds m_end{0};
    std::vector<std::uint8_t> m_bytes;
};

QImage filledImage(QSize size, QImage::Format format, QColor color)
{
    QImage image(size, format);
    image.fill(color);
    return image;
}

TEST(ImageSample, SharesTheImagePixelsWithoutDetaching)
{
    QImage const source = filledImage(QSize(64, 48), QImage::Format_ARGB32, Qt::red);
    // constBits reads the address without detaching; bits on a shared image would make a copy and
    // change the address being compared.
    uchar const* const pixels = source.constBits();

    auto sample = std::make_shared<ImageSample>(source);
    EXPECT_EQ(sample->image().constBits(), pixels);

    IUploadFrame const& upload = *sample;
    EXPECT_EQ(upload.data(), pixels);
    EXPECT_EQ(sample->data(), pixels);
    // Still one shared block: neither the sample nor the source was detached by reading the pointer.
    EXPECT_FALSE(source.isDetached());
    // isDetached is false while another image shares the same block, so both checks together show
    // that source and sample still share one.
    EXPECT_FALSE(sample->image().isDetached());
    EXPECT_EQ(source.constBits(), pixels);

    std::shared_ptr<IVideoSample> const frame = sample;
    // The sample type can be recovered from the interface pointer, both by a Qt cast and by the
    // type field.
    EXPECT_EQ(qobject_cast<ImageSample*>(frame.get()), sample.get());
    EXPECT_EQ(frame->m_sampleType, core::media::VideoSampleType::Image);
}

TEST(ImageSample, DescribesItsImage)
{
    // Five RGB888 pixels take 15 bytes, and QImage pads rows to a multiple of 4, so a row is 16
    // bytes and three rows are 48.
    ImageSample sample(filledImage(QSize(5, 3), QImage::Format_RGB888, Qt::blue));
    EXPECT_TRUE(sample.isValid());
    EXPECT_EQ(sample.size(), QSize(5, 3));
    EXPECT_EQ(sample.rect(), QRect(0, 0, 5, 3));
    EXPECT_EQ(sample.rectF(), QRectF(0, 0, 5, 3));
    EXPECT_EQ(sample.width(), 5);
    EXPECT_EQ(sample.height(), 3);
    EXPECT_EQ(sample.format(), PixelFormat::RGB24);
    // Every plane number reports the image's row length.
    for (int plane : {-1, 0, 1, 2, 7}) {
        EXPECT_EQ(sample.stride(plane), 16) << plane;
    }
    EXPECT_EQ(sample.bufferSize(), 48u);
    EXPECT_EQ(sample.planeCount(), 0);
    EXPECT_FALSE(sample.flipVertical());
    EXPECT_EQ(sample.yuvColorSpace(), core::media::YUVColorSpace::Default);

    // An image format without a matching pixel format is reported as Unknown, but the sample stays
    // valid: validity depends on there being an image, not on its format.
    ImageSample gray(filledImage(QSize(4, 4), QImage::Format_Grayscale8, Qt::gray));
    EXPECT_EQ(gray.format(), PixelFormat::Unknown);
    EXPECT_TRUE(gray.isValid());
}

TEST(ImageSample, NullSampleIsNotValid)
{
    ImageSample sample;
    EXPECT_FALSE(sample.isValid());
    EXPECT_EQ(sample.format(), PixelFormat::Unknown);
    EXPECT_TRUE(sample.rect().isEmpty());
    EXPECT_EQ(sample.size(), QSize(0, 0));
    EXPECT_EQ(sample.data(), nullptr);
    EXPECT_EQ(sample.bufferSize(), 0u);
    EXPECT_EQ(sample.startTime(), 0ms);
    EXPECT_EQ(sample.endTime(), 0ms);
    // The notifier stays empty until a native buffer is attached, so it has to be tested before it
    // is called.
    EXPECT_FALSE(sample.m_releaseNotifier);
}

TEST(ImageSample, ResizeKeepsDataOnlyForTheSameSize)
{
    // A resize to the current size keeps the pixel block, while another size allocates a new one
    // in the same format. A null image has no format to keep and gets premultiplied ARGB32.
    struct Case
    {
        char const* what;
        QImage initial;
        QSize target;
        bool sameData;
        QImage::Format expectedFormat;
    } const cases[] = {
        {"same size", filledImage(QSize(8, 8), QImage::Format_RGB32, Qt::green), QSize(8, 8), true,
         QImage::Format_RGB32},
        {"other size keeps format", filledImage(QSize(8, 8), QImage::Format_RGB32, Qt::green), QSize(16, 4), false,
         QImage::Format_RGB32},
        {"null image", QImage(), QSize(8, 8), false, QImage::Format_ARGB32_Premultiplied},
        {"rgb888", filledImage(QSize(3, 3), QImage::Format_RGB888, Qt::green), QSize(4, 3), false,
         QImage::Format_RGB888},
    };
    for (Case const& c : cases) {
        ImageSample sample(c.initial);
        uchar const* const before = sample.image().constBits();
        sample.resize(c.target);
        EXPECT_EQ(sample.size(), c.target) << c.what;
        EXPECT_EQ(sample.image().format(), c.expectedFormat) << c.what;
        EXPECT_EQ(sample.image().constBits() == before, c.sameData) << c.what;
        EXPECT_TRUE(sample.isValid()) << c.what;
    }
}

TEST(ImageSample, ResizeRefusesNegativeSizes)
{
    ImageSample sample(filledImage(QSize(8, 8), QImage::Format_RGB32, Qt::green));
    EXPECT_THROW(sample.resize(QSize(-1, 8)), std::invalid_argument);
    EXPECT_THROW(sample.resize(QSize(8, -1)), std::invalid_argument);
    // The refused calls left the image as it was, so the size is checked before anything is
    // replaced.
    EXPECT_EQ(sample.size(), QSize(8, 8));
    // An empty size is allowed and leaves a sample that is simply not valid.
    sample.resize(QSize(0, 0));
    EXPECT_FALSE(sample.isValid());
}

TEST(ImageSample, ClearFillsTheWholeImage)
{
    ImageSample sample(filledImage(QSize(6, 4), QImage::Format_ARGB32, Qt::red));
    sample.clear(QColor(10, 20, 30, 255));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            ASSERT_EQ(sample.image().pixel(x, y), qRgba(10, 20, 30, 255)) << x << "," << y;
        }
    }
    // Clearing a sample without an image does nothing and does not create one.
    ImageSample empty;
    empty.clear(Qt::red);
    EXPECT_FALSE(empty.isValid());
}

TEST(ImageSample, TimesLiveInTheSampleWithoutNativeBuffer)
{
    ImageSample sample(filledImage(QSize(2, 2), QImage::Format_ARGB32, Qt::red));
    sample.m_startTime = 1000ms;
    sample.setEndTime(1033ms);
    EXPECT_EQ(sample.startTime(), 1000ms);
    EXPECT_EQ(sample.endTime(), 1033ms);
    EXPECT_EQ(sample.m_endTime, 1033ms);
    // Times beyond 32 bits of milliseconds (about 49 days) are kept whole.
    sample.m_startTime = std::chrono::milliseconds(std::int64_t(1) << 40);
    EXPECT_EQ(sample.startTime().count(), std::int64_t(1) << 40);
}

class ImageSampleWithNativeBuffer : public testing::Test
{
protected:
    // Four 32-bit pixels need 16 bytes, so a stride of 32 leaves 16 bytes of padding per row. A
    // view that ignored the buffer's stride would report the wrong row length. The sample starts
    // with a red image of its own and the same size, so that the address and not the size tells
    // the two apart.
    std::shared_ptr<MemoryNativeSample> native =
        std::make_shared<MemoryNativeSample>(QSize(4, 2), 32, PixelFormat::ARGB32, 5000ms);
    ImageSample sample{filledImage(QSize(4, 2), QImage::Format_ARGB32_Premultiplied, Qt::red)};
};

TEST_F(ImageSampleWithNativeBuffer, ImageBecomesAViewOfTheBuffer)
{
    sample.setNativeSample(native);
    EXPECT_EQ(sample.image().constBits(), native->bytes());
    EXPECT_EQ(sample.data(), native->bytes());
    EXPECT_EQ(sample.stride(0), 32);
    EXPECT_EQ(sample.size(), QSize(4, 2));
    // The buffer's own format, not the premultiplied format of the view.
    EXPECT_EQ(sample.format(), PixelFormat::ARGB32);

    // A later write to the buffer shows up in the sample without attaching it again, which a copy
    // would not do.
    native->bytes()[0] = 0x7f;
    EXPECT_EQ(sample.image().constBits()[0], 0x7f);
}

TEST_F(ImageSampleWithNativeBuffer, TimesComeFromTheNativeBuffer)
{
    // The sample's own times are set first to show that the buffer's times win over them. The end
    // time reads 0 because the buffer has not been given one yet.
    sample.m_startTime = 1ms;
    sample.m_endTime = 2ms;
    sample.setNativeSample(native);
    EXPECT_EQ(sample.startTime(), 5000ms);
    EXPECT_EQ(sample.endTime(), 0ms);

    sample.setEndTime(5033ms);
    EXPECT_EQ(native->endTimestamp(), 5033ms);
    EXPECT_EQ(sample.endTime(), 5033ms);
    // The new end time went to the buffer alone. The sample's own field keeps its 2 ms, and
    // writing to that field directly has no effect on endTime while the buffer is attached.
    EXPECT_EQ(sample.m_endTime, 2ms);

    sample.m_endTime = 9999ms;
    EXPECT_EQ(sample.endTime(), 5033ms);
}

TEST_F(ImageSampleWithNativeBuffer, ReleaseNotifierLetsGoOfTheBufferAndItsView)
{
    std::weak_ptr<MemoryNativeSample> watch = native;
    sample.setNativeSample(native);
    // Once the test gives up its reference, the sample is what keeps the buffer alive, so the weak
    // pointer shows exactly when the sample lets go.
    native.reset();
    ASSERT_FALSE(watch.expired());
    ASSERT_TRUE(sample.m_releaseNotifier);

    sample.m_releaseNotifier();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(sample.nativeSample(), nullptr);
    // Nothing may point into the released buffer any more; the next resize gives real memory.
    EXPECT_TRUE(sample.image().isNull());
    EXPECT_FALSE(sample.isValid());
    // The view is gone, so this resize starts from a null image and allocates memory in the
    // fallback format.
    sample.resize(QSize(4, 2));
    EXPECT_TRUE(sample.isValid());
    EXPECT_EQ(sample.image().format(), QImage::Format_ARGB32_Premultiplied);
    sample.clear(Qt::blue);
    // The last pixel of the 4x2 image is read, so clear has to have reached the end of the new
    // memory.
    EXPECT_EQ(sample.image().pixel(3, 1), QColor(Qt::blue).rgba());

    // From now on the sample answers from its own fields again.
    sample.m_startTime = 7ms;
    EXPECT_EQ(sample.startTime(), 7ms);
}

TEST_F(ImageSampleWithNativeBuffer, ReleaseKeepsAnImageThatReplacedTheView)
{
    sample.setNativeSample(native);
    // The new size replaces the view with an image the sample owns, although the native buffer is
    // still attached. Releasing the buffer must then leave this image alone, since it does not
    // point into the buffer.
    sample.resize(QSize(8, 8));
    uchar const* const own = sample.image().constBits();
    sample.m_releaseNotifier();
    EXPECT_EQ(sample.image().constBits(), own);
    EXPECT_EQ(sample.size(), QSize(8, 8));
}

TEST_F(ImageSampleWithNativeBuffer, AttachingAnotherBufferReleasesThePrevious)
{
    std::weak_ptr<MemoryNativeSample> first = native;
    sample.setNativeSample(native);
    native.reset();

    auto second = std::make_shared<MemoryNativeSample>(QSize(2, 2), 8, PixelFormat::ARGB32, 6000ms);
    sample.setNativeSample(second);
    // The first buffer had no other owner left, so it has to be freed as soon as the second one
    // takes its place, without the notifier being called.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(sample.image().constBits(), second->bytes());
    EXPECT_EQ(sample.startTime(), 6000ms);
}

TEST_F(ImageSampleWithNativeBuffer, UnmappableBufferLeavesAnOwnImageAlone)
{
    uchar const* const own = sample.image().constBits();
    // Mapping fails, and the image shown so far belongs to the sample, so it can stay.
    sample.setNativeSample(MemoryNativeSample::unmappable(QSize(4, 2)));
    EXPECT_EQ(sample.image().constBits(), own);
    EXPECT_EQ(sample.image().pixel(0, 0), QColor(Qt::red).rgba());
}

TEST_F(ImageSampleWithNativeBuffer, UnmappableBufferDropsTheViewOfTheBufferItReplaces)
{
    std::weak_ptr<MemoryNativeSample> first = native;
    sample.setNativeSample(native);
    native.reset();
    // Here the image is a view into the first buffer, which this call releases. Keeping it as in
    // the test above would leave it pointing at freed memory, so the image has to become null.
    sample.setNativeSample(MemoryNativeSample::unmappable(QSize(4, 2)));
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(sample.image().isNull());
}

// The smallest real upload frame: a block of bytes that overrides only what the interface requires.
class BareUploadFrame : public IUploadFrame
{
public:
    int width() const override { return 2; }
    int height() const override { return 2; }
    std::chrono::milliseconds startTime() const override { return 0ms; }
    std::chrono::milliseconds endTime() const override { return 0ms; }
    PixelFormat format() const override { return PixelFormat::RawData; }
    std::uint8_t const* data() const override { return m_bytes; }
    // m_bytes is an array member, so sizeof gives its 4 bytes and not the size of a pointer.
    std::size_t bufferSize() const override { return sizeof(m_bytes); }

private:
    std::uint8_t m_bytes[4] = {1, 2, 3, 4};
};

TEST(UploadFrame, DefaultsDescribeAFlatUnflippedFrame)
{
    // Stride, planes, colour space and flipping are not overridden by this class, so the values
    // checked are the interface's own defaults.
    BareUploadFrame frame;
    IUploadFrame const& upload = frame;
    EXPECT_FALSE(upload.flipVertical());
    EXPECT_EQ(upload.yuvColorSpace(), core::media::YUVColorSpace::Default);
    EXPECT_EQ(static_cast<int>(upload.yuvColorSpace()), 0);
    EXPECT_EQ(upload.planeCount(), 0);
    // Any plane number is accepted, including negative ones and ones past the plane count of 0,
    // and the answer is an empty record instead of an error.
    for (int plane : {-1, 0, 1, 2, 100}) {
        EXPECT_EQ(upload.stride(plane), 0) << plane;
        core::media::Plane const record = upload.plane(plane);
        EXPECT_EQ(record.data, nullptr) << plane;
        EXPECT_EQ(record.width, 0u) << plane;
        EXPECT_EQ(record.height, 0u) << plane;
        EXPECT_EQ(record.bytesPerRow, 0u) << plane;
    }
    EXPECT_EQ(upload.data()[3], 4);
}

} // namespace
