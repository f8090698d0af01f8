/*
 * Runs the matting engine on pictures in main memory, from missing or damaged weights to refused
 * buffers, and compares its downscaling with OpenCV's. A test first installs a kind of weights,
 * then builds an MPS engine, then hands it frames through matte(); the order matters because the
 * engine's validity depends on the files in its folder. That folder is shared by the whole
 * program, so tests empty it again when they are done. The kind of weights decides what can be
 * checked: "threshold" finds the red figure, "previous" hands back the previous alpha. The memory
 * test also swaps OpenCV's default allocator, another state of the whole program.
 */
#include "libcore/media/image_sample.h"
#include "libcore/video/portrait_matting/engines/mac/mps/area_downscale.h"
#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"
#include "libcore/video/portrait_matting/matte.h"
#include "libcore/video/render/cpu_context.h"

#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QDir>

#include <opencv2/core/mat.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <random>

VZ_USE_TEST_MAIN(core_application);

namespace matting_engine_test {

using core::media::ImageSample;
using core::video::portrait_matting::CpuMatte;
using core::video::portrait_matting::IMatte;
using core::video::portrait_matting::mac::MetalMatte;
using core::video::portrait_matting::mac::MPS;
using core::video::render::CpuContext;
using matting_engine_fixture::installWeights;

// The two models differ in mask size, 128 x 72 for Large and 56 x 56 for Small, so checks that
// loop over both also cover a wide and a square target.
MPS::Model const models[] = {MPS::Model::Large, MPS::Model::Small};

class MattingEngineWeights : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so a broken set of weights does not stay behind for the
    // next test.
    void TearDown() override { installWeights(QString()); }
};

TEST_F(MattingEngineWeights, WithoutWeightsTheEngineNamesTheFilesAndTheirFolder)
{
    installWeights(QString());
    CpuContext context;
    for (MPS::Model model : models) {
        SCOPED_TRACE(int(model));
        MPS engine(&context, model);
        EXPECT_FALSE(engine.isValid());
        EXPECT_EQ(engine.failure(), MPS::Failure::MissingWeights);
        QString const text = engine.failureText();
        EXPECT_TRUE(text.contains(MPS::weightsName(model))) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(MPS::weightsFolder()))) << text.toStdString();
        EXPECT_TRUE(text.contains(MPS::weightsResource(model))) << text.toStdString();
        // The text must hold the path with forward slashes as well as the folder in the platform's
        // own notation. The two differ where the native separator is a backslash.
        EXPECT_TRUE(text.contains(MPS::weightsFolder() + QLatin1Char('/') + MPS::weightsName(model)))
            << text.toStdString();
        // An engine without weights may still be called: matte() answers null for a frame it could
        // otherwise take.
        EXPECT_EQ(engine.matte(std::make_shared<ImageSample>(matting_engine_fixture::redFigure(QSize(64, 36))),
                               QRect(0, 0, 64, 36), nullptr, &context),
                  nullptr);
    }
}

TEST_F(MattingEngineWeights, WeightsThatDoNotMakeTheNetworkAreDamaged)
{
    CpuContext context;
    // In each of these kinds the files exist under the right names, so the engine must tell
    // DamagedWeights from MissingWeights. installWeights removes the folder before copying, which
    // is needed because QFile::copy does not overwrite an existing file.
    for (char const* kind : {"damaged", "not-a-tree", "no-encoder3"}) {
        SCOPED_TRACE(kind);
        installWeights(QString::fromLatin1(kind));
        for (MPS::Model model : models) {
            MPS engine(&context, model);
            EXPECT_FALSE(engine.isValid());
            EXPECT_EQ(engine.failure(), MPS::Failure::DamagedWeights);
            EXPECT_TRUE(engine.failureText().contains(MPS::weightsName(model))) << engine.failureText().toStdString();
        }
    }
    // The counterpart to the damaged kinds: weights of the right structure make a valid engine,
    // whatever their values. New engines are built because the earlier ones were made from the
    // damaged files.
    installWeights(QStringLiteral("random"));
    for (MPS::Model model : models) {
        MPS engine(&context, model);
        EXPECT_TRUE(engine.isValid());
        EXPECT_EQ(engine.failure(), MPS::Failure::None);
        EXPECT_TRUE(engine.failureText().isEmpty());
    }
}

class MattingEngineFrames : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { installWeights(QStringLiteral("threshold")); }
    static void TearDownTestSuite() { installWeights(QString()); }

    // gtest builds a fixture object per test, so each test has a context of its own while the
    // weights are shared by the suite.
    CpuContext context;
};

