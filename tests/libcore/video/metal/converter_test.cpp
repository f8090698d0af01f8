// The Vulkan image converter and the area downscaler on lavapipe with the validation layer: each format's kernel
// against ffmpeg's conversion of the same frame, video-range black and white, the twelve conversions in flight and
// the frame after them, deliveries in run order, teardown with conversions in flight, the frames it must refuse;
// and the downscaler's means, clamped rectangles and edge weights.

#include "libcore/media/i_native_sample.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_buffer_factory.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/image_converter/image_converter.h"
#include "libcore/video/metal/interpolation/inter_area_downscaler.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/resources.h"

#include "tests/support/ffmpeg_frames.h"
#include "tests/support/frame_compare.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/support/vulkan_env.h"

#include <QByteArray>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Pushes frames through real converters and downscalers and compares the pixels read back with
// references made by ffmpeg, by Qt or by plain arithmetic. A frame is built in a pooled or native
// buffer, run through a converter into an output sample, delivered on the completion thread to a
// recorder, and then copied from its texture into a byte array. Tests about order, limits and
// teardown first block the completion thread, so that conversions pile up in a known state, and
// then let it go. The recorder has to outlive the converter that calls it, so it is declared first
// throughout.
VZ_USE_TEST_MAIN(gui_application);

namespace metal_converter_test {

using core::media::PixelFormat;
using core::video::metal::ImageConverter;
using core::video::metal::RenderContext;
using core::video::metal::RenderEngine;
using core::video::metal::Texture;
using namespace std::chrono_literals;

// ----- The device, frames and read-back

struct Gpu
{
    // The context comes back as a base pointer and is cast without a check, so this relies on the
    // engine creating contexts of its own back-end.
    Gpu()
        : device(test_support::vulkanDevice()), engine(std::make_unique<RenderEngine>(device)),
          context(std::static_pointer_cast<RenderContext>(engine->createContext(0)))
    {}

    // Declaration order matters: members are initialised from top to bottom, the engine needs the
    // device and the context needs the engine. They are destroyed in the opposite order.
    std::shared_ptr<platform::metal::Device> device;
    std::unique_ptr<RenderEngine> engine;
    std::shared_ptr<RenderContext> context;
};

// The image's pixels as BGRA bytes, rows tightly packed.
QByteArray readBack(platform::metal::Device& device, std::shared_ptr<platform::metal::Image> const& image)
{
    QSize const size = image->size();
    auto const length = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    QString why;
    // Calling shared_from_this requires a device that is already owned by a shared_ptr, as the one
    // in Gpu is.
    auto const buffer = platform::metal::Buffer::create(device.shared_from_this(), length, &why);
    // Fatal gtest assertions only compile in functions returning void, so helpers with a result
    // add a failure and return an empty array. Callers then check the size before they index into
    // it.
    if (!buffer) {
        ADD_FAILURE() << why.toStdString();
        return {};
    }
    auto const commands = device.createCommandBuffer();
    commands->copyImageToBuffer(image, QRect(QPoint(0, 0), size), buffer, 0);
    commands->commit();
    // Both checks are needed: the wait gives up after ten seconds, and a buffer that has finished
    // may still have finished with an error.
    if (!commands->waitUntilCompleted(10s) || commands->status() != platform::metal::CommandStatus::Completed) {
        ADD_FAILURE() << "the read-back did not complete";
        return {};
    }
    // This constructor copies the bytes, which is needed because the buffer is released when the
    // function returns.
    return QByteArray(static_cast<char const*>(buffer->data()), int(length));
}

// Gets at the pixels of a delivered sample. A sample of another class, or one without a back-end
// texture, is reported as a failure and gives an empty array instead of a crash.
QByteArray bgraOf(Gpu& gpu, core::media::IVideoSample const& sample)
{
    auto const* const textureSample = dynamic_cast<core::media::TextureSample const*>(&sample);
    Texture* const texture = textureSample ? core::video::metal::metalTexture(textureSample->texture()) : nullptr;
    if (!texture || !texture->nativeTexture()) {
        ADD_FAILURE() << "the sample holds no texture of the back-end";
        return {};
    }
    return readBack(*gpu.device, texture->nativeTexture());
}

// The size is only a starting point. A successful conversion leaves the sample with the size of
// its frame, so tests with other frame sizes can keep the 8 x 8 default.
std::shared_ptr<core::media::IVideoSample> outputSample(Gpu& gpu, QSize size = QSize(8, 8))
{
    return std::make_shared<core::media::TextureSample>(new Texture(gpu.device, size, true), true);
}

// Keeps pictures for a person to look at when the run asks for them.
void savePicture(QByteArray const& bgra, QSize size, QString const& name)
{
    QString const folder = qEnvironmentVariable("VZ_TEST_PICTURES");
    // The size check also keeps QImage, which trusts the given dimensions, from reading past the
    // end of a short array.
    if (folder.isEmpty() || bgra.size() != size.width() * size.height() * 4)
        return;
    QDir().mkpath(folder);
    // This QImage borrows the bytes without copying them, which is enough for a save within the
    // same statement. On a little-endian machine Format_ARGB32 lies in memory as B, G, R, A, the
    // order the read-back gives.
    QImage(reinterpret_cast<uchar const*>(bgra.constData()), size.width(), size.height(), size.width() * 4,
           QImage::Format_ARGB32)
        .save(folder + QStringLiteral("/metal_converter_%1.png").arg(name));
}

core::media::PixelBufferFactory& pixelBuffers()
{
    // One factory for the whole process, created on first use, so that frames from different tests
    // draw on the same pools.
    static core::media::PixelBufferFactory factory;
    return factory;
}

// A raw frame over a pooled pixel buffer holding ffmpeg's planes (rows unpadded, planes one after another) in the
// layout the system's own buffers have.
std::shared_ptr<core::media::RawFrameSample> rawFrame(PixelFormat format, QSize size, QByteArray const& planes,
                                                      std::chrono::milliseconds start = 0ms)
{
    std::shared_ptr<core::media::RawFrameSample> frame(core::media::createRawFrameSample(pixelBuffers(), size, format));
    std::uint8_t* const pixels = frame->pixels();
    std::vector<core::media::BufferPlane> layout = core::media::planeLayout(format, size.width(), size.height());
    // Without a plane layout the frame counts as a single plane, and the row length follows from
    // the data: a 16 x 16 RGB32 frame of 1024 bytes has rows of 64. The stride comes from the
    // format and may be larger.
    if (layout.empty()) {
        unsigned const stride = core::media::calculateStride(format, unsigned(size.width()));
        unsigned const rowBytes = unsigned(planes.size()) / unsigned(size.height());
        layout.push_back({0, stride, rowBytes, unsigned(size.height())});
    }
    // The source position runs on without gaps while the destination jumps by the stride, so each
    // row needs a copy of its own.
    int from = 0;
    for (core::media::BufferPlane const& plane : layout) {
        for (unsigned row = 0; row < plane.rows; ++row) {
            std::memcpy(pixels + plane.offset + row * plane.stride, planes.constData() + from, plane.rowBytes);
            from += int(plane.rowBytes);
        }
    }
    EXPECT_EQ(from, planes.size()) << "the frame's planes do not fill the buffer's layout";
    // The start time serves as the frame's label: the ordering test reads it back from the
    // delivered sample.
    frame->m_startTime = start;
    frame->m_endTime = start + 20ms;
    return frame;
}

// Records what a converter delivers, from the completion thread.
class Deliveries : public core::media::IVideoSampleCallback
{
public:
    // The sample and its event are added under one lock, so a waiter woken by the event also finds
    // the sample.
    void onSampleConverted(std::shared_ptr<core::media::IVideoSample> const& sample) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_samples.push_back(sample);
        m_events.push_back("sample");
        m_changed.notify_all();
    }

