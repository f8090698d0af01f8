// The Vulkan back-end's textures and pixel transfers on lavapipe: storage and sizes, uploads, the frame downloader
// with one or two slots, and the one-pixel read-back.

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/image_downloader.h"
#include "libcore/video/metal/image_uploader.h"
#include "libcore/video/metal/pixel_downloader.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/device_list.h"
#include "platform/metal/resources.h"

#include "tests/libcore/video/metal/engine_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <vector>

// Everything in a namespace of its own: the test program is built in unity batches.
namespace metal_transfer_test {

using core::media::TextureSample;
using core::video::metal::ImageDownloader;
using core::video::metal::ImageUploader;
using core::video::metal::PixelDownloader;
using core::video::metal::RenderContext;
using core::video::metal::RenderEngine;
using core::video::metal::RenderFactory;
using core::video::metal::Texture;
using metal_engine_fixture::bytesOf;
using metal_engine_fixture::ForeignTexture;
using metal_engine_fixture::pattern;
using metal_engine_fixture::readBack;

// Fixture shared by the texture tests and the transfer tests: an engine on the device of the base
// class and one context of that engine, made afresh for each test, with shortcuts to the concrete
// types behind the render interfaces.
class MetalTransfer : public metal_engine_fixture::DeviceTest
{
protected:
    // The static casts here and in factory() rely on the context having come from this back-end's
    // own engine; a context of another back-end must not be put into the fixture.
    RenderContext* context() const { return static_cast<RenderContext*>(m_context.get()); }
    RenderFactory* factory() const { return static_cast<RenderFactory*>(m_context->factory().get()); }
    platform::metal::Device& device() const { return *m_engine.device(); }

    // A sample holding the picture.
    std::shared_ptr<core::media::IVideoSample> sampleOf(QImage const& image) const
    {
        // createSample hands over a bare pointer that the caller owns; the shared pointer takes it
        // at once.
        return std::shared_ptr<core::media::IVideoSample>(factory()->createSample(image));
    }

    // The engine has to stay declared before the context: the context is created from it, and
    // members are destroyed in reverse order, so the context goes first.
    RenderEngine m_engine{m_device};
    std::shared_ptr<core::video::render::IContext> const m_context = m_engine.createContext(0);
};

using MetalTexture = MetalTransfer;

// Counts log records by their wording, so this text has to follow the message the engine writes;
// otherwise the checks that expect exactly one record fail.
std::size_t allocationFailures(std::vector<test_support::LogRecord> const& records)
{
    return test_support::countText(records, "Failure to allocate a texture");
}

TEST_F(MetalTexture, SettingTheCurrentSizeKeepsTheImage)
{
    // The last argument asks for a render target, which shows both in the texture's own flag and
    // in the usage of the image beneath it.
    Texture texture(m_engine.device(), QSize(8, 6), true);
    EXPECT_EQ(texture.size(), QSize(8, 6));
    EXPECT_EQ(texture.width(), 8u);
    EXPECT_EQ(texture.height(), 6u);
    EXPECT_TRUE(texture.isRenderTarget());
    EXPECT_EQ(texture.clearColor(), QColor(0, 0, 0, 0));
    EXPECT_FALSE(texture.isNeedClearing());
    auto const* const image = texture.nativeTexture().get();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format(), platform::metal::PixelFormat::BGRA8);
    EXPECT_NE(image->usage() & platform::metal::ImageRenderTarget, 0u);

    // Either overload, given the size the texture already has, must leave the storage alone: the
    // address of the image is unchanged, so pixels and views on it stay valid.
    texture.setSize(8, 6);
    EXPECT_EQ(texture.nativeTexture().get(), image);
    texture.setSize(QSize(8, 6));
    EXPECT_EQ(texture.nativeTexture().get(), image);
    texture.setSize(9, 6);
    EXPECT_EQ(texture.size(), QSize(9, 6));
    ASSERT_TRUE(texture.nativeTexture());
    EXPECT_NE(image->usage() & platform::metal::ImageRenderTarget, 0u);
}

