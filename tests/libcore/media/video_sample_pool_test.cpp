/*
 * Runs a VideoSamplePool on one thread through hand-out, return, expiry, trimming and failed
 * allocation, and checks its counts after the steps. TestFactory stands in for the back-end and
 * fails on demand, Census counts samples made and still alive, and ManualClock replaces the pool's
 * clock so that idle time passes without waiting. The fixture ties the three together, and
 * makePool installs the clock before a sample is taken. Object addresses are compared to tell a
 * reused sample from a new one. The last test leaves the fixture aside and takes its factory from
 * the CPU engine.
 */
#include "libcore/media/video_sample_pool.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_conversion.h"
#include "libcore/media/raw_frame_sample.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/render/cpu_engine.h"
#include "tests/libcore/media/media_test_helpers.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

using core::media::ImageSample;
using core::media::IVideoSample;
using core::media::PixelFormat;
using core::media::RawFrameSample;
using core::media::VideoSamplePool;
using core::media::VideoSampleType;
using media_test::Census;
using media_test::CountedSample;
using namespace std::chrono_literals;

namespace {

// A back-end factory of the test's own: its "textures" are images in main memory, and it can be told to fail the
// way a back-end out of memory does.
class TestFactory : public core::video::render::IFactory
{
public:
    // The chosen behaviour stays in force for later createSample calls until a test assigns
    // another value.
    enum class Failure
    {
        None,
        ReturnNull,
        ReturnEmpty, // a sample without the pixels asked for
        Throw,
    };

    explicit TestFactory(Census& census) : IFactory(nullptr), m_census(census) {}

    IVideoSample* createSample(unsigned width, unsigned height, char const*) const override
    {
        // Counted before the switch, so calls that return null or throw are included. Tests
        // compare this number to prove that the pool did not ask the back-end at all.
        ++requests;
        switch (failure) {
        case Failure::ReturnNull:
            return nullptr;
        case Failure::ReturnEmpty:
            // The pointer is good but the image is null, so a pool that only tested the pointer
            // would hand this sample out.
            return new CountedSample(QImage(), m_census);
        case Failure::Throw:
            throw std::runtime_error("No memory for a texture.");
        case Failure::None:
            break;
        }
        return new CountedSample(QImage(int(width), int(height), QImage::Format_ARGB32_Premultiplied), m_census);
    }
    core::video::IPainter* createPainter(core::media::ITexture*) const override { return nullptr; }
    core::video::render::IBlurPainter* createBlurPainter() const override { return nullptr; }
    std::shared_ptr<core::video::render::IGpuLayerTransform>
    createGpuLayerTransform(core::video::render::IContext*) const override
    {
        return {};
    }
    core::video::render::IConverter* createImageConverter(core::video::render::IContext*, PixelFormat,
                                                          core::media::YUVColorSpace,
                                                          core::media::IVideoSampleCallback*) const override
    {
        return nullptr;
    }

    Failure failure = Failure::None;
    // Mutable because createSample is const in the interface and still has to count.
    mutable int requests = 0;

private:
    // Held by reference and also passed to the samples, so the census has to outlive both the
    // factory and the samples it made.
    Census& m_census;
};

// A clock the test moves by hand.
struct ManualClock
{
    // Shared, so that functions handed out earlier see later advances. It starts one hour past the
    // clock's epoch, so it differs from a default-constructed time point.
    std::shared_ptr<std::chrono::steady_clock::time_point> now =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::time_point() + 1h);

    VideoSamplePool::Clock function() const
    {
        // The closure owns a share of the time value and does not refer to this object, so a pool
        // may keep calling it after the ManualClock is gone.
        auto shared = now;
        return [shared] { return *shared; };
    }
    void advance(std::chrono::milliseconds step) { *now += step; }
};

class VideoSamplePoolTest : public testing::Test
{
protected:
    // The clock is replaced before the pool is returned, so idle times are measured on the manual
    // clock from the first sample on.
    std::shared_ptr<VideoSamplePool> makePool(VideoSampleType type, unsigned long maxSize)
    {
        std::shared_ptr<VideoSamplePool> pool = factory.createSamplePool(type, maxSize);
        pool->setClock(clock.function());
        return pool;
    }