TEST_F(MattingEngineFrames, EveryFrameAndRegionGivesAMaskOfTheModelsSize)
{
    struct Case
    {
        char const* what;
        QSize frame;
        // The partly outside region (-3, 2, 8, 9) keeps columns 0 to 4 and rows 2 to 4 of the 7 x
        // 5 frame. A region with nothing in common with the frame, or of zero size, must give a
        // mask too and not null.
        QRect roi;
    } const cases[] = {
        {"a 1 x 1 frame", {1, 1}, {0, 0, 1, 1}},
        {"an odd frame", {7, 5}, {0, 0, 7, 5}},
        {"an odd region of an odd frame", {7, 5}, {1, 1, 3, 3}},
        {"a region partly outside", {7, 5}, {-3, 2, 8, 9}},
        {"a region wholly outside", {7, 5}, {20, 20, 4, 4}},
        {"a region larger than the frame", {1280, 720}, {-100, -100, 1500, 1000}},
        {"an empty region", {1280, 720}, {10, 10, 0, 0}},
        {"a full HD frame", {1920, 1080}, {0, 0, 1920, 1080}},
    };
    for (MPS::Model model : models) {
        MPS engine(&context, model);
        ASSERT_TRUE(engine.isValid()) << engine.failureText().toStdString();
        for (auto const& c : cases) {
            SCOPED_TRACE(c.what);
            auto const sample = std::make_shared<ImageSample>(matting_engine_fixture::redFigure(c.frame));
            auto const matte = engine.matte(sample, c.roi, nullptr, &context);
            ASSERT_NE(matte, nullptr);
            EXPECT_EQ(matte->mode(), IMatte::CpuMode);
            // roi() stays the unit rectangle even for the 3 x 3 region, so it does not tell which
            // part of the frame was matted.
            EXPECT_EQ(matte->roi(), QRectF(0, 0, 1, 1));
            EXPECT_EQ(matte->mask().size(), matting_engine_fixture::maskSizeOf(model));
            EXPECT_EQ(matte->mask().format(), QImage::Format_Grayscale8);
        }
    }
}

TEST_F(MattingEngineFrames, TheThresholdNetworkFindsTheRedFigureInTheRegion)
{
    QSize const frame(640, 360);
    struct Case
    {
        char const* what;
        QRect roi;
        // Tells expectFigure which part of the frame the mask stands for. For (-320, -100, 960,
        // 560) it is the whole frame: clamped, the figure's left edge at pixel 80 lies at 80 / 640
        // = 0.125 of the mask, whereas an unclamped region would put it at 400 / 960 = 0.42.
        QRectF seen; // in units of the frame
    } const cases[] = {
        {"the whole frame", {0, 0, 640, 360}, {0, 0, 1, 1}},
        {"the left half", {0, 0, 320, 360}, {0, 0, 0.5, 1}},
        {"a region partly outside, clamped to the frame", {-320, -100, 960, 560}, {0, 0, 1, 1}},
        {"a region wholly outside: the whole frame", {900, 900, 50, 50}, {0, 0, 1, 1}},
    };
    auto const sample = std::make_shared<ImageSample>(matting_engine_fixture::redFigure(frame));
    for (MPS::Model model : models) {
        MPS engine(&context, model);
        for (auto const& c : cases) {
            SCOPED_TRACE(c.what);
            auto const matte = engine.matte(sample, c.roi, nullptr, &context);
            ASSERT_NE(matte, nullptr);
            matting_engine_fixture::expectFigure(matte->mask(), c.seen);
        }
        // A caller without a context hands in a picture all the same.
        auto const matte = engine.matte(sample, QRect(QPoint(0, 0), frame), nullptr, nullptr);
        ASSERT_NE(matte, nullptr);
        matting_engine_fixture::expectFigure(matte->mask());
    }
}

// A matte of a kind this engine does not make.
class OtherMatte : public IMatte
{
public:
    explicit OtherMatte(QImage mask) : m_mask(std::move(mask)) {}
    // The mask is well formed and filled with 200 in the test below, so an answer near 0 shows
    // that the engine turned the matte down for its kind and not for its contents.
    int mode() const override { return 3; }
    QRectF roi() const override { return QRectF(0, 0, 1, 1); }
    QImage const& mask() const override { return m_mask; }

private:
    QImage m_mask;
};