TEST_F(MetalTexture, ASideOfZeroOrLessLeavesNoStorageAndNoRecord)
{
    QSize const sizes[] = {QSize(0, 480), QSize(640, 0), QSize(-1, 5), QSize(0, 0)};
    for (QSize const size : sizes) {
        // recordsLoggedBy runs the block and returns what was logged meanwhile, which lets the
        // test tell a silent refusal from a reported one.
        auto const records = test_support::recordsLoggedBy([&] {
            Texture made(m_engine.device(), size, true);
            EXPECT_FALSE(made.nativeTexture());
            // A texture without storage reports the invalid size (-1, -1) and not the size asked
            // for, while width() and height() report 0.
            EXPECT_EQ(made.size(), QSize(-1, -1));

            Texture resized(m_engine.device(), QSize(4, 4), true);
            resized.setSize(size);
            EXPECT_FALSE(resized.nativeTexture());
            EXPECT_EQ(resized.size(), QSize(-1, -1));
            EXPECT_EQ(resized.width(), 0u);
            EXPECT_EQ(resized.height(), 0u);
            // 64 bytes are just right for 4 x 4 pixels of 4 bytes, so the refusal comes from the
            // missing storage and not from the length.
            EXPECT_FALSE(resized.setData(bytesOf(pattern(4, 4)).constData(), 64));
            // And back to storage.
            resized.setSize(4, 4);
            EXPECT_EQ(resized.size(), QSize(4, 4));
        });
        EXPECT_EQ(allocationFailures(records), 0u) << size.width() << " x " << size.height();
    }
}

TEST_F(MetalTexture, AnOversizedTextureIsRefusedWithOneRecord)
{
    unsigned const largest = device().maxImageDimension();
    struct Case
    {
        unsigned width;
        unsigned height;
    };
    // The values are chosen for overflow as well as for the limit. The largest unsigned number
    // read as an int is -1, which would fall into the silent case of zero or less; here a record
    // is required. For 2^31 on both sides, 2^31 * 2^31 * 4 bytes is 2^64, which wraps to 0 in 64
    // bits, so a check of the byte count alone would let it pass.
    Case const cases[] = {
        {largest + 1, 1},
        {1, largest + 1},
        {std::numeric_limits<unsigned>::max(), 1},
        {1u << 31, 1u << 31},
    };
    for (Case const& c : cases) {
        auto const records = test_support::recordsLoggedBy([&] {
            Texture texture(m_engine.device(), QSize(1, 1), true);
            // The texture starts with valid storage of one pixel; after the refusal that is gone
            // too, and the texture is empty rather than left at its old size.
            texture.setSize(c.width, c.height);
            EXPECT_FALSE(texture.nativeTexture());
            EXPECT_EQ(texture.size(), QSize(-1, -1));
        });
        EXPECT_EQ(allocationFailures(records), 1u) << c.width << " x " << c.height;

        // The same sizes through the factory: a sample object still comes back, but it is invalid,
        // so callers have to ask isValid() and not just test the pointer.
        auto const sampleRecords = test_support::recordsLoggedBy([&] {
            std::unique_ptr<core::media::IVideoSample> const sample(
                factory()->createSample(c.width, c.height, nullptr));
            ASSERT_TRUE(sample);
            EXPECT_FALSE(sample->isValid());
        });
        EXPECT_EQ(allocationFailures(sampleRecords), 1u) << c.width << " x " << c.height;
    }
    // The largest side the device takes is made.
    Texture edge(m_engine.device(), QSize(int(largest), 1), false);
    // With the limit itself accepted and the limit plus 1 refused above, the boundary is fixed
    // from both sides.
    EXPECT_EQ(edge.size(), QSize(int(largest), 1));
}