    // Declared before the factory because the factory binds a reference to it. Members are
    // destroyed in reverse order, and pools local to a test body are gone before either of them.
    Census census;
    TestFactory factory{census};
    ManualClock clock;
};

TEST_F(VideoSamplePoolTest, SampleComesBackWhenItsLastHolderLetsGo)
{
    auto pool = makePool(VideoSampleType::Texture, 0);
    std::shared_ptr<IVideoSample> sample = pool->getSampleOfSize(QSize(32, 16), PixelFormat::ARGB32_Premultiplied);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->size(), QSize(32, 16));
    // Kept for comparing identity. It may be read after the last holder lets go, because the pool
    // then keeps the object alive in its free list.
    IVideoSample* const object = sample.get();
    int notified = 0;
    sample->m_releaseNotifier = [&notified] { ++notified; };

    // Copying the pointer adds a holder, not a sample. Resetting the first leaves one holder, so
    // nothing is returned or notified until the second reset.
    std::shared_ptr<IVideoSample> second = sample;
    sample.reset();
    EXPECT_EQ(pool->getFreeSampleCount(), 0u) << "still held";
    EXPECT_EQ(notified, 0);
    second.reset();
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(object->m_releaseNotifier) << "run once, then emptied";
    EXPECT_EQ(pool->getFreeSampleCount(), 1u);
    // The size counts samples the pool has made and still accounts for, free or handed out; here
    // that is the one free sample.
    EXPECT_EQ(pool->getSize(), 1u);
    EXPECT_EQ(census.alive, 1);

    // The notifier is not set again for this second round, so the count staying at 1 shows that
    // the pool cleared it on return.
    std::shared_ptr<IVideoSample> again = pool->getSampleOfSize(QSize(32, 16), PixelFormat::ARGB32_Premultiplied);
    EXPECT_EQ(again.get(), object);
    again.reset();
    EXPECT_EQ(notified, 1) << "an emptied notifier does not run again";
}

TEST_F(VideoSamplePoolTest, FullPoolGivesNothingUntilASampleComesBack)
{
    auto pool = makePool(VideoSampleType::Texture, 2);
    // Nothing has been made yet, so the answer is true because the pool could still make a sample,
    // not because one is lying free.
    EXPECT_TRUE(pool->hasFreeSample());
    auto first = pool->getAnySample(QSize(8, 8));
    auto second = pool->getAnySample(QSize(8, 8));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(pool->getSize(), 2u);
    EXPECT_FALSE(pool->hasFreeSample());
    EXPECT_FALSE(pool->canCreateSamples());
    EXPECT_FALSE(pool->getAnySample(QSize(8, 8)));
    // With both places taken, a different size and format is refused as well: the limit counts
    // samples, whatever they look like.
    EXPECT_FALSE(pool->getSampleOfSize(QSize(4, 4), PixelFormat::ARGB32));

    IVideoSample* const returned = second.get();
    second.reset();
    EXPECT_TRUE(pool->hasFreeSample());
    // The limit of 2 is still reached, so this can only succeed by reusing the sample that just
    // came back; the size stays 2.
    auto next = pool->getAnySample(QSize(8, 8));
    EXPECT_EQ(next.get(), returned);
    EXPECT_EQ(pool->getSize(), 2u);

    // Raising the limit makes room again.
    pool->setMaxSize(3);
    EXPECT_EQ(pool->getMaxSize(), 3u);
    EXPECT_TRUE(pool->canCreateSamples());
    // The third sample is a temporary and goes back to the pool at the end of this statement.
    EXPECT_TRUE(pool->getAnySample(QSize(8, 8)));
}