    void onQueueCompleted() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back("queue completed");
        m_changed.notify_all();
    }

    // Counts events of both kinds since the recorder was made, not since the last call: three
    // samples and one end of queue make four. The predicate covers events that came before the
    // wait as well as spurious wake-ups. Returns false on timeout.
    bool waitForEvents(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_events.size() >= count; });
    }

    // Returns a copy made under the lock, so that the caller can walk through it while the
    // completion thread goes on adding.
    std::vector<std::shared_ptr<core::media::IVideoSample>> samples() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_samples;
    }

    std::vector<std::string> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    // Guards both vectors, which the completion thread writes and the test thread reads. It is
    // mutable because the const readers lock it too.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<core::media::IVideoSample>> m_samples;
    std::vector<std::string> m_events;
};

// Holds the device's completion thread: a buffer committed first whose handler waits until released, so every
// buffer committed after it completes only then, all at once.
class CompletionHold
{
public:
    explicit CompletionHold(core::video::metal::CommandQueue const& queue) : m_released(m_release.get_future())
    {
        auto const buffer = queue.createBuffer();
        // The handler gets its own copy of the shared future and does not refer to this object, so
        // the hold may be destroyed while the handler is still returning from its wait.
        std::shared_future<void> const released = m_released;
        buffer->addCompletedHandler([released](platform::metal::CommandBuffer&) { released.wait(); });
        buffer->commit();
    }

    // Releases even when a failed assertion leaves the test early. Where the hold is a local
    // declared after the converter, it goes first; otherwise the converter's destructor would wait
    // for conversions that cannot complete.
    ~CompletionHold() { release(); }

    void release()
    {
        // Setting a promise twice throws, and an explicit release is followed by the one in the
        // destructor. The flag is a plain bool, so two threads must not release at the same time.
        if (!m_done) {
            m_done = true;
            m_release.set_value();
        }
    }

private:
    // Has to stay above the future, which the constructor initialises from this promise.
    std::promise<void> m_release;
    std::shared_future<void> m_released;
    bool m_done = false;
};

std::unique_ptr<ImageConverter> makeConverter(Gpu& gpu, PixelFormat format, Deliveries* deliveries)
{
    // Through the context's factory, as the render task thread asks.
    std::unique_ptr<core::video::render::IConverter> converter(core::video::render::getImageConverter(
        gpu.context.get(), format, core::media::YUVColorSpace::Default, deliveries));
    // A null result covers both no converter at all and one of another class. In either case the
    // first pointer still owns whatever came back and frees it on return.
    auto* const metal = dynamic_cast<ImageConverter*>(converter.get());
    if (!metal || !metal->isReady()) {
        ADD_FAILURE() << "no working converter for format " << int(format);
        return nullptr;
    }
    // Ownership moves to the pointer of the derived type only after the checks; the object is
    // owned by exactly one unique_ptr again in the next statement.
    converter.release();
    return std::unique_ptr<ImageConverter>(metal);
}

// One frame through a new converter; its BGRA bytes, empty when nothing came.
QByteArray convertOne(Gpu& gpu, std::shared_ptr<core::video::render::IUploadFrame> const& frame, PixelFormat format)
{
    // Declared before the converter so that it is destroyed after it: the converter keeps only a
    // plain pointer to its callback.
    Deliveries deliveries;
    std::unique_ptr<ImageConverter> converter = makeConverter(gpu, format, &deliveries);
    if (!converter)
        return {};
    std::shared_ptr<core::media::IVideoSample> output = outputSample(gpu);
    converter->run(frame, output);
    if (!deliveries.waitForEvents(1)) {
        ADD_FAILURE() << "nothing was delivered";
        return {};
    }
    // The vector returned by samples() is a temporary, but it lasts until the end of the full
    // expression, so the reference passed on stays valid during the read-back.
    return bgraOf(gpu, *deliveries.samples().front());
}