QImage filledMask(QSize size, int value)
{
    QImage mask(size, QImage::Format_Grayscale8);
    // fill() with a uint writes the raw pixel value, which in an 8-bit format is the grey level
    // itself.
    mask.fill(uint(value));
    return mask;
}

TEST(MattingEnginePrevious, ThePreviousMatteOfEitherModeFeedsTheNetwork)
{
    // A network whose mask is the previous alpha.
    installWeights(QStringLiteral("previous"));
    CpuContext context;
    // This is the Large model's mask size; the Small one needs it brought to 56 x 56. An even fill
    // keeps its value through any such scaling, so 200 is expected from both.
    QImage const previous = filledMask(QSize(128, 72), 200);
    struct Case
    {
        char const* what;
        // The Vulkan matte below is made with a null device image, so its 200 can come only from
        // the mask in main memory.
        std::shared_ptr<IMatte> previous;
        int expected;
    } const cases[] = {
        {"none: 0 everywhere", nullptr, 0},
        {"a matte in main memory", std::make_shared<CpuMatte>(previous), 200},
        {"a matte of the Vulkan device", std::make_shared<MetalMatte>(nullptr, previous), 200},
        {"a matte of a smaller size", std::make_shared<CpuMatte>(filledMask(QSize(3, 2), 90)), 90},
        {"a matte of another kind is ignored", std::make_shared<OtherMatte>(previous), 0},
    };
    auto const sample = std::make_shared<ImageSample>(matting_engine_fixture::redFigure(QSize(320, 180)));
    for (MPS::Model model : models) {
        MPS engine(&context, model);
        ASSERT_TRUE(engine.isValid());
        for (auto const& c : cases) {
            SCOPED_TRACE(c.what);
            auto const matte = engine.matte(sample, QRect(0, 0, 320, 180), c.previous, &context);
            ASSERT_NE(matte, nullptr);
            // Checking the lowest and the highest value bounds every pixel: for 200 the whole mask
            // must lie within 198 to 202, which leaves room for rounding. For 0 only the upper
            // bound can fail.
            auto const [lowest, highest] = matting_engine_fixture::rangeOf(matte->mask());
            EXPECT_GE(lowest, c.expected - 2);
            EXPECT_LE(highest, c.expected + 2);
        }
        // Its own answer fed back: the same again.
        auto const first = engine.matte(sample, QRect(0, 0, 320, 180), std::make_shared<CpuMatte>(previous), &context);
        // The bounds are those of a single pass, so errors must not add up from frame to frame. If
        // `first` were null, the network would start from 0 and the lower bound would fail.
        auto const second = engine.matte(sample, QRect(0, 0, 320, 180), first, &context);
        ASSERT_NE(second, nullptr);
        EXPECT_LE(matting_engine_fixture::rangeOf(second->mask()).second, 202);
        EXPECT_GE(matting_engine_fixture::rangeOf(second->mask()).first, 198);
    }
    installWeights(QString());
}

// OpenCV's allocator, which refuses every new buffer while `refusing` holds a kind of failure.
class RefusingAllocator : public cv::MatAllocator
{
public:
    enum Refusal
    {
        None,
        BadAlloc,
        OpenCvError,
    };
    // Atomic, so that an allocation on another thread can read it while the test's thread sets it.
    std::atomic<Refusal> refusing{None};

    cv::UMatData* allocate(int dims, int const* sizes, int type, void* data, size_t* step, cv::AccessFlag flags,
                           cv::UMatUsageFlags usage) const override
    {
        // The two refusals throw different types, std::bad_alloc and, through CV_Error,
        // cv::Exception. The engine has to turn both into a null matte.
        if (refusing == BadAlloc)
            throw std::bad_alloc();
        if (refusing == OpenCvError)
            CV_Error(cv::Error::StsNoMem, "refused by the test");
        // The block comes from the standard allocator, which enters itself in the UMatData as its
        // owner. Buffers the engine keeps after this object is gone are therefore released by the
        // standard allocator.
        return cv::Mat::getStdAllocator()->allocate(dims, sizes, type, data, step, flags, usage);
    }
    // This overload and deallocate() are pure virtual in cv::MatAllocator and have to be defined.
    // They pass straight through, so memory already handed out can be freed while new buffers are
    // refused.
    bool allocate(cv::UMatData* data, cv::AccessFlag flags, cv::UMatUsageFlags usage) const override
    {
        return cv::Mat::getStdAllocator()->allocate(data, flags, usage);
    }
    void deallocate(cv::UMatData* data) const override { cv::Mat::getStdAllocator()->deallocate(data); }
};