TEST_F(VideoSamplePoolTest, FreeSamplesAreReusedBeforeNewOnesAreMade)
{
    auto pool = makePool(VideoSampleType::Texture, 0);
    auto small = pool->getAnySample(QSize(4, 4));
    auto large = pool->getAnySample(QSize(16, 16));
    IVideoSample* const smallObject = small.get();
    IVideoSample* const largeObject = large.get();
    // The order of the two resets sets up the search below: returns go to the front, so the free
    // list becomes 16x16, 4x4.
    small.reset();
    large.reset(); // returned last, so first in the free list
    ASSERT_EQ(factory.requests, 2);

    // The free sample of the asked size is found even when it is not the first.
    auto found = pool->getAnySample(QSize(4, 4));
    // The search passed over the 16x16 sample in front. Resetting it next puts the 4x4 sample
    // first, which the 7x7 request then receives.
    EXPECT_EQ(found.get(), smallObject);
    found.reset();

    // No free sample of that size: the first free one as it is...
    auto any = pool->getAnySample(QSize(7, 7));
    EXPECT_EQ(any.get(), smallObject);
    EXPECT_EQ(any->size(), QSize(4, 4));
    // ...or, asked for a size, resized.
    auto resized = pool->getSampleOfSize(QSize(9, 5), PixelFormat::ARGB32_Premultiplied);
    // The 4x4 sample is still held, so the 16x16 one is the only free sample and is resized to 9x5
    // in place.
    EXPECT_EQ(resized.get(), largeObject);
    EXPECT_EQ(resized->size(), QSize(9, 5));
    EXPECT_EQ(factory.requests, 2) << "nothing new was made";
    // Returned in this order, the list becomes 9x5, 4x4, so the request without a usable size gets
    // the object that was once 16x16.
    any.reset();
    resized.reset();

    // A size below 1 x 1 takes any free sample.
    auto whatever = pool->getAnySample(QSize(-1, -1));
    EXPECT_EQ(whatever.get(), largeObject);
}

TEST_F(VideoSamplePoolTest, SampleOfSizeMatchesTheFormatUnlessItIsUnknown)
{
    auto pool = makePool(VideoSampleType::Image, 0);
    auto rgb = pool->getSampleOfSize(QSize(8, 8), PixelFormat::RGB32);
    auto argb = pool->getSampleOfSize(QSize(8, 8), PixelFormat::ARGB32);
    auto unknown = pool->getSampleOfSize(QSize(8, 8), PixelFormat::Unknown);
    ASSERT_TRUE(rgb && argb && unknown);
    EXPECT_EQ(rgb->format(), PixelFormat::RGB32);
    EXPECT_EQ(argb->format(), PixelFormat::ARGB32);
    // Format 0 makes an image sample with a null image, which the resize to the asked size then fills.
    EXPECT_EQ(unknown->size(), QSize(8, 8));
    EXPECT_EQ(unknown->format(), PixelFormat::ARGB32_Premultiplied);
    IVideoSample* const rgbObject = rgb.get();
    IVideoSample* const argbObject = argb.get();
    rgb.reset();
    argb.reset();

    // argb was returned last and is first in the free list, but only rgb has the format.
    auto again = pool->getSampleOfSize(QSize(8, 8), PixelFormat::RGB32);
    // After this sample is returned it stands first, so the ARGB32 request that follows has to
    // look past it in turn. The format is tested in both directions.
    EXPECT_EQ(again.get(), rgbObject);
    again.reset();
    argb = pool->getSampleOfSize(QSize(8, 8), PixelFormat::ARGB32);
    EXPECT_EQ(argb.get(), argbObject);
}

TEST_F(VideoSamplePoolTest, EmptyPoolsMakeWhatTheirTypeMakes)
{
    auto images = makePool(VideoSampleType::Image, 0);
    auto image = images->getAnySample(QSize(10, 10));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->m_sampleType, VideoSampleType::Image);
    // The image stays null although 10x10 was asked for: unlike getSampleOfSize, getAnySample does
    // not resize what it hands out.
    EXPECT_TRUE(static_cast<ImageSample*>(image.get())->image().isNull()) << "getAnySample passes format 0";

    auto raws = makePool(VideoSampleType::RawFrame, 0);
    auto raw = raws->getAnySample(QSize(10, 10));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->m_sampleType, VideoSampleType::RawFrame);
    // A raw sample made this way has no pixel buffer, hence the invalid size and unknown format.
    EXPECT_EQ(raw->size(), QSize(-1, -1));
    EXPECT_EQ(raw->format(), PixelFormat::Unknown);

    auto textures = makePool(VideoSampleType::Texture, 0);
    auto texture = textures->getAnySample(QSize(10, 6));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->size(), QSize(10, 6));

    // A value outside the known sample types yields a null pool, not an exception.
    EXPECT_EQ(factory.createSamplePool(static_cast<VideoSampleType>(7), 3), nullptr);
}