TEST_F(MetalTexture, DataOneByteShortChangesNothing)
{
    Texture texture(m_engine.device(), QSize(3, 5), false);
    QByteArray const first = bytesOf(pattern(3, 5));
    // The second block has the same length but other bytes, so a write that was wrongly carried
    // out would show in the read-back.
    QByteArray second = first;
    second.fill('\x7f');
    ASSERT_TRUE(texture.setData(first.constData(), static_cast<unsigned long>(first.size())));

    // 3 x 5 pixels need 60 bytes and 59 are offered. The call must refuse before it copies
    // anything: the read-back below expects the first picture whole, not one overwritten in part.
    // A null pointer with the right length is refused in the same way.
    EXPECT_FALSE(texture.setData(second.constData(), static_cast<unsigned long>(second.size() - 1)));
    EXPECT_FALSE(texture.setData(nullptr, static_cast<unsigned long>(second.size())));
    EXPECT_EQ(readBack(texture.nativeTexture()), first);

    // More bytes than needed: the first width x 4 x height of them.
    second.append("tail");
    // 64 bytes are offered now, and the four of "tail" beyond the 60th are left out.
    EXPECT_TRUE(texture.setData(second.constData(), static_cast<unsigned long>(second.size())));
    EXPECT_EQ(readBack(texture.nativeTexture()), second.left(first.size()));
}

TEST_F(MetalTexture, ATextureOverAnImageTakesItsSizeAndUsage)
{
    QString why;
    // An image that can be sampled but not drawn to: the texture derives isRenderTarget() from the
    // usage of the image it wraps.
    auto const r8 = platform::metal::Image::create(m_engine.device(), QSize(6, 2), platform::metal::PixelFormat::R8,
                                                   platform::metal::ImageSampled, &why);
    ASSERT_TRUE(r8) << why.toStdString();
    Texture plane(r8);
    EXPECT_EQ(plane.size(), QSize(6, 2));
    EXPECT_FALSE(plane.isRenderTarget());
    EXPECT_EQ(plane.nativeTexture(), r8);
    // Pixels are set on BGRA8 textures only.
    EXPECT_FALSE(plane.setData(QByteArray(48, '\0').constData(), 48));

    auto const target =
        platform::metal::Image::create(m_engine.device(), QSize(2, 2), platform::metal::PixelFormat::BGRA8,
                                       platform::metal::ImageSampled | platform::metal::ImageRenderTarget, &why);
    ASSERT_TRUE(target) << why.toStdString();
    Texture drawn(target);
    EXPECT_TRUE(drawn.isRenderTarget());
    // Resized, it makes storage of its own on the image's device.
    drawn.setSize(5, 5);
    ASSERT_TRUE(drawn.nativeTexture());
    // The test still holds the old image, so it is alive and the new storage cannot have been
    // given the same address; the comparison is therefore reliable.
    EXPECT_NE(drawn.nativeTexture(), target);
    EXPECT_EQ(drawn.size(), QSize(5, 5));

    // Wrapping a null image is allowed and gives a texture without storage.
    EXPECT_FALSE(Texture(nullptr).nativeTexture());
}

TEST_F(MetalTransfer, ASampleOfAPictureHoldsItsRowsInMemoryOrder)
{
    QImage const picture = pattern(5, 3);
    auto const sample = sampleOf(picture);
    auto* const textureSample = dynamic_cast<TextureSample*>(sample.get());
    ASSERT_TRUE(textureSample);
    // The sample made from a picture owns its texture, so the texture pointer taken below is good
    // just as long as the sample is held.
    EXPECT_TRUE(textureSample->ownsTexture());
    // metalTexture goes from the general texture interface to this back-end's class.
    Texture* const texture = core::video::metal::metalTexture(textureSample->texture());
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->isRenderTarget());
    EXPECT_EQ(sample->size(), QSize(5, 3));
    EXPECT_EQ(readBack(texture->nativeTexture()), bytesOf(picture));

    // Without bytes: a texture of that size, its contents undefined.
    std::unique_ptr<core::media::IVideoSample> const empty(factory()->createSample(7, 2, nullptr));
    EXPECT_TRUE(empty->isValid());
    EXPECT_EQ(empty->size(), QSize(7, 2));
}

// The frames the downloader is given: distinct pictures of one size.
std::vector<QImage> frames(int count)
{
    std::vector<QImage> made;
    for (int i = 0; i < count; ++i) {
        QImage frame = pattern(4, 3);
        // The first pixel carries the frame's number, (0, 0, 0), (1, 2, 3), (2, 4, 6) and so on,
        // which makes frames comparable: a picture delivered one frame late differs from the
        // expected one.
        frame.setPixel(0, 0, qRgb(i, 2 * i, 3 * i));
        made.push_back(frame);
    }
    return made;
}