// Four bytes in the order given. For UYVY that is U, Y, V, Y, two pixels sharing one chroma pair,
// so quad(128, 16, 128, 16) is two black pixels.
QByteArray quad(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    char const bytes[] = {char(a), char(b), char(c), char(d)};
    return QByteArray(bytes, 4);
}

// ----- ffmpeg's frames and references

// Luma differs from pixel to pixel, chroma is constant over aligned blocks of 8 x 4 pixels, so that the 4:2:2 and
// 4:2:0 frames made of it keep their chroma exactly and the full-chroma source is what each of them means.
QByteArray yuv444Source(QSize size)
{
    int const w = size.width();
    int const h = size.height();
    QByteArray const luma = test_support::randomBytes(w * h, 11);
    // Two bytes for each block, one for each chroma plane, with partial blocks at the edges
    // counted: 37 x 12 has 5 x 3 blocks and takes 30 bytes.
    QByteArray const blocks = test_support::randomBytes(2 * ((w + 7) / 8) * ((h + 3) / 4), 12);
    QByteArray bytes = luma;
    for (int plane = 0; plane < 2; ++plane) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Blocks are numbered row by row. At width 37 the pixel (20, 5) lies in block 1 *
                // 5 + 2 = 7, whose bytes are 14 for the first chroma plane and 15 for the second.
                int const block = (y / 4) * ((w + 7) / 8) + x / 8;
                // Chroma kept off the extremes, where the two conversions clip a little differently.
                bytes.append(char(48 + std::uint8_t(blocks[2 * block + plane]) * 160 / 255));
            }
        }
    }
    return bytes;
}

QByteArray ffmpeg(QByteArray const& frame, QSize size, char const* from, char const* to, QStringList options = {})
{
    return test_support::convertWithFfmpeg(
        frame, {size, QString::fromLatin1(from), QString::fromLatin1(to), std::move(options)});
}

// Tells ffmpeg to read the source as limited-range BT.601. The converters are created with the
// default colour space, so a match also pins down what that default means.
QStringList const videoRange601{"-vf", "scale=in_range=limited:in_color_matrix=bt601", "-sws_flags",
                                "accurate_rnd+full_chroma_int"};

struct Made
{
    QByteArray planes;   // the frame, in ffmpeg's rawvideo layout
    QByteArray expected; // B, G, R, A per pixel
};

// The fourth byte of each pixel is random too. In bgr0 it is ignored and the reference comes out
// opaque, so a kernel that merely copied the byte would fail.
Made rgb32Case(QSize size)
{
    QByteArray const frame = test_support::randomBytes(size.width() * size.height() * 4, 21);
    return {frame, ffmpeg(frame, size, "bgr0", "bgra")};
}

// Both results come from the same full-chroma source: the frame by dropping chroma samples, the
// reference straight to BGRA. No chroma upsampling by ffmpeg therefore enters the reference.
Made yuvCase(QSize size, char const* ffmpegFormat)
{
    QByteArray const source = yuv444Source(size);
    return {ffmpeg(source, size, "yuv444p", ffmpegFormat, {"-sws_flags", "neighbor"}),
            ffmpeg(source, size, "yuv444p", "bgra", videoRange601)};
}

// UYVA is a UYVY frame followed by a plane of one alpha byte a pixel. Colour is expected as for
// UYVY, while alpha replaces the opaque byte at 4 * i + 3, so pixel 5 has it at byte 23.
Made uyvaCase(QSize size)
{
    Made made = yuvCase(size, "uyvy422");
    QByteArray const alpha = test_support::randomBytes(size.width() * size.height(), 31);
    made.planes += alpha;
    for (int i = 0; i < alpha.size(); ++i)
        made.expected[4 * i + 3] = alpha[i];
    return made;
}

struct FormatCase
{
    char const* name;
    PixelFormat format;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    Made (*make)(QSize);
    // The largest difference allowed in a channel. RGB32 has to match exactly; the YUV kernels get
    // 2 for rounding that differs from ffmpeg's.
    int tolerance;
    // An odd width shows the pairing of the 4:2:2 texels and the chroma of the last column; '2vuy' frames are of
    // even widths only.
    QSize size = QSize(37, 12);
};

TEST(MetalImageConverter, EachKernelMatchesFfmpegsConversion)
{
    Gpu gpu;
    // NV12 can share the odd width although its converter drops the 19th chroma pair: column 36
    // then takes the pair of columns 34 and 35, which lies in the same 8-pixel block and has the
    // same colour.
    std::vector<FormatCase> const cases = {
        {"RGB32", PixelFormat::ARGB32, &rgb32Case, 0},
        {"UYVY", PixelFormat::UYVY, [](QSize s) { return yuvCase(s, "uyvy422"); }, 2},
        {"VUY2", PixelFormat::VUY2, [](QSize s) { return yuvCase(s, "uyvy422"); }, 2, QSize(38, 12)},
        {"UYVA", PixelFormat::UYVA, &uyvaCase, 2},
        {"NV12", PixelFormat::NV12, [](QSize s) { return yuvCase(s, "nv12"); }, 2},
    };
    for (FormatCase const& c : cases) {
        SCOPED_TRACE(c.name);
        QSize const size = c.size;
        Made const made = c.make(size);
        QByteArray const actual = convertOne(gpu, rawFrame(c.format, size, made.planes), c.format);
        ASSERT_EQ(actual.size(), made.expected.size());
        savePicture(actual, size, QString::fromLatin1(c.name));
        EXPECT_TRUE(test_support::planesMatch(test_support::packedPlane(actual, size.width() * 4, size.height()),
                                              test_support::packedPlane(made.expected, size.width() * 4, size.height()),
                                              "BGRA", {c.tolerance}));
    }
}