TEST_F(VideoSamplePoolTest, IdleSamplesExpireAfterTheTimeout)
{
    auto pool = makePool(VideoSampleType::Texture, 0);
    pool->setExpiryTimeout(1000ms);
    auto sample = pool->getAnySample(QSize(4, 4));
    IVideoSample* const object = sample.get();
    sample.reset();

    // The limit is exclusive: idle for 1000 ms with a 1000 ms timeout survives, while 1001 ms
    // further down does not. The hand-out and return in between restart the idle time.
    clock.advance(1000ms);
    sample = pool->getAnySample(QSize(4, 4));
    EXPECT_EQ(sample.get(), object) << "free for exactly the timeout: kept";
    sample.reset();

    clock.advance(1001ms);
    // No timer runs in the pool; expired samples are only removed by a call into it.
    EXPECT_EQ(census.alive, 1) << "nothing expires while the pool is not used";
    sample = pool->getAnySample(QSize(4, 4));
    EXPECT_EQ(census.made, 2) << "free for longer than the timeout: deleted at the next hand-out";
    EXPECT_EQ(census.alive, 1);
    EXPECT_EQ(pool->getSize(), 1u);

    // A return sweeps too.
    auto other = pool->getAnySample(QSize(4, 4));
    other.reset();
    clock.advance(1500ms);
    sample.reset();
    EXPECT_EQ(pool->getFreeSampleCount(), 1u);
    EXPECT_EQ(pool->getSize(), 1u);
    EXPECT_EQ(census.alive, 1);

    // A timeout of 0 keeps free samples for ever.
    pool->setExpiryTimeout(0ms);
    // A whole day passes and the sweep is called directly, so a 0 read as "expires at once" would
    // show here.
    clock.advance(24h);
    pool->dropFreeExpiredSamples();
    EXPECT_EQ(pool->getFreeSampleCount(), 1u);
}

TEST_F(VideoSamplePoolTest, DropFreeSamplesSparesTheSizeToKeep)
{
    auto pool = makePool(VideoSampleType::Texture, 0);
    std::vector<std::shared_ptr<IVideoSample>> held;
    for (QSize size : {QSize(4, 4), QSize(8, 8), QSize(4, 4), QSize(2, 2), QSize(8, 8)}) {
        // All five are held at the same time, which forces five separate samples; returned one by
        // one, they would have been reused.
        held.push_back(pool->getAnySample(size));
    }
    held.clear();
    ASSERT_EQ(pool->getFreeSampleCount(), 5u);

    EXPECT_EQ(pool->dropFreeSamples(QSize(4, 4), 0), 0u);
    // The two 8x8 samples and the 2x2 one go, which makes 3 although 10 were allowed. The two 4x4
    // samples stay.
    EXPECT_EQ(pool->dropFreeSamples(QSize(4, 4), 10), 3u) << "every other size, however many were asked for";
    EXPECT_EQ(pool->getFreeSampleCount(), 2u);
    EXPECT_EQ(pool->getSize(), 2u);
    EXPECT_EQ(census.alive, 2);
    // A default QSize is invalid and so matches any free sample; only 4x4 ones are left. The
    // temporary returns at the end of the statement, so the next call finds two free samples and
    // drops one.
    EXPECT_EQ(pool->getAnySample(QSize())->size(), QSize(4, 4));

    EXPECT_EQ(pool->dropFreeSamples(QSize(-1, -1), 1), 1u) << "a negative size keeps nothing";
    EXPECT_EQ(pool->getSize(), 1u);
}

TEST_F(VideoSamplePoolTest, SampleOutlivingItsPoolIsDeletedAfterItsNotifier)
{
    auto pool = makePool(VideoSampleType::Texture, 0);
    auto held = pool->getAnySample(QSize(4, 4));
    auto freed = pool->getAnySample(QSize(4, 4));
    freed.reset();
    int notified = 0;
    bool aliveWhenNotified = false;
    // The notifier reads the census while it runs. A count of 1 means the held sample has not been
    // deleted yet, so code in a notifier may still use its sample.
    held->m_releaseNotifier = [&] {
        ++notified;
        aliveWhenNotified = census.alive == 1;
    };

    pool.reset();
    // Of the two samples one is deleted here, which also shows that a handed-out sample does not
    // keep its pool alive.
    EXPECT_EQ(census.alive, 1) << "the free sample goes with the pool, the held one stays";
    held.reset();
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(aliveWhenNotified);
    EXPECT_EQ(census.alive, 0);
}

