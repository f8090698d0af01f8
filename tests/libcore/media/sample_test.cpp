/*
 * Checks how a media sample is filled, copied and destroyed, and how a factory lends byte buffers
 * to samples. A sample is built empty, with bytes of its own, or around a video frame; its factory
 * pointer is null unless its bytes are borrowed. Destroying a borrowed sample hands its buffer
 * back to the factory, which can lend it again under the same id. Each factory is declared before
 * the samples it lends, so that it outlives them. The expected ids depend on the exact order of
 * requests and releases within a test.
 */
#include "libcore/media/image_sample.h"
#include "libcore/media/sample.h"
#include "libcore/media/sample_factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

using core::media::ImageSample;
using core::media::Sample;
using core::media::SampleFactory;
using core::media::SampleType;
using namespace std::chrono_literals;

namespace {

// The duration is not passed in: a sample built around the frame works it out as end minus start.
std::shared_ptr<ImageSample> frame(QSize size, std::chrono::milliseconds start, std::chrono::milliseconds end)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size alone has uninitialised pixels.
    image.fill(Qt::black);
    auto sample = std::make_shared<ImageSample>(image);
    sample->m_startTime = start;
    sample->setEndTime(end);
    return sample;
}

TEST(Sample, ConstructorsSetTheirFields)
{
    Sample empty;
    EXPECT_EQ(empty.type, SampleType::RawBytes);
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.timestamp, 0ms);
    EXPECT_EQ(empty.duration, 0ms);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    EXPECT_EQ(empty.factory(), nullptr);
    EXPECT_EQ(empty.image, nullptr);

    Sample bytes(1000);
    EXPECT_EQ(bytes.type, SampleType::RawBytes);
    EXPECT_EQ(bytes.length(), 1000u);
    ASSERT_NE(bytes.data(), nullptr);
    // Touches the whole reported length, not just its first byte.
    std::memset(bytes.data(), 0xab, 1000);
    EXPECT_EQ(bytes.factory(), nullptr);
    EXPECT_EQ(bytes.timestamp, 0ms);
}

// A frame that starts at 5000 ms and ends at 4990 ms gives -10 ms, not zero. The start of 1 << 40
// ms does not fit in 32 bits, so narrowing the timestamp on the way would show.
TEST(Sample, VideoSampleTakesTimesAndSizeFromTheFrame)
{
    struct Case
    {
        std::chrono::milliseconds start;
        std::chrono::milliseconds end;
        std::chrono::milliseconds duration;
    } const cases[] = {
        {1000ms, 1033ms, 33ms},
        {5000ms, 4990ms, -10ms},
        {0ms, 0ms, 0ms},
        {std::chrono::milliseconds(std::int64_t(1) << 40), std::chrono::milliseconds((std::int64_t(1) << 40) + 17),
         17ms},
    };
    for (Case const& c : cases) {
        auto const picture = frame(QSize(320, 240), c.start, c.end);
        Sample sample(picture);
        EXPECT_EQ(sample.type, SampleType::Video);
        EXPECT_EQ(sample.length(), 0u);
        EXPECT_EQ(sample.data(), nullptr);
        EXPECT_EQ(sample.timestamp, c.start);
        EXPECT_EQ(sample.duration, c.duration);
        EXPECT_EQ(sample.width, 320);
        EXPECT_EQ(sample.height, 240);
        EXPECT_EQ(sample.image, picture);
    }
}

TEST(Sample, VideoSampleKeepsTheFrameAliveUntilDestroyed)
{
    auto picture = frame(QSize(8, 8), 0ms, 0ms);
    // Watches the frame without being an owner, so it expires as soon as the last owner lets go.
    std::weak_ptr<ImageSample> watch = picture;
    auto sample = std::make_unique<Sample>(picture);
    // From here the sample is the only owner.
    picture.reset();
    EXPECT_FALSE(watch.expired());
    sample.reset();
    EXPECT_TRUE(watch.expired());

    // A null pointer has no times or size to read, so it is refused instead of giving an empty
    // video sample.
    EXPECT_THROW(Sample(std::shared_ptr<ImageSample>()), std::invalid_argument);
}

// A copy keeps the type, times and size (140 - 100 = 40 ms here) but drops the frame, so the type
// Video alone does not prove that an image is set.
TEST(Sample, CopyOfVideoSampleHasNoFrame)
{
    Sample original(frame(QSize(64, 32), 100ms, 140ms));
    Sample const copy(original);
    EXPECT_EQ(copy.type, SampleType::Video);
    EXPECT_EQ(copy.timestamp, 100ms);
    EXPECT_EQ(copy.duration, 40ms);
    EXPECT_EQ(copy.width, 64);
    EXPECT_EQ(copy.height, 32);
    EXPECT_EQ(copy.image, nullptr);
    EXPECT_EQ(copy.data(), nullptr);
}