// A capture buffer seen through its own plane descriptions, rows padded.
class PlanesSample : public core::media::INativeSample
{
public:
    // Makes a deep copy of the bytes. Plane pointers set later point into that copy, which is
    // const and so does not detach or move while the sample lives.
    PlanesSample(PixelFormat format, QSize size, QByteArray const& bytes)
        : m_format(format), m_size(size), m_bytes(bytes.constData(), bytes.size())
    {}

    // Planes inside buffer().
    void setPlanes(std::vector<core::media::Plane> planes) { m_planes = std::move(planes); }

    QSize size() const override { return m_size; }
    bool isValid() const override { return true; }
    PixelFormat format() const override { return m_format; }
    // Refuses to give a picture, which leaves the buffer and the plane descriptions as the ways to
    // the pixels.
    bool mapToImage(QImage&) override { return false; }
    std::uint8_t const* buffer() const override { return reinterpret_cast<std::uint8_t const*>(m_bytes.constData()); }
    std::uint32_t byteCount() const override { return std::uint32_t(m_bytes.size()); }
    // An index out of range gives 0 here and an empty description in plane(). Without a call to
    // setPlanes that holds for each index, and planeCount() is 0.
    int stride(int plane) const override
    {
        return plane >= 0 && std::size_t(plane) < m_planes.size() ? int(m_planes[std::size_t(plane)].bytesPerRow) : 0;
    }
    std::size_t planeCount() const override { return m_planes.size(); }
    core::media::Plane plane(int plane) const override
    {
        return plane >= 0 && std::size_t(plane) < m_planes.size() ? m_planes[std::size_t(plane)] : core::media::Plane{};
    }
    bool lockData() const override { return true; }
    bool unlockData() const override { return true; }
    std::chrono::milliseconds startTimestamp() const override { return 0ms; }
    std::chrono::milliseconds endTimestamp() const override { return 0ms; }
    void setEndTime(std::chrono::milliseconds const&) override {}

private:
    PixelFormat const m_format;
    QSize const m_size;
    QByteArray const m_bytes;
    std::vector<core::media::Plane> m_planes;
};

TEST(MetalImageConverter, NativeBuffersAreReadThroughTheirOwnPlanes)
{
    Gpu gpu;
    QSize const size(24, 8);
    Made const made = yuvCase(size, "nv12");
    // Luma rows of 40 bytes, then a gap, then chroma rows of 32 bytes: neither where the format's offsets nor the
    // system's layout would look.
    int const lumaStride = 40;
    int const chromaStride = 32;
    // 40 * 8 + 64 = 384, whereas tightly packed NV12 of 24 x 8 would have its chroma at 24 * 8 =
    // 192.
    int const chromaStart = lumaStride * size.height() + 64;
    // The buffer comes to 384 + 32 * 4 = 512 bytes. Gap and padding hold a filler, so reading with
    // a wrong offset or stride brings in bytes that do not belong to the picture.
    QByteArray bytes(chromaStart + chromaStride * size.height() / 2, char(0x7f));
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(bytes.data() + y * lumaStride, made.planes.constData() + y * size.width(), size_t(size.width()));
    int const lumaBytes = size.width() * size.height();
    // A chroma row is as long as a luma row, 24 bytes, because its 12 texels have two bytes each;
    // there are half as many rows.
    for (int y = 0; y < size.height() / 2; ++y)
        std::memcpy(bytes.data() + chromaStart + y * chromaStride,
                    made.planes.constData() + lumaBytes + y * size.width(), size_t(size.width()));
    auto const native = std::make_shared<PlanesSample>(PixelFormat::NV12, size, bytes);
    std::uint8_t const* const base = native->buffer();
    // Planes can be set only now, since they need the address of the sample's own copy. Width and
    // height count texels, so chroma is 12 x 4, while the stride counts bytes.
    native->setPlanes({{base, std::uint64_t(size.width()), std::uint64_t(size.height()), std::uint64_t(lumaStride)},
                       {base + chromaStart, std::uint64_t(size.width() / 2), std::uint64_t(size.height() / 2),
                        std::uint64_t(chromaStride)}});
    auto frame = std::make_shared<core::media::RawFrameSample>();
    frame->setNativeSample(native);

    QByteArray const actual = convertOne(gpu, frame, PixelFormat::NV12);
    ASSERT_EQ(actual.size(), made.expected.size());
    EXPECT_TRUE(test_support::planesMatch(test_support::packedPlane(actual, size.width() * 4, size.height()),
                                          test_support::packedPlane(made.expected, size.width() * 4, size.height()),
                                          "BGRA", {2}));
}

TEST(MetalImageConverter, AnImageSampleConvertsItsPicture)
{
    Gpu gpu;
    // A straight-alpha picture is taken premultiplied; the kernel then makes it opaque.
    QImage picture(5, 3, QImage::Format_ARGB32);
    picture.fill(QColor(200, 100, 50, 128));
    auto const sample = std::make_shared<core::media::ImageSample>(picture);
    QByteArray const actual = convertOne(gpu, sample, PixelFormat::ARGB32);
    // Qt's own premultiplication is the reference: at alpha 128 the colour 200, 100, 50 falls to
    // about 100, 50, 25.
    QImage const premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(actual.size(), 5 * 3 * 4);
    QRgb const expected = premultiplied.pixel(0, 0);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(std::uint8_t(actual[4 * i]), qBlue(expected)) << i;
        EXPECT_EQ(std::uint8_t(actual[4 * i + 1]), qGreen(expected)) << i;
        EXPECT_EQ(std::uint8_t(actual[4 * i + 2]), qRed(expected)) << i;
        // Opaque, although the premultiplied picture itself has alpha 128.
        EXPECT_EQ(std::uint8_t(actual[4 * i + 3]), 255) << i;
    }
}