TEST_F(VideoSamplePoolTest, FillToSizeStopsAtTheMaximalSize)
{
    auto unlimited = makePool(VideoSampleType::Image, 0);
    // A maximal size of 0 means no limit elsewhere, but here it leaves no target, so the call does
    // nothing.
    unlimited->fillToSize(4);
    EXPECT_EQ(unlimited->getSize(), 0u) << "without a maximal size there is nothing to fill to";

    auto pool = makePool(VideoSampleType::RawFrame, 3);
    pool->fillToSize(2);
    EXPECT_EQ(pool->getSize(), 2u);
    EXPECT_EQ(pool->getFreeSampleCount(), 2u);
    // The two samples already there count towards the target: one more is made and the limit of 3
    // stops the rest.
    pool->fillToSize(10);
    EXPECT_EQ(pool->getSize(), 3u);
    EXPECT_FALSE(pool->getAnySample(QSize(4, 4))->isValid());
}

TEST_F(VideoSamplePoolTest, PoolNotOwnedBySharedPointerHandsOutNothing)
{
    // Built on the stack, so no shared_ptr owns it. Handing out needs such an owner, and
    // std::bad_weak_ptr reports that there is none.
    VideoSamplePool pool(&factory, VideoSampleType::Texture, 0);
    EXPECT_THROW(pool.getAnySample(QSize(4, 4)), std::bad_weak_ptr);
    EXPECT_THROW(pool.createSharedSample(QSize(4, 4), PixelFormat::ARGB32), std::bad_weak_ptr);
    EXPECT_EQ(pool.getSize(), 0u);
    EXPECT_EQ(census.made, 0) << "refused before anything was made";
}

TEST_F(VideoSamplePoolTest, CreateSharedSampleBypassesTheFreeList)
{
    auto pool = makePool(VideoSampleType::Texture, 1);
    auto first = pool->getAnySample(QSize(4, 4));
    first.reset();
    // Neither the matching free sample nor the limit of 1 is considered, so the size grows to 2.
    // On return the extra sample joins the free list like the others.
    auto created = pool->createSharedSample(QSize(4, 4), PixelFormat::ARGB32_Premultiplied);
    ASSERT_TRUE(created);
    EXPECT_EQ(pool->getFreeSampleCount(), 1u);
    EXPECT_EQ(pool->getSize(), 2u);
    created.reset();
    EXPECT_EQ(pool->getFreeSampleCount(), 2u);
}