TEST_F(MetalTransfer, OneSlotCopiesTheFrameJustStarted)
{
    // 0 and 3 are not slot counts of their own: both behave like 1, so the picture that comes back
    // is the one whose download was just started.
    for (unsigned const count : {1u, 3u, 0u}) {
        std::unique_ptr<core::video::render::IImageDownloader> const downloader(factory()->createDownloader());
        ASSERT_TRUE(downloader);
        downloader->setBufferCount(count);
        for (QImage const& frame : frames(3)) {
            auto sample = sampleOf(frame);
            downloader->startDownloading(sample);
            // Time-outs are in nanoseconds, so this is ten seconds, a ceiling for a slow machine
            // and not a time the test is expected to spend.
            EXPECT_TRUE(downloader->waitLatestReady(10'000'000'000ull)) << count;
            QImage copied;
            ASSERT_TRUE(downloader->copyLatestReady(copied)) << count;
            EXPECT_EQ(copied.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(copied, frame) << count;
        }
    }
}

TEST_F(MetalTransfer, TwoSlotsCopyThePreviousFrame)
{
    ImageDownloader downloader(context());
    downloader.setBufferCount(2);
    std::vector<QImage> const pictures = frames(4);

    auto first = sampleOf(pictures[0]);
    downloader.startDownloading(first);
    // With two slots the wait is for the frame before, and after the first start there is none. It
    // returns false even with a long time-out, and the copy leaves the image given untouched.
    EXPECT_FALSE(downloader.waitLatestReady(10'000'000'000ull));
    QImage copied;
    EXPECT_FALSE(downloader.copyLatestReady(copied));
    EXPECT_TRUE(copied.isNull());

    // Each round starts frame i and receives frame i - 1: the second start yields picture 0, the
    // third yields picture 1.
    for (std::size_t i = 1; i < 3; ++i) {
        auto sample = sampleOf(pictures[i]);
        downloader.startDownloading(sample);
        EXPECT_TRUE(downloader.waitLatestReady(10'000'000'000ull)) << i;
        ASSERT_TRUE(downloader.copyLatestReady(copied)) << i;
        EXPECT_EQ(copied, pictures[i - 1]) << i;
    }

    // Back to one slot: the frame just started again.
    downloader.setBufferCount(1);
    auto last = sampleOf(pictures[3]);
    downloader.startDownloading(last);
    EXPECT_TRUE(downloader.waitLatestReady(10'000'000'000ull));
    ASSERT_TRUE(downloader.copyLatestReady(copied));
    EXPECT_EQ(copied, pictures[3]);
}

// The frames handed out are the downloads' own images: one still held is never written again, however many
// downloads follow (past the frames the downloader keeps, they go through staging memory), and each download is
// handed out once.
TEST_F(MetalTransfer, FramesHandedOutKeepTheirPixelsWhileHeld)
{
    // No buffer count is set here, and each download can be copied right after its own wait, so
    // the default behaves as one slot.
    ImageDownloader downloader(context());
    std::vector<QImage> const pictures = frames(7);
    std::vector<QImage> held;
    for (QImage const& picture : pictures) {
        auto sample = sampleOf(picture);
        downloader.startDownloading(sample);
        ASSERT_TRUE(downloader.waitLatestReady(10'000'000'000ull));
        QImage copied;
        ASSERT_TRUE(downloader.copyLatestReady(copied));
        QImage again;
        // A second copy without a new download may fail or may succeed, but it must not return the
        // same pixel memory: two holders of one frame could then draw over each other. constBits()
        // is used because bits() would detach the image and change the address being compared.
        EXPECT_FALSE(downloader.copyLatestReady(again) && again.constBits() == copied.constBits());
        held.push_back(copied);
    }
    // The comparison waits until all seven downloads are done, so a frame that was reused while
    // still held would show a later picture here.
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(held[i], pictures[i]) << i;

    // Let go of, a frame is used again; what its holder drew into it is gone.
    held.clear();
    for (QImage const& picture : pictures) {
        auto sample = sampleOf(picture);
        downloader.startDownloading(sample);
        ASSERT_TRUE(downloader.waitLatestReady(10'000'000'000ull));
        QImage copied;
        ASSERT_TRUE(downloader.copyLatestReady(copied));
        EXPECT_EQ(copied, picture);
        // Draws over the frame after it was checked; if a later download reused this memory
        // without writing all of it, green would be left in the next comparison.
        copied.fill(Qt::green);
    }
}

// A device that imports no main memory and maps no images: the downloader copies out of staging memory, and
// textures are uploaded through it.
TEST_F(MetalTransfer, WithoutImportedMemoryFramesGoThroughStaging)
{
    auto const listing = platform::metal::listDevices();
    int const index = platform::metal::defaultDeviceIndex(listing.devices);
    ASSERT_GE(index, 0);
    // Both shortcuts are switched off by option, so the staging path is tested even on a device
    // that offers them; the two expectations after the creation confirm that the options took
    // effect. An import alignment of 0 stands for no import.
    platform::metal::DeviceOptions options;
    options.validation = true;
    options.importHostMemory = false;
    options.mappedImages = false;
    auto const plain = platform::metal::Device::create(index, options);
    EXPECT_EQ(plain->hostImportAlignment(), 0u);
    EXPECT_FALSE(plain->mapsImages());
    {
        // The engine, its context and the downloader live in this inner block, so they are gone
        // before the device is waited for below and before the device itself is released.
        RenderEngine engine(plain);
        auto const own = engine.createContext(0);
        auto* const ownContext = static_cast<RenderContext*>(own.get());
        auto* const ownFactory = static_cast<RenderFactory*>(own->factory().get());
        ImageDownloader downloader(ownContext);
        for (QImage const& frame : frames(2)) {
            std::shared_ptr<core::media::IVideoSample> sample(ownFactory->createSample(frame));
            downloader.startDownloading(sample);
            ASSERT_TRUE(downloader.waitLatestReady(10'000'000'000ull));
            // Has the right size and format in advance, so the staging path can write straight
            // into it; the pointer comparison below proves that the image was not replaced.
            QImage copied(frame.size(), QImage::Format_ARGB32_Premultiplied);
            uchar const* const given = copied.constBits();
            ASSERT_TRUE(downloader.copyLatestReady(copied));
            EXPECT_EQ(copied, frame);
            EXPECT_EQ(copied.constBits(), given) << "copied into the image given";
            // Staging memory is copied out of again.
            EXPECT_TRUE(downloader.copyLatestReady(copied));
        }
    }
    plain->waitIdle();
}

// Holds up the completion of a command buffer, and with it every one committed after it (the device completes them
// in commit order), until released, at the latest when it goes.
class CompletionHold
{
public:
    CompletionHold() : m_released(m_release.get_future().share()) {}
    ~CompletionHold() { release(); }

    // The completion handler that waits for the release.
    std::function<void(platform::metal::CommandBuffer&)> handler() const
    {
        // The handler captures a copy of the shared future and not the object, so it stays valid
        // if the device calls it after the hold is gone. It blocks the thread that reports
        // completion, which is how the later buffers are held up.
        return [released = m_released](platform::metal::CommandBuffer&) { released.wait(); };
    }
    void release()
    {
        // Setting a promise twice throws, and release() runs both when a test calls it and again
        // from the destructor; the flag lets the second call do nothing.
        if (!m_done)
            m_release.set_value();
        m_done = true;
    }

private:
    // Has to be declared before the shared future, which the constructor initialises from it.
    std::promise<void> m_release;
    std::shared_future<void> const m_released;
    bool m_done = false;
};

TEST_F(MetalTransfer, TheWaitForADownloadEndsWithItsTimeOut)
{
    // The device completes buffers in commit order: one whose completion is held up holds up the download behind
    // it.
    CompletionHold hold;

    auto const queue = context()->commandQueue();
    auto holder = queue->createBuffer();
    // The handler is attached before the commit; afterwards the buffer might already have
    // completed without it.
    holder->addCompletedHandler(hold.handler());
    holder->commit();

    QImage const frame = pattern(4, 4);
    ImageDownloader downloader(context());
    auto sample = sampleOf(frame);
    downloader.startDownloading(sample);

    // A time-out of 0 only asks for the present state and comes back without waiting.
    EXPECT_FALSE(downloader.waitLatestReady(0));
    // The steady clock is used since the system clock may be set while the test waits. The lower
    // bound shows that the full 30 ms were waited, the upper one that the wait ended by its
    // time-out and not by the buffer, which is not released until later.
    auto const start = std::chrono::steady_clock::now();
    EXPECT_FALSE(downloader.waitLatestReady(30'000'000ull));
    auto const waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(30));
    EXPECT_LT(waited, std::chrono::seconds(5));
    QImage copied;
    // A wait that timed out leaves nothing to copy, but it does not discard the download: after
    // the release the same frame is delivered below without being started again.
    EXPECT_FALSE(downloader.copyLatestReady(copied));

    hold.release();
    EXPECT_TRUE(downloader.waitLatestReady(10'000'000'000ull));
    ASSERT_TRUE(downloader.copyLatestReady(copied));
    EXPECT_EQ(copied, frame);
}

// A GPU slower than the wait: each frame's download is still running when the next frame's starts. The frame
// before, done by then, is delivered in place of the one not done yet, and that one at the next wait; a downloader
// that dropped it would deliver no frame at all while every frame takes longer than the wait.
TEST_F(MetalTransfer, AFrameDoneAfterItsWaitIsDeliveredWhileTheNextIsNotDone)
{
    CompletionHold hold;

    QImage const first = pattern(4, 4);
    // Mirrored so that the two frames differ; the assertion makes sure of it, because with equal
    // pictures the test could not tell which one was delivered.
    QImage const second = pattern(4, 4).mirrored(true, false);
    ASSERT_NE(first, second);
    ImageDownloader downloader(context());
    auto firstSample = sampleOf(first);
    downloader.startDownloading(firstSample);
    // The device completes buffers in commit order: once this one is done, so is the first download.
    auto const queue = context()->commandQueue();
    // An empty buffer committed behind the download. Waiting for it proves that the first download
    // is done without asking the downloader, which therefore has not yet reported that frame when
    // the second one starts.
    auto marker = queue->createBuffer();
    marker->commit();
    ASSERT_TRUE(marker->waitUntilCompleted(std::chrono::seconds(10)));

    // The second download's completion is held up behind this buffer's.
    auto holder = queue->createBuffer();
    // The order matters: the holder is committed after the marker, so the first download is
    // already through, and before the second download, which it keeps from completing.
    holder->addCompletedHandler(hold.handler());
    holder->commit();
    auto secondSample = sampleOf(second);
    downloader.startDownloading(secondSample);

    QImage copied;
    EXPECT_TRUE(downloader.waitLatestReady(30'000'000ull)) << "the first frame is done";
    ASSERT_TRUE(downloader.copyLatestReady(copied));
    EXPECT_EQ(copied, first);
    // The first frame counts once: after it was copied, the downloader has nothing finished to
    // offer until the second is done.
    EXPECT_FALSE(downloader.waitLatestReady(0)) << "the second is not, and the first went out already";

    hold.release();
    EXPECT_TRUE(downloader.waitLatestReady(10'000'000'000ull));
    ASSERT_TRUE(downloader.copyLatestReady(copied));
    EXPECT_EQ(copied, second);
}

TEST_F(MetalTransfer, AFailedDownloadIsNotReadyButStillCopies)
{
    ImageDownloader downloader(context());
    auto sample = sampleOf(pattern(4, 2));
    // Makes the next submission fail, so it has to come after the sample was created and directly
    // before the download whose failure is wanted.
    device().failNextSubmit(VK_ERROR_UNKNOWN);
    downloader.startDownloading(sample);
    EXPECT_FALSE(downloader.waitLatestReady(10'000'000'000ull));
    QImage copied;
    // Failure is reported by the wait, not by the copy: the copy still gives an image of the right
    // size and format. Its pixels are not compared, since no copy on the GPU filled them.
    EXPECT_TRUE(downloader.copyLatestReady(copied));
    EXPECT_EQ(copied.size(), QSize(4, 2));
    EXPECT_EQ(copied.format(), QImage::Format_ARGB32_Premultiplied);
    // One refused submission must not mark the whole device as lost.
    EXPECT_TRUE(device().isHealthy());
}

TEST_F(MetalTransfer, SamplesWithoutAPictureOfTheBackEndAreNotDownloaded)
{
    ImageDownloader downloader(context());
    std::shared_ptr<core::media::IVideoSample> none;
    std::shared_ptr<core::media::IVideoSample> noStorage(factory()->createSample(0, 0, nullptr));
    // The second argument says that the sample does not own its texture; for the foreign texture
    // below, a local variable, that keeps the sample from deleting it.
    std::shared_ptr<core::media::IVideoSample> noTexture = std::make_shared<TextureSample>(nullptr, false);
    // Samples of the other back-ends: a picture in main memory, another back-end's texture.
    std::shared_ptr<core::media::IVideoSample> picture = std::make_shared<core::media::ImageSample>(pattern(4, 3));
    ForeignTexture foreign;
    std::shared_ptr<core::media::IVideoSample> foreignTexture = std::make_shared<TextureSample>(&foreign, false);
    // One downloader takes all five in turn, so a refused sample also must not leave a pending
    // download behind for the next one.
    for (auto* sample : {&none, &noStorage, &noTexture, &picture, &foreignTexture}) {
        downloader.startDownloading(*sample);
        EXPECT_FALSE(downloader.waitLatestReady(10'000'000'000ull));
        QImage copied;
        EXPECT_FALSE(downloader.copyLatestReady(copied));
        EXPECT_TRUE(copied.isNull());
    }
}

TEST_F(MetalTransfer, APixelIsReadAsItIsStored)
{
    QImage picture = pattern(8, 9);
    // Blue 10, green 20, red 30, alpha 255 in memory.
    picture.setPixel(5, 7, qRgba(30, 20, 10, 255));
    // Premultiplied bytes come back as they are.
    picture.setPixel(1, 2, qRgba(64, 32, 16, 128));
    auto const sample = sampleOf(picture);
    auto* const texture = static_cast<TextureSample*>(sample.get())->texture();

    std::unique_ptr<core::video::render::IPixelDownloader> const pixels(factory()->createPixelDownloader());
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->getPixel(QPoint(5, 7), texture), QColor(30, 20, 10, 255));
    // Undoing the premultiplication would give about (127, 64, 32) for alpha 128; the stored
    // values are expected instead.
    EXPECT_EQ(pixels->getPixel(QPoint(1, 2), texture), QColor(64, 32, 16, 128));
    // The last pixel of the 8 x 9 picture, which is (7, 8): the pattern has 7 + 16 * 8 = 135 in
    // red, y in green and x in blue.
    EXPECT_EQ(pixels->getPixel(QPoint(7, 8), texture), QColor(7 + 16 * 8, 8, 7, 255));
}

TEST_F(MetalTransfer, APixelThatCannotBeReadIsOpaqueBlackWithoutAGpuCopy)
{
    auto const sample = sampleOf(pattern(8, 9));
    auto* const texture = static_cast<TextureSample*>(sample.get())->texture();
    ForeignTexture foreign;
    QString why;
    Texture plane(platform::metal::Image::create(m_engine.device(), QSize(4, 4), platform::metal::PixelFormat::R8,
                                                 platform::metal::ImageSampled, &why));
    ASSERT_TRUE(plane.nativeTexture()) << why.toStdString();
    Texture empty(m_engine.device(), QSize(0, 0), false);

    struct Case
    {
        char const* title;
        QPoint point;
        core::media::ITexture* texture;
    };
    // Valid points run from (0, 0) to (7, 8), so x = 8 and y = 9 are the first ones outside. The
    // remaining cases use a point that is fine and vary the texture.
    Case const cases[] = {
        {"x at the width", QPoint(8, 0), texture},
        {"y at the height", QPoint(0, 9), texture},
        {"a negative x", QPoint(-1, 0), texture},
        {"a negative y", QPoint(0, -1), texture},
        {"no texture", QPoint(0, 0), nullptr},
        {"another back-end's texture", QPoint(0, 0), &foreign},
        {"a texture without storage", QPoint(0, 0), &empty},
        {"a one-byte plane", QPoint(0, 0), &plane},
    };
    PixelDownloader pixels(context());
    // A copy submitted by any of them would take this failure.
    device().failNextSubmit(VK_ERROR_UNKNOWN);
    for (Case const& c : cases)
        EXPECT_EQ(pixels.getPixel(c.point, c.texture), QColor(0, 0, 0, 255)) << c.title;
    // The first real copy does, and its failure gives black too.
    EXPECT_EQ(pixels.getPixel(QPoint(1, 1), texture), QColor(0, 0, 0, 255));
    // The failure applied to one submission, so the same read now succeeds: 1 + 16 * 1 = 17 in
    // red, 1 in green and 1 in blue.
    EXPECT_EQ(pixels.getPixel(QPoint(1, 1), texture), QColor(1 + 16, 1, 1, 255));
}

TEST_F(MetalTransfer, UploadsArePremultipliedBgraOfTheirPicture)
{
    QImage straight(2, 1, QImage::Format_ARGB32);
    straight.setPixel(0, 0, qRgba(255, 0, 0, 128));
    straight.setPixel(1, 0, qRgba(0, 0, 255, 255));
    QImage rgb(3, 2, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    // Rows longer than the pixels, as a picture over foreign memory may have.
    QImage const tight = pattern(3, 2);
    // Each row is 20 bytes: 3 pixels of 4 bytes and then 8 bytes of filler. An upload that took
    // the rows as tightly packed would bring 0xee bytes into the second row.
    std::vector<uchar> wide(2 * 20, 0xee);
    for (int y = 0; y < 2; ++y)
        std::memcpy(wide.data() + 20 * y, tight.constScanLine(y), 12);
    // The image refers to the vector's memory without copying it, so the vector has to outlive it.
    QImage const padded(wide.data(), 3, 2, 20, QImage::Format_ARGB32_Premultiplied);

    ImageUploader const uploader(&m_engine);
    for (QImage const& picture : {straight, rgb, padded}) {
        std::unique_ptr<Texture> const texture(uploader.upload(picture));
        ASSERT_TRUE(texture);
        EXPECT_FALSE(texture->isRenderTarget());
        EXPECT_EQ(texture->size(), picture.size());
        EXPECT_EQ(readBack(texture->nativeTexture()),
                  bytesOf(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    }
    // Fixed bytes in the order blue, green, red, alpha, independent of Qt's own conversion used
    // above. Red 255 at alpha 128 is premultiplied to 128, hence 00 00 80 80; opaque blue stays ff
    // 00 00 ff.
    QByteArray const expected = QByteArray::fromHex("00008080"
                                                    "ff0000ff");
    std::unique_ptr<Texture> const texture(uploader.upload(straight));
    EXPECT_EQ(readBack(texture->nativeTexture()), expected);
}

TEST_F(MetalTransfer, UploadsOfNothingGiveNoTexture)
{
    ImageUploader const uploader(&m_engine);
    EXPECT_FALSE(uploader.upload(QImage()));
    EXPECT_FALSE(uploader.upload(QString()));
    EXPECT_FALSE(uploader.upload(QStringLiteral("/nonexistent/vz_picture.png")));
    // The picture itself is valid but one pixel wider than the device allows, so this case gets as
    // far as making the texture and leaves one record of the failure.
    auto const records = test_support::recordsLoggedBy(
        [&] { EXPECT_FALSE(uploader.upload(QImage(int(device().maxImageDimension()) + 1, 1, QImage::Format_RGB32))); });
    EXPECT_EQ(allocationFailures(records), 1u);
}

TEST_F(MetalTransfer, AnUploadedFileHoldsItsPixels)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "picture.png").string());
    QImage const picture = pattern(6, 4);
    // PNG is lossless, so the bytes in the texture can be compared with those of the picture
    // exactly.
    ASSERT_TRUE(picture.save(path));
    std::unique_ptr<core::video::render::IImageUploader> const made(factory()->createUploader());
    // The factory returns the general interface; the cast both checks which class it made and
    // gives access to the upload from a path.
    auto* const uploader = dynamic_cast<ImageUploader*>(made.get());
    ASSERT_TRUE(uploader);
    std::unique_ptr<Texture> const texture(uploader->upload(path));
    ASSERT_TRUE(texture);
    EXPECT_EQ(readBack(texture->nativeTexture()), bytesOf(picture));
}

} // namespace metal_transfer_test