TEST(Sample, CopyOwnsItsBytesEvenWhenTheOriginalBorrowed)
{
    SampleFactory factory;
    std::unique_ptr<Sample> lent(factory.getFree(16));
    for (int i = 0; i < 16; ++i) {
        // The values 0, 3 and so on up to 45 all differ, so a shifted or partial copy fails the
        // comparison below.
        lent->data()[i] = std::uint8_t(i * 3);
    }
    lent->type = SampleType::EncodedVideo;
    lent->timestamp = 77ms;

    auto copy = std::make_unique<Sample>(*lent);
    EXPECT_EQ(copy->factory(), nullptr);
    EXPECT_NE(copy->data(), lent->data());
    EXPECT_EQ(copy->length(), 16u);
    EXPECT_EQ(std::memcmp(copy->data(), lent->data(), 16), 0);
    EXPECT_EQ(copy->type, SampleType::EncodedVideo);
    EXPECT_EQ(copy->timestamp, 77ms);

    // Destroying the copy gives nothing back: the original still holds the buffer.
    std::int32_t const heldId = lent->bufferId();
    copy.reset();
    // The held buffer would fit this request too, so had the copy released it, the same id would
    // come back.
    std::unique_ptr<Sample> next(factory.getFree(16));
    EXPECT_NE(next->bufferId(), heldId);
}

TEST(SampleFactory, ReusesAGivenBackBufferThatFits)
{
    SampleFactory factory;
    std::unique_ptr<Sample> first(factory.getFree(100));
    EXPECT_EQ(first->factory(), &factory);
    EXPECT_EQ(first->bufferId(), 1);
    EXPECT_EQ(first->length(), 100u);
    EXPECT_EQ(first->type, SampleType::RawBytes);
    // Kept only to compare addresses: after the reset the buffer is the factory's again.
    std::uint8_t* const bytes = first->data();
    first.reset();

    std::unique_ptr<Sample> again(factory.getFree(80));
    EXPECT_EQ(again->data(), bytes);
    EXPECT_EQ(again->bufferId(), 1);
    // The length is what was asked for, not the buffer's capacity.
    EXPECT_EQ(again->length(), 80u);
}

TEST(SampleFactory, LendsDistinctBuffersAtOnce)
{
    SampleFactory factory;
    std::unique_ptr<Sample> a(factory.getFree(64));
    std::unique_ptr<Sample> b(factory.getFree(64));
    EXPECT_EQ(a->bufferId(), 1);
    EXPECT_EQ(b->bufferId(), 2);
    EXPECT_NE(a->data(), b->data());
    // Both buffers are filled to their ends, the second one last, so an overlap would overwrite
    // the final byte of the first.
    std::memset(a->data(), 0x11, 64);
    std::memset(b->data(), 0x22, 64);
    EXPECT_EQ(a->data()[63], 0x11);
}

TEST(SampleFactory, TakesTheFirstFreeBufferLargeEnough)
{
    SampleFactory factory;
    std::unique_ptr<Sample> small(factory.getFree(100));
    std::unique_ptr<Sample> large(factory.getFree(1000));
    std::uint8_t* const largeBytes = large->data();
    // The order of release sets the order of search: buffer 1 (100 bytes) is now ahead of buffer 2
    // (1000 bytes).
    small.reset();
    large.reset();

    // Buffer 1 is too small for 500 bytes and is passed over, but it stays free for the request
    // for 50.
    std::unique_ptr<Sample> medium(factory.getFree(500));
    EXPECT_EQ(medium->bufferId(), 2);
    EXPECT_EQ(medium->data(), largeBytes);
    std::unique_ptr<Sample> tiny(factory.getFree(50));
    EXPECT_EQ(tiny->bufferId(), 1);
}

TEST(SampleFactory, GrowsTheFirstFreeBufferWhenNoneFits)
{
    SampleFactory factory;
    std::unique_ptr<Sample> a(factory.getFree(10));
    std::unique_ptr<Sample> b(factory.getFree(20));
    a.reset();
    b.reset();

    std::unique_ptr<Sample> big(factory.getFree(4096));
    EXPECT_EQ(big->bufferId(), 1);
    EXPECT_EQ(big->length(), 4096u);
    std::memset(big->data(), 0x5a, 4096);
    big.reset();

    // Given back buffers queue up behind the free ones: [2 (20 bytes), 1 (4096 bytes)]. The grown buffer kept its
    // id and is now the first that fits a request above 20 bytes.
    std::unique_ptr<Sample> second(factory.getFree(30));
    EXPECT_EQ(second->bufferId(), 1);
    // Only buffer 2 is free and its 20 bytes are too few for 25, so it is grown in turn.
    std::unique_ptr<Sample> third(factory.getFree(25));
    EXPECT_EQ(third->bufferId(), 2);
    // Growing added no buffer: the next one gets the next id.
    std::unique_ptr<Sample> fresh(factory.getFree(1));
    EXPECT_EQ(fresh->bufferId(), 3);
}

TEST(SampleFactory, ZeroByteRequestsStillLendABuffer)
{
    SampleFactory factory;
    std::unique_ptr<Sample> empty(factory.getFree(0));
    EXPECT_EQ(empty->length(), 0u);
    EXPECT_EQ(empty->bufferId(), 1);
    empty.reset();
    // The buffer lent for zero bytes is an ordinary one: given back, it serves 8 bytes under its
    // old id.
    std::unique_ptr<Sample> grown(factory.getFree(8));
    EXPECT_EQ(grown->bufferId(), 1);
    std::memset(grown->data(), 0, 8);
}

} // namespace