// When the memory for a sample cannot be had, the pool hands out nothing, keeps its count of samples true, and
// stays usable; it never hands out a sample without the pixels asked for.
TEST_F(VideoSamplePoolTest, FailedAllocationGivesNothingAndCostsNoRoom)
{
    // A limit of 1 makes a miscount visible: a single failure left in the count would make the
    // pool refuse the request that succeeds at the end.
    auto pool = makePool(VideoSampleType::Texture, 1);
    for (TestFactory::Failure failure :
         {TestFactory::Failure::ReturnNull, TestFactory::Failure::ReturnEmpty, TestFactory::Failure::Throw}) {
        factory.failure = failure;
        // In the Throw round this also shows that the factory's std::runtime_error is caught in
        // the pool and turned into an empty pointer.
        EXPECT_FALSE(pool->getSampleOfSize(QSize(4, 4), PixelFormat::ARGB32));
        EXPECT_FALSE(pool->createSharedSample(QSize(4, 4), PixelFormat::ARGB32));
        EXPECT_EQ(pool->getSize(), 0u);
        EXPECT_EQ(census.alive, 0);
    }
    factory.failure = TestFactory::Failure::None;
    auto sample = pool->getSampleOfSize(QSize(4, 4), PixelFormat::ARGB32);
    ASSERT_TRUE(sample) << "the failures did not use up the pool's one place";

    // A texture pool asks the back-end for no texture of no size (-1 would read as four billion pixels).
    auto textures = makePool(VideoSampleType::Texture, 5);
    int const requestsBefore = factory.requests;
    EXPECT_FALSE(textures->getAnySample(QSize(-1, -1)));
    // fillToSize takes a count and no size, so for textures there is nothing sensible to request
    // and the pool stays empty.
    textures->fillToSize(3);
    EXPECT_EQ(factory.requests, requestsBefore);
    EXPECT_EQ(textures->getSize(), 0u);

    // An image the machine has no memory for.
    QSize const huge(200000, 200000);
    auto images = makePool(VideoSampleType::Image, 0);
    EXPECT_FALSE(images->getSampleOfSize(huge, PixelFormat::ARGB32));
    EXPECT_EQ(images->getSize(), 0u);
    auto image = images->getSampleOfSize(QSize(4, 4), PixelFormat::ARGB32);
    // Returned first so that the next request takes the resize path with a free sample, not the
    // creation path tested just above.
    image.reset();
    EXPECT_FALSE(images->getSampleOfSize(huge, PixelFormat::ARGB32)) << "a resize that fails hands out nothing";
    EXPECT_EQ(images->getFreeSampleCount(), 1u) << "the sample that could not be resized is kept";
    EXPECT_EQ(images->getSize(), 1u);

    // Without a factory there are no textures and no pixel memory.
    auto orphanTextures = std::make_shared<VideoSamplePool>(nullptr, VideoSampleType::Texture, 0);
    EXPECT_FALSE(orphanTextures->getAnySample(QSize(4, 4)));
    auto orphanRaws = std::make_shared<VideoSamplePool>(nullptr, VideoSampleType::RawFrame, 0);
    EXPECT_FALSE(orphanRaws->getSampleOfSize(QSize(4, 4), PixelFormat::NV12));
    EXPECT_TRUE(orphanRaws->getAnySample(QSize(4, 4))) << "an empty raw sample needs no memory";
    // The texture pool made nothing. The raw pool counts 1, its empty sample, which is free again
    // by now.
    EXPECT_EQ(orphanTextures->getSize() + orphanRaws->getSize(), 1u);
}

// The software back-end's own factory, as the engine uses it.
TEST(VideoSamplePoolSoftwareBackEnd, PoolsOfTheSoftwareFactory)
{
    core::video::render::CpuEngine engine;
    std::shared_ptr<core::video::render::IContext> context = engine.createContext(engine.mainAdapterId());
    std::shared_ptr<core::video::render::IFactory> factory = context->factory();

    std::shared_ptr<VideoSamplePool> textures = factory->createSamplePool(VideoSampleType::Texture, 3);
    auto texture = textures->getSampleOfSize(QSize(64, 48), PixelFormat::ARGB32_Premultiplied);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->size(), QSize(64, 48));
    EXPECT_TRUE(texture->isValid());

    std::shared_ptr<VideoSamplePool> raws = factory->createSamplePool(VideoSampleType::RawFrame, 3);
    std::shared_ptr<IVideoSample> raw = raws->getSampleOfSize(QSize(16, 8), PixelFormat::NV12);
    ASSERT_TRUE(raw);
    auto* rawFrame = static_cast<RawFrameSample*>(raw.get());
    ASSERT_TRUE(rawFrame->pixelBuffer());
    EXPECT_EQ(raw->size(), QSize(16, 8));
    EXPECT_EQ(raw->format(), PixelFormat::NV12);
    // Takes a reference of the test's own, so the buffer can still be examined after the sample
    // has dropped it. A count of 1 afterwards is this reference alone.
    auto const buffer = core::media::PixelBufferRef::retain(rawFrame->pixelBuffer());
    raw.reset();
    EXPECT_EQ(buffer->retainCount(), 1u) << "going back to the pool lets go of the pixel memory";
    EXPECT_FALSE(buffer->isLocked());
    raw = raws->getAnySample(QSize(16, 8));
    EXPECT_EQ(raw.get(), rawFrame) << "the sample object itself is reused";

    // A size or format the pixel-buffer cache refuses fails as it fails, and costs the pool nothing.
    EXPECT_THROW(raws->getSampleOfSize(QSize(15, 8), PixelFormat::VUY2), std::invalid_argument);
    EXPECT_EQ(raws->getSize(), 1u);
}

} // namespace