TEST(MetalImageConverter, VideoRangeBlackAndWhiteAreBlackAndWhite)
{
    Gpu gpu;
    struct Case
    {
        char const* name;
        std::uint8_t luma;
        std::uint8_t bgr;
    };
    // Limited-range luma runs from 16 to 235, and chroma of 128 is neutral. Read as full range,
    // the two would come out as dark grey and light grey instead.
    for (Case const& c : {Case{"black", 16, 0}, Case{"white", 235, 255}}) {
        SCOPED_TRACE(c.name);
        QSize const size(4, 2);
        QByteArray uyvy;
        // One quad for two pixels, so the 4 x 2 frame takes four quads or 16 bytes.
        for (int i = 0; i < size.width() * size.height() / 2; ++i)
            uyvy += quad(128, c.luma, 128, c.luma);
        QByteArray const actual = convertOne(gpu, rawFrame(PixelFormat::UYVY, size, uyvy), PixelFormat::UYVY);
        ASSERT_EQ(actual.size(), 4 * 8);
        for (int i = 0; i < 8; ++i) {
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(int(std::uint8_t(actual[4 * i + channel])), c.bgr, 1) << i << " " << channel;
            EXPECT_EQ(std::uint8_t(actual[4 * i + 3]), 255);
        }
    }
}

