/*
 * Drives the slide helpers and PresentationControl from the test's own thread, with a shell script
 * in place of the office program. A test starts a conversion and spins the event loop until the
 * state says it is over; the frames come later still, so currentSlide() is polled until it gives
 * one. Signal spies and recorded events then show which changes were announced and in what order.
 */
#include "libcore/video/presentation/converting_queue.h"
#include "libcore/video/presentation/presentation_control.h"

#include "libcore/media/i_video_sample.h"
#include "tests/libcore/video/presentation/presentation_test_support.h"
#include "tests/libcore/video/source/source_test_support.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <set>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using namespace core::video::presentation;

TEST(PresentationSlides, BatchesOfFiveWithAShorterLastOne)
{
    auto sizesOf = [](int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths.append(QStringLiteral("slide.%1.jpeg").arg(i + 1));
        std::vector<int> sizes;
        QStringList joined;
        // Joins the batches again while counting them, so that a lost, doubled or reordered path
        // fails even when the sizes are right.
        for (QStringList const& batch : slideBatches(paths)) {
            sizes.push_back(batch.size());
            joined += batch;
        }
        EXPECT_EQ(joined, paths);
        return sizes;
    };
    EXPECT_EQ(sizesOf(12), std::vector<int>({5, 5, 2}));
    EXPECT_EQ(sizesOf(10), std::vector<int>({5, 5}));
    EXPECT_EQ(sizesOf(1), std::vector<int>({1}));
    // No paths give no batch at all, not one empty batch.
    EXPECT_EQ(sizesOf(0), std::vector<int>());
}

TEST(PresentationSlides, SlideNumberComesFromTheSecondPartOfTheName)
{
    struct Case
    {
        char const* name;
        int number;
    };
    // Names count from one and results from zero, so "slide.012.jpeg" gives 11. The folder plays
    // no part, and the first part may be empty, as in ".001.jpeg". A second part that is missing,
    // empty or not a number gives -1; in "slide.jpeg" that part is "jpeg".
    Case const cases[] = {
        {"/tmp/x/slide.001.jpeg", 0}, {"slide.012.jpeg", 11}, {"slide.1234.jpeg", 1233},
        {"Deck.7.jpeg", 6},           {"slide.jpeg", -1},     {"slide", -1},
        {"slide.first.jpeg", -1},     {".001.jpeg", 0},       {"slide..jpeg", -1},
    };
    for (Case const& each : cases)
        EXPECT_EQ(slideNumberFromFileName(QString::fromUtf8(each.name)), each.number) << each.name;
}

namespace {

class PresentationControlTest : public presentation_test::FakeOfficeTest
{
protected:
    void SetUp() override
    {
        FakeOfficeTest::SetUp();
        qRegisterMetaType<Error>();
    }

    // A control whose presentation has been converted into `slides` slides.
    std::unique_ptr<PresentationControl> converted(int slides, core::video::ICore* core = nullptr)
    {
        useConverter(convertsTo(slides));
        auto control = std::make_unique<PresentationControl>(core ? core : &neutral, &queue,
                                                             presentation(QStringLiteral("deck.odp")));
        control->startUploadPresentation();
        // EXPECT, because a fatal assertion cannot stand in a function that returns a value. After
        // a time-out the caller therefore still gets a control, one that is not converted.
        EXPECT_TRUE(presentation_test::waitFor([&] { return control->state() == PresentationControl::Converted; }));
        return control;
    }

    // The frame of the current slide once its batch has loaded.
    static std::shared_ptr<core::media::IVideoSample> loadedSlide(PresentationControl& control)
    {
        std::shared_ptr<core::media::IVideoSample> frame;
        // The assignment inside the condition keeps the very frame that ended the wait. After a
        // time-out it is null, which the callers assert against.
        presentation_test::waitFor([&] { return (frame = control.currentSlide()) != nullptr; });
        return frame;
    }

    // Members of the fixture outlive the controls in the test bodies, which are given their
    // addresses.
    test_support::NeutralCore neutral;
    ConvertingQueue queue;
};

} // namespace