TEST(MattingEngineMemory, AFrameWhoseBuffersCannotBeHadGetsNoMatteAndIsLoggedOnce)
{
    installWeights(QStringLiteral("threshold"));
    CpuContext context;
    auto const sample = std::make_shared<ImageSample>(matting_engine_fixture::redFigure(QSize(320, 180)));
    QRect const roi(0, 0, 320, 180);
    for (auto refusal : {RefusingAllocator::BadAlloc, RefusingAllocator::OpenCvError}) {
        SCOPED_TRACE(int(refusal));
        // Each refusal needs a new engine: one that had already matted a frame could reuse its
        // buffers and never meet the refusal. It is built before the allocator is swapped, so
        // loading the weights is not disturbed.
        MPS engine(&context, MPS::Model::Small);
        ASSERT_TRUE(engine.isValid());
        RefusingAllocator allocator;
        cv::MatAllocator* const previous = cv::Mat::getDefaultAllocator();
        cv::Mat::setDefaultAllocator(&allocator);
        std::shared_ptr<IMatte> refused, again, later;
        auto const records = test_support::recordsLoggedBy([&] {
            // The engine's first frame makes the network's buffers.
            allocator.refusing = refusal;
            refused = engine.matte(sample, roi, nullptr, &context);
            again = engine.matte(sample, roi, nullptr, &context);
            allocator.refusing = RefusingAllocator::None;
            later = engine.matte(sample, roi, nullptr, &context);
        });
        // Put back before the first assertion, because a failing ASSERT leaves the function and
        // would leave OpenCV's default pointing at the destroyed local allocator.
        cv::Mat::setDefaultAllocator(previous);
        EXPECT_EQ(refused, nullptr);
        EXPECT_EQ(again, nullptr);
        ASSERT_NE(later, nullptr) << "the next frame with memory is matted";
        matting_engine_fixture::expectFigure(later->mask());
        std::size_t logged = 0;
        for (auto const& record : records)
            logged += record.text.find("a frame gets no matte") != std::string::npos;
        // Two refused frames must leave one record. The count starts afresh with each engine, and
        // the second engine must log as well, so the memory of having logged cannot be shared by
        // the whole program.
        EXPECT_EQ(logged, 1u);
    }
    installWeights(QString());
}

TEST(MattingAreaDownscale, TheRegionShrinksAsOpenCVsAreaResizeMakesIt)
{
    struct Case
    {
        char const* what;
        QSize frame;
        QRect region;
        QSize target;
    } const cases[] = {
        {"by 5 both ways", {1280, 720}, {0, 0, 1280, 720}, {256, 144}},
        {"by 11.4 and 6.4", {1280, 720}, {0, 0, 1280, 720}, {112, 112}},
        {"by 2.5", {640, 360}, {0, 0, 640, 360}, {256, 144}},
        {"an odd region inside", {640, 360}, {101, 37, 333, 211}, {112, 112}},
        {"the same size", {112, 112}, {0, 0, 112, 112}, {112, 112}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixed seed gives the same noise on every run. Noise has no smooth areas in which a
        // shifted pixel or a wrong weight could go unnoticed.
        std::mt19937 random(3);
        QImage frame(c.frame, QImage::Format_ARGB32);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width() * 4; ++x)
                frame.scanLine(y)[x] = uchar(random() % 256);
        QImage ours(c.target, QImage::Format_ARGB32);
        core::video::portrait_matting::mac::areaDownscale(frame.constBits(), frame.bytesPerLine(), c.region, ours);

        // The Mat only wraps the frame's memory, and cutting the region out of it copies nothing
        // either, so `frame` has to outlive both.
        cv::Mat const whole(frame.height(), frame.width(), CV_8UC4, frame.bits(), std::size_t(frame.bytesPerLine()));
        cv::Mat theirs;
        cv::resize(whole(cv::Rect(c.region.x(), c.region.y(), c.region.width(), c.region.height())), theirs,
                   cv::Size(c.target.width(), c.target.height()), 0, 0, cv::INTER_AREA);
        int largest = 0;
        for (int y = 0; y < c.target.height(); ++y)
            for (int x = 0; x < c.target.width() * 4; ++x)
                largest = std::max(largest, std::abs(int(ours.constScanLine(y)[x]) - int(theirs.ptr<uchar>(y)[x])));
        // The worst byte over all four channels counts, not an average; one level is allowed for a
        // different rounding.
        EXPECT_LE(largest, 1);
    }
}

} // namespace matting_engine_test