TEST(MetalImageConverter, AFrameOneColumnPastTheTilesConvertsItsLastColumn)
{
    Gpu gpu;
    // 1281 columns: one past 1280, which tiles of 16 and of 64 pixels both divide, so that the last column lies in
    // a tile of its own. RGB32 is copied, UYVY drawn, and its last column is the first half of a pair.
    QSize const size(1281, 2);
    struct Case
    {
        char const* name;
        PixelFormat format;
        Made made;
        int tolerance;
    };
    // UYVY needs 641 texels a row here. The last one holds column 1280 in its first half, and its
    // second half belongs to no pixel of the output.
    std::vector<Case> const cases = {
        {"RGB32", PixelFormat::ARGB32, rgb32Case(size), 0},
        {"UYVY", PixelFormat::UYVY, yuvCase(size, "uyvy422"), 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray const actual = convertOne(gpu, rawFrame(c.format, size, c.made.planes), c.format);
        ASSERT_EQ(actual.size(), c.made.expected.size());
        EXPECT_TRUE(test_support::planesMatch(
            test_support::packedPlane(actual, size.width() * 4, size.height()),
            test_support::packedPlane(c.made.expected, size.width() * 4, size.height()), "BGRA", {c.tolerance}));
    }
}

TEST(MetalImageConverter, AnOddNv12FrameTakesTheChromaBeforeAtItsLastColumnAndRow)
{
    Gpu gpu;
    // 5 x 3 in the system's own layout, whose chroma is rounded up (3 pairs, 2 rows): the converter reads half the
    // frame rounded down (2 pairs, 1 row), so the last column and row take the chroma before, never the third pair
    // or the second row, which hold a colour of their own.
    QSize const size(5, 3);
    std::shared_ptr<core::media::RawFrameSample> frame(
        core::media::createRawFrameSample(pixelBuffers(), size, PixelFormat::NV12));
    // The chroma bytes below are written by hand for rows of 6 bytes, so the layout is asserted
    // first; with another layout the copies would land in the wrong place.
    std::vector<core::media::BufferPlane> const layout =
        core::media::planeLayout(PixelFormat::NV12, size.width(), size.height());
    ASSERT_EQ(layout.size(), 2u);
    ASSERT_EQ(layout[1].rowBytes, 6u);
    ASSERT_EQ(layout[1].rows, 2u);
    std::uint8_t* const pixels = frame->pixels();
    // The same luma everywhere, so that two pixels can differ only through their chroma.
    for (unsigned row = 0; row < layout[0].rows; ++row)
        std::memset(pixels + layout[0].offset + row * layout[0].stride, 126, layout[0].rowBytes);
    // Pair 0 is (90, 240) and pair 1 is (240, 90). The third pair and the whole second row are
    // (16, 16), a marker that would show up in the output if it were sampled.
    std::uint8_t const chroma[2][6] = {{90, 240, 240, 90, 16, 16}, {16, 16, 16, 16, 16, 16}};
    for (unsigned row = 0; row < 2; ++row)
        std::memcpy(pixels + layout[1].offset + row * layout[1].stride, chroma[row], 6);

    QByteArray const bgra = convertOne(gpu, frame, PixelFormat::NV12);
    ASSERT_EQ(bgra.size(), 5 * 3 * 4);
    auto const pixel = [&](int x, int y) { return bgra.mid(4 * (y * size.width() + x), 4); };
    // Guards the equalities below, which a picture of a single colour would also satisfy.
    EXPECT_NE(pixel(0, 0), pixel(2, 0)) << "the two chroma pairs differ";
    for (int y = 0; y < 3; ++y) {
        SCOPED_TRACE(y);
        // Columns 0 and 1 use pair 0, columns 2 and 3 pair 1, and column 4 stays on pair 1. Row 2
        // would belong to the second chroma row but has to equal row 0 as well.
        EXPECT_EQ(pixel(1, y), pixel(0, 0));
        EXPECT_EQ(pixel(3, y), pixel(2, 0));
        EXPECT_EQ(pixel(4, y), pixel(2, 0));
    }
}

TEST(MetalImageConverter, TwelveInFlightAndTheNextFrameLeavesItsOutputAlone)
{
    Gpu gpu;
    Deliveries deliveries;
    std::unique_ptr<ImageConverter> converter = makeConverter(gpu, PixelFormat::ARGB32, &deliveries);
    ASSERT_TRUE(converter);
    QSize const size(16, 16);
    Made const made = rgb32Case(size);
    // Has to come before the conversions, because only buffers committed after it are held back.
    CompletionHold hold(*gpu.context->commandQueue());
    for (int i = 0; i < ImageConverter::kMaxPendingConversions; ++i) {
        EXPECT_TRUE(converter->canUploadMore()) << i;
        std::shared_ptr<core::media::IVideoSample> output = outputSample(gpu);
        converter->run(rawFrame(PixelFormat::ARGB32, size, made.planes, std::chrono::milliseconds(i)), output);
    }
    EXPECT_FALSE(converter->canUploadMore());
    EXPECT_TRUE(converter->hasPendingUploads());

    // The output for the thirteenth frame. Its image, size and start time are compared after the
    // run, and the frame's own time of 500 ms differs from the sample's 0, so a partial update
    // would show.
    std::shared_ptr<core::media::IVideoSample> untouched = outputSample(gpu, QSize(8, 8));
    auto* const texture =
        core::video::metal::metalTexture(static_cast<core::media::TextureSample*>(untouched.get())->texture());
    auto const image = texture->nativeTexture();
    converter->run(rawFrame(PixelFormat::ARGB32, size, made.planes, 500ms), untouched);
    EXPECT_EQ(texture->nativeTexture(), image);
    EXPECT_EQ(texture->size(), QSize(8, 8));
    EXPECT_EQ(untouched->m_startTime, 0ms);

    hold.release();
    // Waits for twelve deliveries and then lets the device go idle before the exact count, which a
    // thirteenth would break. The literal 12 pins kMaxPendingConversions: a change of that
    // constant has to be made here too.
    ASSERT_TRUE(deliveries.waitForEvents(12));
    gpu.device->waitIdle();
    EXPECT_EQ(deliveries.samples().size(), 12u);
    EXPECT_TRUE(converter->canUploadMore());
    EXPECT_FALSE(converter->hasPendingUploads());
}

TEST(MetalImageConverter, FramesFinishedTogetherAreDeliveredInRunOrder)
{
    Gpu gpu;
    Deliveries deliveries;
    std::unique_ptr<ImageConverter> converter = makeConverter(gpu, PixelFormat::UYVY, &deliveries);
    ASSERT_TRUE(converter);
    QSize const size(4, 1);
    std::vector<std::shared_ptr<core::media::IVideoSample>> outputs;
    {
        // Lives only in this inner block; the closing brace releases all three conversions at
        // once.
        CompletionHold hold(*gpu.context->commandQueue());
        for (int i = 0; i < 3; ++i) {
            // Each frame a luma of its own: 16, 126, 235.
            auto const luma = std::uint8_t(16 + i * 110 - (i == 2 ? 1 : 0));
            QByteArray const uyvy = quad(128, luma, 128, luma).repeated(2);
            outputs.push_back(outputSample(gpu));
            converter->run(rawFrame(PixelFormat::UYVY, size, uyvy, std::chrono::milliseconds(100 * (i + 1))),
                           outputs.back());
        }
        // The newest conversion carries the queue's end.
        EXPECT_TRUE(converter->completeQueue());
        EXPECT_TRUE(deliveries.events().empty());
    }
    ASSERT_TRUE(deliveries.waitForEvents(4));
    EXPECT_EQ(deliveries.events(), (std::vector<std::string>{"sample", "sample", "sample", "queue completed"}));
    std::vector<std::shared_ptr<core::media::IVideoSample>> const samples = deliveries.samples();
    ASSERT_EQ(samples.size(), 3u);
    // Luma expanded from limited range: (126 - 16) * 255 / 219 is about 128, and 16 and 235 give
    // the two ends.
    int const grey[] = {0, 128, 255};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The delivered sample is the very object passed to run, not a copy of it.
        EXPECT_EQ(samples[std::size_t(i)], outputs[std::size_t(i)]);
        EXPECT_EQ(samples[std::size_t(i)]->m_startTime, std::chrono::milliseconds(100 * (i + 1)));
        EXPECT_EQ(samples[std::size_t(i)]->size(), size);
        QByteArray const bgra = bgraOf(gpu, *samples[std::size_t(i)]);
        ASSERT_EQ(bgra.size(), 16);
        // Green alone is enough, since neutral chroma makes the colour channels equal.
        EXPECT_NEAR(int(std::uint8_t(bgra[1])), grey[i], 1);
    }

    // With nothing in flight the queue's end comes at once.
    EXPECT_TRUE(converter->completeQueue());
    // Checked without waiting: the event has to be recorded before completeQueue returns.
    EXPECT_EQ(deliveries.events().size(), 5u);
}

TEST(MetalImageConverter, FramesOfAnotherSizeInFlightKeepTheirOwnPictures)
{
    Gpu gpu;
    Deliveries deliveries;
    std::unique_ptr<ImageConverter> converter = makeConverter(gpu, PixelFormat::UYVY, &deliveries);
    ASSERT_TRUE(converter);
    // The size changes twice while the first frames are still in flight: each frame a grey of its own.
    struct Frame
    {
        QSize size;
        std::uint8_t luma;
        int grey;
    };
    // The third frame goes back to the size of the first. If a change of size overwrote or dropped
    // something that an earlier conversion still reads, that frame would show the wrong grey.
    std::vector<Frame> const frames = {{{8, 2}, 16, 0}, {{6, 4}, 235, 255}, {{8, 2}, 126, 128}};
    std::vector<std::shared_ptr<core::media::IVideoSample>> outputs;
    {
        CompletionHold hold(*gpu.context->commandQueue());
        for (Frame const& f : frames) {
            // Half as many quads as pixels: 8 for the 8 x 2 frame and 12 for the 6 x 4 one.
            QByteArray const uyvy = quad(128, f.luma, 128, f.luma).repeated(f.size.width() * f.size.height() / 2);
            outputs.push_back(outputSample(gpu));
            converter->run(rawFrame(PixelFormat::UYVY, f.size, uyvy), outputs.back());
        }
    }
    ASSERT_TRUE(deliveries.waitForEvents(frames.size()));
    std::vector<std::shared_ptr<core::media::IVideoSample>> const samples = deliveries.samples();
    ASSERT_EQ(samples.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(samples[i]->size(), frames[i].size);
        QByteArray const bgra = bgraOf(gpu, *samples[i]);
        ASSERT_EQ(bgra.size(), frames[i].size.width() * frames[i].size.height() * 4);
        for (int p = 0; p < bgra.size() / 4; ++p)
            EXPECT_NEAR(int(std::uint8_t(bgra[4 * p + 1])), frames[i].grey, 1) << p;
    }
}