TEST_F(PresentationControlTest, NavigationWithoutSlidesStaysAtTheFirst)
{
    // No conversion is started, so there is no slide to wrap round to or to clamp to.
    PresentationControl control(&neutral, &queue, presentation(QStringLiteral("deck.odp")));
    QSignalSpy changed(&control, &PresentationControl::currentSlideChanged);
    control.nextSlide();
    control.previousSlide();
    control.setSlide(7);
    EXPECT_EQ(control.currentSlideNumber(), 0);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(control.state(), PresentationControl::NotConverted);
    EXPECT_EQ(control.currentSlide(), nullptr);
}

TEST_F(PresentationControlTest, NavigationWrapsAndClampsAndSignalsOnlyChanges)
{
    auto const control = converted(3);
    ASSERT_EQ(control->slideCount(), 3);
    QSignalSpy changed(control.get(), &PresentationControl::currentSlideChanged);
    struct Step
    {
        char const* what;
        std::function<void()> act;
        int slide;
        bool signalled;
    };
    // The steps build on one another: each starts at the slide where the one before it ended. With
    // slides 0 to 2, going back from 0 wraps to 2, while 10 is clamped to 2 and -4 to 0. The last
    // step makes two moves, 0 to 2 to 1, so the check below asks whether a signal came, not how
    // many.
    std::vector<Step> const steps = {
        {"previous from the first", [&] { control->previousSlide(); }, 2, true},
        {"next from the last", [&] { control->nextSlide(); }, 0, true},
        {"next", [&] { control->nextSlide(); }, 1, true},
        {"set beyond the end", [&] { control->setSlide(10); }, 2, true},
        {"set the current one", [&] { control->setSlide(2); }, 2, false},
        {"set below the start", [&] { control->setSlide(-4); }, 0, true},
        {"previous", [&] { control->setSlide(2), control->previousSlide(); }, 1, true},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        changed.clear();
        step.act();
        EXPECT_EQ(control->currentSlideNumber(), step.slide);
        EXPECT_EQ(!changed.isEmpty(), step.signalled);
    }
}

TEST_F(PresentationControlTest, SlideshowStepsOnUntilStopped)
{
    auto const control = converted(2);
    QSignalSpy changed(control.get(), &PresentationControl::currentSlideChanged);
    control->setSlideshowSpeed(30);
    control->startSlideshow();
    // Three steps over two slides need the show to pass the last slide and go on from the first.
    ASSERT_TRUE(presentation_test::waitFor([&] { return changed.size() >= 3; }));
    control->stopSlideshow();
    // Two slides: 0 -> 1 -> 0 -> 1.
    int const stoppedAt = control->currentSlideNumber();
    // Counted after the stop instead of taken as three, since one pass of the event loop may
    // deliver more than one step.
    int const signalled = changed.size();
    // qWait() keeps handling events, so a show that was still running would get its chance to step
    // on.
    QTest::qWait(150);
    EXPECT_EQ(changed.size(), signalled);
    EXPECT_EQ(control->currentSlideNumber(), stoppedAt);
}

// Every slide becomes one frame, made once and reused; the last, shorter batch loads as well.
TEST_F(PresentationControlTest, EverySlideBecomesOneFrameMadeOnce)
{
    // Seven slides load as batches of 5 and 2, so slides 5 and 6 test the second batch.
    auto const control = converted(7);
    ASSERT_EQ(control->slideCount(), 7);
    std::set<core::media::IVideoSample*> frames;
    for (int slide = 0; slide < 7; ++slide) {
        SCOPED_TRACE(slide);
        control->setSlide(slide);
        auto const frame = loadedSlide(*control);
        ASSERT_NE(frame, nullptr);
        // The fixture's pages are A4 landscape, which at a height of 1080 makes them 1529 wide.
        EXPECT_EQ(frame->size(), QSize(1529, 1080));
        EXPECT_EQ(control->currentSlide(), frame);
        frames.insert(frame.get());
    }
    EXPECT_EQ(frames.size(), 7u);
    // Back at a slide shown before: its frame again, not a new one.
    control->setSlide(0);
    EXPECT_EQ(frames.count(control->currentSlide().get()), 1u);
}

// On a GPU pipeline the slide goes through the shared context's factory, in the back-end's byte order.
TEST_F(PresentationControlTest, GpuPipelineMakesFramesThroughTheContextFactory)
{
    // Context and core are declared before the control, so they are destroyed after it.
    source_test::GpuContext context(core::video::render::Type::OpenGL);
    source_test::TestCore core(core::video::RenderType::OpenGL, &context);
    auto const control = converted(1, &core);
    auto const frame = loadedSlide(*control);
    ASSERT_NE(frame, nullptr);
    // loadedSlide() may ask many times before the frame is there, yet only one sample may be made.
    ASSERT_EQ(context.gpuFactory().samples.size(), 1u);
    // Four bytes for each pixel and no padding between rows: 1529 * 1080 * 4 = 6605280 bytes.
    EXPECT_EQ(context.gpuFactory().samples.front().size(), 1529 * 1080 * 4);
}

TEST_F(PresentationControlTest, FailedConversionLeavesNoSlidesAndTellsWhy)
{
    useConverter(convertsTo(1));
    // The "bad" in the name makes the script exit with code 1 before it copies a PDF.
    PresentationControl control(&neutral, &queue, presentation(QStringLiteral("bad.odp")));
    std::vector<std::string> events;
    // Both handlers write to one list, because two separate spies could not show the order between
    // the signals.
    QObject::connect(&control, &PresentationControl::stateChanged,
                     [&] { events.push_back("state " + std::to_string(control.state())); });
    QObject::connect(&control, &PresentationControl::errorOccurred,
                     [&](Error error) { events.push_back("error " + std::to_string(int(error))); });
    control.startUploadPresentation();
    EXPECT_EQ(control.state(), PresentationControl::Converting);
    EXPECT_EQ(control.currentSlide(), nullptr);
    ASSERT_TRUE(presentation_test::waitFor([&] { return control.state() == PresentationControl::NotConverted; }));
    // Converting, NotConverted, then the reason. The wait ends once the state is back, so the
    // error has to come in the same pass of the event loop.
    EXPECT_EQ(events, std::vector<std::string>({"state 0", "state 2", "error 2"}));
    EXPECT_EQ(control.error(), PresentationNotOpened);
    EXPECT_EQ(control.currentSlide(), nullptr);
    EXPECT_EQ(control.slideCount(), 0);
}

// A conversion after the first replaces the slides: every slide shows the new deck's picture, made afresh, none of
// the earlier deck's comes back, and a current slide past the new end moves to the new last one.
TEST_F(PresentationControlTest, ReconversionShowsTheNewSlidesOnceAndNoneOfTheOld)
{
    auto const control = converted(3);
    control->setSlide(0);
    // Held until the test ends, so that no new frame can take its address and pass for the old one
    // below.
    auto const oldFirst = loadedSlide(*control);
    ASSERT_NE(oldFirst, nullptr);
    ASSERT_EQ(oldFirst->size(), QSize(1529, 1080));
    control->setSlide(2);
    ASSERT_NE(loadedSlide(*control), nullptr);

    // The presentation now makes two portrait slides.
    QString const portrait = folder.filePath(QStringLiteral("portrait.pdf"));
    ASSERT_TRUE(test_support::writeTestPdf(portrait, {test_support::a4PortraitPoints, test_support::a4PortraitPoints}));
    useConverter(QStringLiteral("cp '%1' \"$out/made.pdf\"").arg(portrait));
    // Both spies start after the first conversion and so count the second one only.
    QSignalSpy states(control.get(), &PresentationControl::stateChanged);
    QSignalSpy moved(control.get(), &PresentationControl::currentSlideChanged);
    control->startUploadPresentation();
    EXPECT_EQ(control->state(), PresentationControl::Converting);
    ASSERT_TRUE(presentation_test::waitFor([&] { return control->state() == PresentationControl::Converted; }));
    EXPECT_EQ(states.size(), 2);
    EXPECT_EQ(control->slideCount(), 2);
    // Slide 2 was current and the new deck ends at 1, so the control moves there with a single
    // signal.
    EXPECT_EQ(control->currentSlideNumber(), 1);
    EXPECT_EQ(moved.size(), 1);

    // Begins with slide 1, where the control already stands: its new frame must load without a
    // change of slide.
    for (int slide : {1, 0}) {
        SCOPED_TRACE(slide);
        control->setSlide(slide);
        auto const frame = loadedSlide(*control);
        ASSERT_NE(frame, nullptr);
        // Portrait pages are 764 wide against 1529 before, so the size alone tells the new deck
        // from the old.
        EXPECT_EQ(frame->size(), QSize(764, 1080));
        EXPECT_NE(frame, oldFirst);
        EXPECT_EQ(control->currentSlide(), frame);
    }
}