TEST(MetalImageConverter, TeardownWaitsForTheConversionsInFlightAndDeliversNone)
{
    Gpu gpu;
    Deliveries deliveries;
    std::unique_ptr<ImageConverter> converter = makeConverter(gpu, PixelFormat::ARGB32, &deliveries);
    ASSERT_TRUE(converter);
    QSize const size(16, 4);
    Made const made = rgb32Case(size);
    auto hold = std::make_unique<CompletionHold>(*gpu.context->commandQueue());
    for (int i = 0; i < 3; ++i) {
        std::shared_ptr<core::media::IVideoSample> output = outputSample(gpu);
        converter->run(rawFrame(PixelFormat::ARGB32, size, made.planes), output);
    }
    // The release has to come from another thread, because the destructor called below blocks this
    // one until the conversions complete.
    std::thread releaser([&] {
        std::this_thread::sleep_for(100ms);
        hold->release();
    });
    // Taken after the thread has started its 100 ms, so the measured time can be slightly shorter;
    // the limit of 90 ms leaves room for that.
    auto const started = std::chrono::steady_clock::now();
    converter.reset();
    auto const waited = std::chrono::steady_clock::now() - started;
    // Joined before the hold goes out of scope, as the thread uses it by reference.
    releaser.join();
    EXPECT_GE(waited, 90ms) << "the converter went before its conversions completed";
    gpu.device->waitIdle();
    // Completed but not delivered: once teardown has begun, the callback must stay silent.
    EXPECT_TRUE(deliveries.events().empty());
}

TEST(MetalImageConverter, FramesWithNothingToConvertGiveNoCallback)
{
    Gpu gpu;
    QSize const size(8, 4);
    // A whole 8 x 4 NV12 frame is 48 bytes, 32 of luma and 16 of chroma. Cut to 40, it keeps its
    // luma and half of its chroma.
    Made const nv12 = yuvCase(size, "nv12");
    struct Case
    {
        char const* name;
        std::shared_ptr<core::video::render::IUploadFrame> frame;
        PixelFormat converterFormat;
    };
    auto const empty = std::make_shared<core::media::RawFrameSample>();
    // An NV12 frame cut short of its chroma.
    auto const shortNative = std::make_shared<PlanesSample>(PixelFormat::NV12, size, nv12.planes.left(40));
    auto const shortFrame = std::make_shared<core::media::RawFrameSample>();
    shortFrame->setNativeSample(shortNative);
    // All 80000 bytes of the row are there, which leaves the width as the reason for refusing it.
    auto const tooWide =
        std::make_shared<PlanesSample>(PixelFormat::ARGB32, QSize(20000, 1), QByteArray(20000 * 4, '\0'));
    auto const tooWideFrame = std::make_shared<core::media::RawFrameSample>();
    tooWideFrame->setNativeSample(tooWide);
    auto const emptyImage = std::make_shared<core::media::ImageSample>();
    // A UYVY frame for an NV12 converter.
    auto const otherFormat = rawFrame(PixelFormat::UYVY, QSize(8, 4), QByteArray(64, char(128)));
    // The UYVY frame is complete as well, with 64 bytes for 8 x 4 pixels, so only its format is
    // wrong for the NV12 converter.
    std::vector<Case> const cases = {
        {"a raw frame holding no buffer", empty, PixelFormat::ARGB32},
        {"a frame short of its chroma", shortFrame, PixelFormat::NV12},
        {"a frame wider than the device takes", tooWideFrame, PixelFormat::ARGB32},
        {"an image sample without a picture", emptyImage, PixelFormat::ARGB32},
        {"a frame of another format", otherFormat, PixelFormat::NV12},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Deliveries deliveries;
        std::unique_ptr<ImageConverter> converter = makeConverter(gpu, c.converterFormat, &deliveries);
        ASSERT_TRUE(converter);
        std::shared_ptr<core::media::IVideoSample> output = outputSample(gpu);
        // The same frame runs twice, so that a message repeated for each refusal would be counted.
        // A refusal without a message passes too.
        auto const records = test_support::recordsLoggedBy([&] {
            converter->run(c.frame, output);
            converter->run(c.frame, output);
        });
        // A refused frame must not take one of the places for conversions in flight.
        EXPECT_FALSE(converter->hasPendingUploads());
        gpu.device->waitIdle();
        EXPECT_TRUE(deliveries.events().empty());
        EXPECT_LE(records.size(), 1u) << "a refusal is logged once";
    }
}

// ----- The area downscaler

std::unique_ptr<Texture> sourceTexture(Gpu& gpu, QSize size, QByteArray const& bgra)
{
    auto texture = std::make_unique<Texture>(gpu.device, size, false);
    // The length passed is that of the whole picture, four bytes a pixel in tight rows.
    EXPECT_TRUE(texture->setData(bgra.constData(), static_cast<unsigned long>(bgra.size())));
    return texture;
}

// The target's BGRA bytes after one downscale.
QByteArray downscale(Gpu& gpu, Texture& source, QRect const& rect, QSize targetSize)
{
    core::video::metal::InterAreaDownscaler downscaler(gpu.engine.get());
    EXPECT_TRUE(downscaler.isValid());
    Texture target(gpu.device, targetSize, false);
    auto const commands = gpu.context->commandQueue()->createBuffer();
    // Only records the work; nothing runs before the commit. The target is read after the wait,
    // because the read-back goes into a command buffer of its own.
    downscaler.interpolate(&source, rect, &target, commands);
    commands->commit();
    EXPECT_TRUE(commands->waitUntilCompleted(10s));
    return readBack(*gpu.device, target.nativeTexture());
}

// The mean of each blockW x blockH block from (left, top) on, rounded to the nearest.
QByteArray blockMeans(QByteArray const& bgra, int width, QPoint origin, QSize block, QSize target)
{
    QByteArray means;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            for (int channel = 0; channel < 4; ++channel) {
                int sum = 0;
                for (int dy = 0; dy < block.height(); ++dy) {
                    for (int dx = 0; dx < block.width(); ++dx) {
                        // With origin 24 and blocks of 4 columns, target column 2 averages source
                        // columns 32 to 35.
                        int const sx = origin.x() + x * block.width() + dx;
                        int const sy = origin.y() + y * block.height() + dy;
                        sum += std::uint8_t(bgra[4 * (sy * width + sx) + channel]);
                    }
                }
                int const count = block.width() * block.height();
                // Integer rounding with halves going up: a sum of 10 over 4 pixels gives (20 + 4)
                // / 8 = 3 for a mean of 2.5.
                means.append(char((2 * sum + count) / (2 * count)));
            }
        }
    }
    return means;
}

TEST(MetalInterAreaDownscaler, EachTargetPixelIsTheMeanOfItsSourceArea)
{
    Gpu gpu;
    struct Case
    {
        char const* name;
        QSize source;
        QRect rect;
        QSize target;
        QPoint origin;
    };
    std::vector<Case> const cases = {
        {"the whole of 1280 x 720 into 320 x 180", {1280, 720}, {0, 0, 1280, 720}, {320, 180}, {0, 0}},
        {"(100, 50, 200 x 100) of 1920 x 1080 into 50 x 25", {1920, 1080}, {100, 50, 200, 100}, {50, 25}, {100, 50}},
        // Clamped to (24, 16, 40 x 16).
        {"a rectangle past the right and bottom", {64, 32}, {24, 16, 100, 100}, {10, 4}, {24, 16}},
        {"a rectangle wholly outside: the whole source", {64, 32}, {100, 0, 50, 50}, {16, 8}, {0, 0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray const bgra = test_support::randomBytes(c.source.width() * c.source.height() * 4, 41);
        std::unique_ptr<Texture> const source = sourceTexture(gpu, c.source, bgra);
        // Used only to find the block size. The downscaler itself gets the rectangle as asked, so
        // its own clamping is tested, and the expected means start from the origin written in the
        // table.
        QRect const area = core::video::metal::downscaleSourceRect(c.source, c.rect);
        QSize const block(area.width() / c.target.width(), area.height() / c.target.height());
        // Plain block means hold only where the target divides the area evenly, as 40 x 16 into 10
        // x 4 does with blocks of 4 x 4.
        ASSERT_EQ(QSize(block.width() * c.target.width(), block.height() * c.target.height()), area.size());
        QByteArray const actual = downscale(gpu, *source, c.rect, c.target);
        QByteArray const expected = blockMeans(bgra, c.source.width(), c.origin, block, c.target);
        ASSERT_EQ(actual.size(), expected.size());
        savePicture(actual, c.target, QStringLiteral("downscale_%1x%2").arg(c.target.width()).arg(c.target.height()));
        // The exact mean, rounded either way where it falls half-way.
        EXPECT_TRUE(test_support::planesMatch(
            test_support::packedPlane(actual, c.target.width() * 4, c.target.height()),
            test_support::packedPlane(expected, c.target.width() * 4, c.target.height()), "BGRA", {1}));
    }
}

TEST(MetalInterAreaDownscaler, EdgePixelsAreWeightedByTheirCoveredPart)
{
    Gpu gpu;
    // Ten columns into four: 2.5 source columns each. Column 0 takes 0 and 1 whole and half of 2; column 1 the
    // other half of 2 and 3 and 4 whole. One bright column at a time shows its weight in each output column.
    struct Case
    {
        int column;
        int out0;
        int out1;
    };
    // A whole column weighs 1 / 2.5, so 250 becomes 100; half a column weighs 0.5 / 2.5 and gives
    // 50. Column 2 is split evenly between the first two outputs.
    for (Case const& c : {Case{0, 100, 0}, Case{1, 100, 0}, Case{2, 50, 50}, Case{3, 0, 100}, Case{4, 0, 100}}) {
        SCOPED_TRACE(c.column);
        QByteArray bgra(10 * 4, '\0');
        for (int channel = 0; channel < 4; ++channel)
            bgra[4 * c.column + channel] = char(250);
        std::unique_ptr<Texture> const source = sourceTexture(gpu, QSize(10, 1), bgra);
        QByteArray const actual = downscale(gpu, *source, QRect(0, 0, 10, 1), QSize(4, 1));
        ASSERT_EQ(actual.size(), 16);
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_NEAR(int(std::uint8_t(actual[channel])), c.out0, 1) << channel;
            EXPECT_NEAR(int(std::uint8_t(actual[4 + channel])), c.out1, 1) << channel;
            // Output column 2 begins at source column 5, beyond the bright ones, so it must be
            // exactly zero.
            EXPECT_EQ(std::uint8_t(actual[8 + channel]), 0) << channel;
        }
    }
}

} // namespace metal_converter_test
